/*
 * A row of labelled segments bound to one parameter, where the lit segment is the parameter's
 * rounded value. A click sends the clicked index to the parameter, and the attachment's callback
 * then sets `selected`, repaints and calls `onChange`. Mouse movement only tracks `hover`, which
 * paint uses for highlighting. Paint splits the width evenly among the labels and draws each cell
 * from button art.
 */
#include "ui/Segmented.h"

#include "ui/ArtBlit.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <VothArt.h>

namespace ui
{
Segmented::Segmented (juce::RangedAudioParameter& parameter, const juce::StringArray& segmentLabels, juce::Colour accent)
    : labels (segmentLabels),
      colour (accent),
      attachment (parameter, [this] (float value) { parameterChanged (value); }, nullptr)
{
    // Runs parameterChanged once with the present value, so `selected` is right before the first
    // paint.
    attachment.sendInitialUpdate();
}

Segmented::~Segmented() = default;

void Segmented::parameterChanged (float value)
{
    // For example, a value of 1.6 selects segment 2.
    selected = juce::roundToInt (value);
    repaint();
    if (onChange)
        onChange (selected);
}

int Segmented::indexAt (int x) const
{
    const auto n = labels.size();
    // Maps x in proportion to the width. With 3 labels and width 90, x = 45 gives 3*45/90 = 1.
    // Positions past either edge clamp to the first or last segment, and jmax keeps a zero width
    // from dividing by zero.
    return juce::jlimit (0, juce::jmax (n - 1, 0), n * x / juce::jmax (getWidth(), 1));
}

void Segmented::mouseMove (const juce::MouseEvent& e)
{
    // With no labels, indexAt would still return 0, so hover is cleared instead.
    hover = labels.isEmpty() ? -1 : indexAt (e.x);
    repaint();
}

void Segmented::mouseExit (const juce::MouseEvent&)
{
    hover = -1;
    repaint();
}

void Segmented::mouseDown (const juce::MouseEvent& e)
{
    if (labels.isEmpty())
        return;
    // The lit segment changes only when the parameter's change comes back.
    const auto index = indexAt (e.x);
    // Clicking the already lit segment sends nothing.
    if (index != selected)
        attachment.setValueAsCompleteGesture ((float) index);
}

void Segmented::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (juce::Colour (0xff0b0b0c));
    g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 5.0f);
    g.setColour (whiteAt (0x0d));
    g.drawLine (4.5f, h - 1.0f, w - 4.5f, h - 1.0f, 1.0f);
    if (labels.isEmpty())
        return;

    const auto n = labels.size();
    // With w = 121 and 3 labels, each slot is 40 wide and each cell 36.
    const auto sw = (w - 1.0f) / (float) n;
    const auto cw = juce::jmax (sw - 4.0f, 0.0f), ch = juce::jmax (h - 6.0f, 0.0f);
    const auto lit = colour.interpolatedWith (colours::lamp, 0.55f);
    const auto font = engraved (ch < 22.0f ? 9.5f : 10.5f, true, 0.1f);
    const auto up = art::image (VothArt::button_up_png, VothArt::button_up_pngSize);
    const auto down = art::image (VothArt::button_down_png, VothArt::button_down_pngSize);

    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<float> cell (2.5f + (float) i * sw, 3.0f, cw, ch);
        const auto isSelected = i == selected;
        // The button art reaches 1.5 pixels beyond the cell on every side.
        art::nine (g, isSelected ? down : up, { cell.getX() - 1.5f, 1.5f, cw + 3.0f, ch + 3.0f }, 22);

        if (i == hover && ! isSelected)
        {
            g.setColour (whiteAt (0x0a));
            g.fillRoundedRectangle (cell, 3.5f);
        }

        if (isSelected)
        {
            g.setColour (lit.withAlpha ((juce::uint8) 0x14));
            g.fillRoundedRectangle (cell.reduced (1.5f), 3.5f);
            // The lamp bar covers the middle half of the cell, inside a glow 3 pixels wider.
            const auto bx = cell.getX() + cw / 4.0f;
            g.setColour (lit.withAlpha ((juce::uint8) 0x66));
            g.fillRoundedRectangle (bx - 1.5f, 4.5f, cw / 2.0f + 3.0f, 5.0f, 1.5f);
            g.setColour (lit);
            g.fillRoundedRectangle (bx, 6.0f, cw / 2.0f, 2.0f, 1.0f);
        }

        // A selected label sits 1.5 pixels lower, as if pressed.
        const juce::Rectangle<float> box (cell.getX(), isSelected ? 4.5f : 3.0f, cw, ch);
        g.setFont (font);
        g.setColour (blackAt (0x8c));
        // A dark copy one pixel lower is drawn first as a shadow.
        g.drawText (labels[i], box.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (isSelected ? lit : (i == hover ? colours::text : colours::dim));
        g.drawText (labels[i], box, juce::Justification::centred, false);
    }
}
} // namespace ui
