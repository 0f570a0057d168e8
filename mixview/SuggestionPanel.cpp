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

void MixView::suggestClicked()
{
    std::vector<ql::SuggestTrack> tracks;
    for (const auto& row : rows())
    {
        if (! ticked[row.slot])
            continue;

        auto& track = tracks.emplace_back();
        track.slot = row.slot;
        track.name = row.name;
        track.rank = row.rank;
        const auto& slow = slotAt (row.slot).slowBandsDb;
        for (size_t k = 0; k < track.bands.size(); ++k)
            track.bands[k] = slow[k].load();
        track.eq = proc.eqOf (row.slot);
    }

    status = {};

    if (tracks.size() < 2)
    {
        moves.clear();
        status = "Tick at least two tracks on the left first.";
    }
    else
    {
        moves = ql::suggestMoves (std::move (tracks));
        if (moves.empty())
            status = "No clear clashes found yet. Play the song for a few seconds with these tracks playing, then press Suggest again.";
    }

    repaint();
}

void MixView::applyClicked()
{
    if (moves.empty())
        return;

    undo.clear();

    for (const auto& move : moves)
    {
        const auto before = proc.eqOf (move.slot);
        for (const auto& change : move.changes)
        {
            if (change.param < 0 || change.param >= ql::kEqSize)
                continue;

            undo.push_back ({ change.slot, change.param, before[(size_t) change.param] });
            proc.requestEq (change.slot, change.param, clampParam (change.param, change.value));
        }
    }

    status = "Applied to " + juce::String ((int) moves.size()) + (moves.size() == 1 ? " track" : " tracks")
             + ". Undo puts them back.";
    moves.clear();
    repaint();
}

void MixView::undoClicked()
{
    if (undo.empty())
    {
        status = "Nothing to undo.";
    }
    else
    {
        // Backwards, so a value changed twice ends at the one it had first.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            proc.requestEq (it->slot, it->param, it->value);

        undo.clear();
        moves.clear();
        status = "EQs put back the way they were.";
    }

    repaint();
}
