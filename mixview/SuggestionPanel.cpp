#include "mixview/MixView.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

namespace
{
constexpr float kItemHeight = 58.0f;
constexpr float kNotSqueezed = 1.0f;
} // namespace

void MixView::paintSuggestions (juce::Graphics& g)
{
    g.setColour (ui::colours::well);
    g.fillRoundedRectangle (movesList.toFloat(), 8.0f);
    g.setFont (ui::uiFont (11.0f, false));

    auto text = movesList.toFloat().reduced (10.0f, 8.0f);

    if (moves.empty())
    {
        g.setColour (ui::colours::dim);
        g.drawFittedText (status.isNotEmpty() ? status
                                              : "Tick two or more tracks on the left, play the song for a few seconds, "
                                                "then press Suggest. Nothing changes until you press Apply.",
                          text.toNearestInt(), juce::Justification::topLeft, 8, kNotSqueezed);
        return;
    }

    for (const auto& move : moves)
    {
        const auto item = text.removeFromTop (kItemHeight);
        if (item.getBottom() > (float) movesList.getBottom())
            break;

        g.setColour (qlui::trackColour (joinNumberOf (move.slot)));
        g.fillEllipse (item.getX(), item.getY() + 4.0f, 8.0f, 8.0f);
        g.setColour (ui::colours::text.withAlpha ((juce::uint8) 0xe6));
        g.drawFittedText (move.text, item.withTrimmedLeft (14.0f).toNearestInt(), juce::Justification::topLeft, 4,
                          kNotSqueezed);
    }

    if (status.isNotEmpty())
    {
        g.setColour (kGold);
        g.drawFittedText (status, text.toNearestInt(), juce::Justification::bottomLeft, 2);
    }
}
