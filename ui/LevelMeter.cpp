#include "ui/LevelMeter.h"

#include "ui/Fonts.h"
#include "ui/Panels.h"
#include "ui/RackSkin.h"

namespace ui
{
namespace
{
juce::Colour segmentColour (float thresholdDb)
{
    if (thresholdDb > -0.5f)
        return juce::Colour (0xffff4b3a);
    return juce::Colour (thresholdDb > -6.0f ? 0xffffb84d : 0xff9be06a);
}

juce::Colour unlitColour (juce::Colour c)
{
    return juce::Colour ((juce::uint8) (c.getRed() * 0.25f), (juce::uint8) (c.getGreen() * 0.25f),
                         (juce::uint8) (c.getBlue() * 0.25f), (juce::uint8) 0x8c);
}
} // namespace

LevelMeter::LevelMeter (const juce::String& caption) : label (caption) {}

LevelMeter::~LevelMeter() = default;

void LevelMeter::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto lw = juce::jmin (w, 28);
    const auto bw = (float) (w - lw), bh = (float) juce::jmin (9, h);
    const juce::Rectangle<float> bar ((float) lw, ((float) h - bh) / 2.0f, bw, bh);

    g.setColour (juce::Colour (0xff070707));
    g.fillRoundedRectangle (bar.expanded (1.0f), 2.0f);

    const auto n = juce::jmax (8, (int) (bw / 6.0f));
    const auto gw = bw / (float) n;
    for (int j = 0; j < n; ++j)
    {
        const auto threshold = ((float) j + 0.5f) * 66.0f / (float) n - 60.0f;
        const auto c = segmentColour (threshold);
        g.setColour (levelDb >= threshold ? c : unlitColour (c));
        g.fillRect (bar.getX() + (float) j * gw + 0.8f, bar.getY() + 1.0f, gw - 1.6f, bh - 2.0f);
    }

    plateText (g, label, { 0.0f, 0.0f, (float) lw, (float) h }, juce::Justification::centredLeft,
               engraved (9.5f, true, 0.12f), plateInkDim());
}
} // namespace ui
