/*
 * Handles the three buttons of the mix view's suggestions. Suggest gathers the ticked rows' band
 * levels and present EQ for ql::suggestMoves. Apply requests each move's changes from the
 * processor and keeps the earlier values as one undo set. Undo requests those values again. Each
 * one sets the status text and scrolls the moves panel back to the top.
 */
#include "mixview/MixView.h"

namespace
{
juce::String tracks (size_t n)
{
    return juce::String ((int) n) + (n == 1 ? " track" : " tracks");
}

// "1 track was closed" / "2 tracks were closed".
juce::String closed (size_t n)
{
    return tracks (n) + (n == 1 ? " was closed" : " were closed");
}
} // namespace

void MixView::suggestClicked()
{
    const auto& network = proc.getNetwork();
    std::vector<ql::SuggestTrack> list;
    for (const auto& row : rows())
    {
        if (! ticked[row.slot])
            continue;

        auto& track = list.emplace_back();
        track.slot = row.slot;
        track.uid = ql::copyAt (network, row.slot).uid;
        track.name = row.name;
        track.rank = row.rank;
        const auto& slow = slotAt (row.slot).slowBandsDb;
        for (size_t k = 0; k < track.bands.size(); ++k)
            track.bands[k] = slow[k].load();
        track.eq = proc.eqOf (row.slot);
    }

    // Cleared before the checks, so a run that finds moves shows no status left over from before.
    status = {};

    if (list.size() < 2)
    {
        moves.clear();
        status = "Tick at least two tracks on the left first.";
    }
    else
    {
        moves = ql::suggestMoves (std::move (list));
        if (moves.empty())
            status = "No clear clashes found yet. Play the song for a few seconds with these tracks playing, then press Suggest again.";
    }

    movesView.scrollTo (0.0f);
    repaint();
}

void MixView::applyClicked()
{
    if (moves.empty())
        return;

    // A move whose copy closed since SUGGEST would land on whatever holds its slot now: it is left out.
    std::vector<UndoEntry> applied;
    size_t gone = 0;

    for (const auto& move : moves)
    {
        // Checked against the network as it is now, move by move, not as it was when Suggest ran.
        if (! ql::stillHolds (proc.getNetwork(), move.copy()))
        {
            ++gone;
            continue;
        }

        auto& entry = applied.emplace_back();
        entry.copy = move.copy();
        const auto before = proc.eqOf (move.slot);
        for (const auto& change : move.changes)
        {
            // Indices outside the EQ are skipped, so they neither index before nor get requested.
            if (change.param < 0 || change.param >= ql::kEqSize)
                continue;

            // before is read once for the move before any of its requests, so two changes to one
            // parameter both record the value it had at the start.
            entry.before.push_back ({ move.slot, change.param, before[(size_t) change.param] });
            proc.requestEq (move.slot, change.param, clampParam (change.param, change.value));
        }
    }

    if (applied.empty())
    {
        // The last APPLY can still be undone.
        status = "Nothing applied: " + juce::String (gone == 1 ? "the track was closed." : "the tracks were closed.");
    }
    else
    {
        status = "Applied to " + tracks (applied.size()) + ". Undo puts them back.";
        if (gone > 0)
            status << " " << closed (gone) << " and left out.";
        // The previous undo set is replaced only when something was applied; otherwise the old set
        // stays.
        undo = std::move (applied);
    }

    moves.clear();
    movesView.scrollTo (0.0f);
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
        size_t back = 0, gone = 0;

        // Backwards, so a value changed twice ends at the one it had first.
        for (auto entry = undo.rbegin(); entry != undo.rend(); ++entry)
        {
            if (! ql::stillHolds (proc.getNetwork(), entry->copy))
            {
                ++gone;
                continue;
            }

            // Within a set the entries also go in reverse, so the earliest recorded value of a
            // parameter is requested last and wins.
            for (auto it = entry->before.rbegin(); it != entry->before.rend(); ++it)
                proc.requestEq (entry->copy.slot, it->param, it->value);
            ++back;
        }

        // Cleared even for entries whose copy closed, so those changes cannot be put back later.
        undo.clear();
        moves.clear();

        if (gone == 0)
            status = "EQs put back the way they were.";
        else if (back == 0)
            status = "Nothing put back: " + juce::String (gone == 1 ? "the track was closed." : "the tracks were closed.");
        else
            status = "EQs put back the way they were on " + tracks (back) + ". " + closed (gone)
                     + " and could not be put back.";
    }

    movesView.scrollTo (0.0f);
    repaint();
}
