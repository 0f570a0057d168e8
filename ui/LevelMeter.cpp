/*
 * Lays out a caption on the left and a bar of LED segments on the right, and lights each segment
 * whose threshold the level reaches. segments derives the layout from the component's size, so
 * paint and litSegments agree on the count and thresholds; setLevel compares the lit count before
 * and after to repaint only on a visible change.
 */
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
    // Above −0.5 dB red, above −6 dB amber, otherwise green.
    if (thresholdDb > -0.5f)
        return juce::Colour (0xffff4b3a);
    return juce::Colour (thresholdDb > -6.0f ? 0xffffb84d : 0xff9be06a);
}

juce::Colour unlitColour (juce::Colour c)
{
    // Unlit segments keep a quarter of each channel at alpha 0x8c.
    return juce::Colour ((juce::uint8) (c.getRed() * 0.25f), (juce::uint8) (c.getGreen() * 0.25f),
                         (juce::uint8) (c.getBlue() * 0.25f), (juce::uint8) 0x8c);
}
} // namespace

LevelMeter::LevelMeter (const juce::String& caption) : label (caption) {}

LevelMeter::~LevelMeter() = default;

LevelMeter::Segments LevelMeter::segments() const
{
    const auto w = getWidth(), h = getHeight();
    // The caption takes up to 28 pixels and the bar the rest, at most 9 pixels tall and centred
    // vertically.
    const auto lw = juce::jmin (w, 28);
    const auto bw = (float) (w - lw), bh = (float) juce::jmin (9, h);

    Segments s;
    s.bar = { (float) lw, ((float) h - bh) / 2.0f, bw, bh };
    // About one segment per 6 pixels, never fewer than 8: a 208-pixel meter gives a 180-pixel bar
    // of 30 segments, each 6 wide, whose thresholds run from −58.9 dB up by 2.2 dB to 4.9 dB.
    s.count = juce::jmax (8, (int) (bw / 6.0f));
    s.width = bw / (float) s.count;
    return s;
}

int LevelMeter::litSegments() const
{
    const auto s = segments();
    int lit = 0;
    for (int j = 0; j < s.count; ++j)
        lit += levelDb >= s.threshold (j) ? 1 : 0;
    return lit;
}

void LevelMeter::setLevel (float db)
{
    const auto before = litSegments();
    levelDb = db;
    if (litSegments() != before)
        repaint();
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto s = segments();
    const auto& bar = s.bar;

    g.setColour (juce::Colour (0xff070707));
    g.fillRoundedRectangle (bar.expanded (1.0f), 2.0f);

    for (int j = 0; j < s.count; ++j)
    {
        const auto threshold = s.threshold (j);
        const auto c = segmentColour (threshold);
        g.setColour (levelDb >= threshold ? c : unlitColour (c));
        // Each segment is inset 0.8 pixels on both sides and 1 pixel top and bottom, leaving dark
        // gaps between them.
        g.fillRect (bar.getX() + (float) j * s.width + 0.8f, bar.getY() + 1.0f, s.width - 1.6f, bar.getHeight() - 2.0f);
    }

    plateText (g, label, { 0.0f, 0.0f, bar.getX(), (float) getHeight() }, juce::Justification::centredLeft,
               engraved (9.5f, true, 0.12f), plateInkDim());
}
} // namespace ui
