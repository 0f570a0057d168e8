/*
 * Builds the texts the suggestion panel shows from the mix view's moves and status, lays them out
 * as word-wrapped blocks, stacks the blocks in content coordinates and paints those in view.
 * blocks() runs on every paint and sets the content height, so the scroll range follows the texts.
 * layOut keeps its last layouts and rebuilds them only when the texts or the width change.
 */
#include "mixview/SuggestionPanel.h"

#include "mixview/MixView.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

namespace
{
constexpr auto kHelp = "Tick two or more tracks on the left, play the song for a few seconds, then press Suggest. "
                       "Nothing changes until you press Apply.";
} // namespace

SuggestionPanel::SuggestionPanel (MixView& view) : ScrollPanel (10.0f, 8.0f), owner (view)
{
}

juce::Font SuggestionPanel::font()
{
    return ui::uiFont (11.0f, false);
}

std::vector<SuggestionPanel::Text> SuggestionPanel::textsOnShow() const
{
    std::vector<Text> texts;

    if (owner.moves.empty())
    {
        // With no moves, a status takes the place of the help text rather than joining it.
        texts.push_back ({ owner.status.isNotEmpty() ? owner.status : juce::String (kHelp), ui::colours::dim, -1 });
        return texts;
    }

    for (const auto& move : owner.moves)
        texts.push_back ({ move.text, ui::colours::text.withAlpha ((juce::uint8) 0xe6), move.slot });

    if (owner.status.isNotEmpty())
        texts.push_back ({ owner.status, MixView::kGold, -1 });

    return texts;
}

void SuggestionPanel::layOut (const std::vector<Text>& texts, float width)
{
    // Compared field by field, since Text has no equality operator.
    const auto same = width == laidOutWidth && texts.size() == laidOutTexts.size()
                      && std::equal (texts.begin(), texts.end(), laidOutTexts.begin(), [] (const Text& a, const Text& b)
                                     { return a.text == b.text && a.colour == b.colour && a.slot == b.slot; });
    if (same)
        return;

    laidOutTexts = texts;
    laidOutWidth = width;
    layouts.clear();
    laidOut.clear();

    for (const auto& t : texts)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::topLeft);
        s.setWordWrap (juce::AttributedString::byWord);
        s.append (t.text, font(), t.colour);

        auto& layout = layouts.emplace_back();
        // Move texts are narrower by the dot column, and at least 1 px wide so that a tiny panel
        // still gets a layout.
        layout.createLayout (s, juce::jmax (1.0f, width - (t.slot >= 0 ? kDotColumn : 0.0f)));
        laidOut.push_back ({ t.slot, 0.0f, std::ceil (layout.getHeight()), layout.getNumLines(), t.text });
    }
}

const std::vector<SuggestionPanel::Block>& SuggestionPanel::blocks()
{
    const auto texts = textsOnShow();
    // Measured without the bar: the bar takes only width, so the height is the same either way.
    const auto viewHeight = viewAreaFor (false).getHeight();

    // Blocks one under the other; a status under moves sits at the bottom while there is room.
    const auto stack = [&]
    {
        float y = 0.0f;
        for (auto& block : laidOut)
        {
            // Only a status under moves is pushed down; e.g. two 30 px moves take y to 80 with
            // their gaps, and in a view 200 tall a 20 px status goes to 180, its bottom on the
            // view's.
            if (block.slot < 0 && ! owner.moves.empty())
                y = juce::jmax (y, viewHeight - block.height);
            block.top = y;
            y += block.height + kGap;
        }
        return laidOut.empty() ? 0.0f : y - kGap;
    };

    // Laid out beside the bar while it shows; the other width only when that changes whether it must.
    const auto withBar = overflows();
    layOut (texts, viewAreaFor (withBar).getWidth());
    auto height = stack();
    // If the width tried first changes whether the content overflows, the texts are laid out again
    // at the other width, and that second result stands.
    if ((height > viewHeight) != withBar)
    {
        layOut (texts, viewAreaFor (! withBar).getWidth());
        height = stack();
    }

    setContentHeight (height);
    return laidOut;
}

juce::Rectangle<float> SuggestionPanel::areaOf (const Block& block) const
{
    const auto view = viewArea();
    const auto indent = block.slot >= 0 ? kDotColumn : 0.0f;
    return { view.getX() + indent, toLocalY (block.top), juce::jmax (0.0f, view.getWidth() - indent), block.height };
}

void SuggestionPanel::paint (juce::Graphics& g)
{
    const auto& list = blocks();
    paintWell (g);

    const auto view = viewArea();
    g.reduceClipRegion (view.getSmallestIntegerContainer());

    const auto& network = owner.proc.getNetwork();
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto area = areaOf (list[i]);
        // Blocks wholly above or below the view are skipped; the clip hides the cut-off parts of
        // the rest.
        if (area.getBottom() <= view.getY() || area.getY() >= view.getBottom())
            continue;

        if (list[i].slot >= 0)
        {
            g.setColour (qlui::trackColour (network.slots[(size_t) list[i].slot].joinNumber.load()));
            g.fillEllipse (view.getX(), area.getY() + 4.0f, 8.0f, 8.0f);
        }

        layouts[i].draw (g, area);
    }
}
