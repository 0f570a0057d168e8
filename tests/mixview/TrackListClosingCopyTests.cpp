/*
 * Tests what happens when the copy drawn in the last row of a scrolled track list closes and a
 * newcomer takes its slot before a press lands. setUpList builds the list, paints it and keeps
 * that row's hit areas and geometry, and closeAndReplace then frees and refills the slot, so it
 * must run after setUpList. Presses and drags aimed at the stale row must leave the Snapshot
 * unchanged, while the same presses still act on a copy that stayed. Ticks follow the copy, not
 * the slot.
 */
#include "MixViewFixture.h"

#include <functional>

namespace
{
// A list of n copies scrolled to its end and painted; then the copy drawn in
// the last row closes and a newcomer claims its slot before the press lands.
class ClosingUnderThePointer : public mixtest::MixViewTest
{
protected:
    void setUpList (int n)
    {
        // Each gesture run rebuilds the list from nothing, so the view and the copies from the
        // last run are dropped first.
        view.reset();
        copies.clear();
        // Ranks cycle through 1..8; for example, copy index 9 gets rank 1 + 9 % 8 = 2.
        for (int i = 0; i < n; ++i)
            addCopy ("Copy " + juce::String (i + 1), 1 + i % 8);
        openView (*copies[0]);
        list().scrollTo (list().maxOffset());
        (void) paint();

        // Kept from this frame on purpose: after closeAndReplace these areas still point at the
        // closed copy.
        hit = list().hits.back();
        row = list().rowGeoms.back();
        ASSERT_EQ (hit.copy, row.copy());
        ASSERT_TRUE (list().viewArea().contains (row.bounds));
        // The last row must not be the window's own copy, because closing it would take away
        // copies[0], which snapshot reads through.
        ASSERT_NE (row.slot, copies[0]->getSlotIndex());
    }

    // Closes the copy the last row showed and opens one that takes its slot.
    PriorityProcessor& closeAndReplace()
    {
        // Matched by slot index, since the row records a slot and not a position in copies.
        for (auto& c : copies)
            if (c->getSlotIndex() == row.slot)
            {
                closeCopy (c.get());
                break;
            }

        auto& newcomer = addCopy ("Newcomer", 4);
        // The newcomer has to reuse the freed slot, or a stale press would never meet a different
        // copy in that slot.
        EXPECT_EQ (newcomer.getSlotIndex(), row.slot);
        return newcomer;
    }

    // Every registry field a press on the list may write, and what the view keeps.
    struct Snapshot
    {
        int solo = -1, editSlot = -1;
        std::vector<int> off, requestedRank, rank, ticked;

        bool operator== (const Snapshot& o) const
        {
            return solo == o.solo && editSlot == o.editSlot && off == o.off && requestedRank == o.requestedRank
                   && rank == o.rank && ticked == o.ticked;
        }
    };

    Snapshot snapshot() const
    {
        Snapshot s;
        auto& network = copies[0]->getNetwork();
        s.solo = network.soloSlot.load();
        // View state is compared too, so a press that only changes the editor or a tick still
        // counts as a change.
        s.editSlot = view->editSlot;
        for (int i = 0; i < ql::kNumSlots; ++i)
        {
            const auto& slot = network.slots[(size_t) i];
            s.off.push_back (slot.off.load());
            s.requestedRank.push_back (slot.requestedRank.load());
            s.rank.push_back (qlui::shownRank (*copies[0], i));
            s.ticked.push_back (view->ticked[i] ? 1 : 0);
        }
        return s;
    }

    MixTrackList::Hit hit;
    qlui::RowGeom row;
};
} // namespace

TEST_F (ClosingUnderThePointer, APressAimedAtAClosedCopyChangesNothing)
{
    struct Gesture
    {
        const char* name;
        std::function<void()> act;
    };

    // Each gesture aims at a spot taken from the stale hit or row; "rank menu result" hands in
    // item 2 directly, as a menu opened before the close would.
    const std::vector<Gesture> gestures {
        { "S", [this] { click (inList (hit.solo.getCentre())); } },
        { "OFF", [this] { click (inList (hit.off.getCentre())); } },
        { "up", [this] { click (inList (hit.up.getCentre())); } },
        { "down", [this] { click (inList (hit.down.getCentre())); } },
        { "badge", [this] { click (inList (hit.badge.getCentre())); } },
        { "rank menu result", [this]
          { qlui::rankMenuResult (*copies[0], hit.copy, juce::WeakReference<juce::Component> (&list()), 2); } },
        { "tick", [this] { click (inList ({ 20.0f, row.bounds.getCentreY() })); } },
        { "edit", [this] { click (inList (row.bounds.getCentre())); } },
        { "drop", [this]
          {
              // A press, a drag of 70 px upward and a release at the same spot make a full drop
              // attempt.
              const auto from = inList (row.bounds.getCentre());
              press (from);
              dragTo (from.translated (0.0f, -70.0f));
              release (from.translated (0.0f, -70.0f));
          } },
    };

    // Going by the scroll tests, 12 copies fit without scrolling and 20 and 64 scroll.
    for (int n : { 12, 20, 64 })
    {
        for (const auto& gesture : gestures)
        {
            // Each gesture starts from a fresh list, so an earlier gesture cannot hide the effect
            // of a later one.
            setUpList (n);
            closeAndReplace();
            const auto before = snapshot();
            gesture.act();
            (void) paint();
            EXPECT_TRUE (snapshot() == before) << n << " copies, " << gesture.name;
        }
    }
}

TEST_F (ClosingUnderThePointer, ADragWhoseCopyClosesEndsWithoutARequest)
{
    for (int n : { 12, 20, 64 })
    {
        setUpList (n);
        const auto from = inList (row.bounds.getCentre());
        press (from);
        // A 10 px move starts the drag before the copy closes.
        dragTo (from.translated (0.0f, -10.0f));
        ASSERT_TRUE (list().dragging) << n;

        closeAndReplace();
        const auto before = snapshot();
        // The first move after the close must end the drag, so the release has nothing to request.
        dragTo (from.translated (0.0f, -70.0f));
        EXPECT_FALSE (list().dragging) << n;
        release (from.translated (0.0f, -70.0f));
        (void) paint();
        EXPECT_TRUE (snapshot() == before) << n;
    }
}

TEST_F (ClosingUnderThePointer, TheSameGesturesStillActOnACopyThatStayed)
{
    for (int n : { 12, 20, 64 })
    {
        setUpList (n);
        auto& network = copies[0]->getNetwork();

        click (inList (hit.solo.getCentre()));
        // exchange resets the solo slot, so it is checked and cleared in one step.
        EXPECT_EQ (network.soloSlot.exchange (-1), row.slot) << n;
        click (inList (hit.off.getCentre()));
        EXPECT_EQ (network.slots[(size_t) row.slot].off.load(), 1) << n;
        click (inList (hit.up.getCentre()));
        // Pressing up asks for one rank higher, for example rank 5 becomes requestedRank 4.
        EXPECT_EQ (network.slots[(size_t) row.slot].requestedRank.load(), row.rank - 1) << n;
    }
}

// A tick belongs to the copy: a newcomer in a closed copy's slot starts
// unticked, in the list, on the plot and for SUGGEST, and the ticks of the
// copies that stayed are kept.
TEST_F (ClosingUnderThePointer, ANewcomerInAClosedCopysSlotStartsUnticked)
{
    for (int n : { 3, 20, 64 })
    {
        setUpList (n);
        // Every copy is ticked first, so only the newcomer may lose its tick.
        for (const auto& c : copies)
            view->ticked.set (c->getSlotIndex(), true);
        (void) paint();

        auto& newcomer = closeAndReplace();
        const auto slot = newcomer.getSlotIndex();
        (void) paint();

        for (const auto& c : copies)
            EXPECT_EQ (view->ticked[c->getSlotIndex()], c.get() != &newcomer) << n << ", slot " << c->getSlotIndex();

        // Its own tick box ticks it.
        const auto rows = list().rowGeoms;
        const auto own = std::find_if (rows.begin(), rows.end(), [slot] (const auto& r) { return r.slot == slot; });
        ASSERT_NE (own, rows.end());
        // Scrolls until the newcomer's row is drawn, so its tick box can be pressed.
        list().scrollTo (own->bounds.getY() - list().toLocalY (0.0f));
        (void) paint();
        const auto shown = std::find_if (list().rowGeoms.begin(), list().rowGeoms.end(),
                                         [slot] (const auto& r) { return r.slot == slot; });
        // x = 20 is the tick column, the same one the tick gesture uses.
        click (inList ({ 20.0f, shown->bounds.getCentreY() }));
        EXPECT_TRUE (view->ticked[slot]) << n;
    }
}

TEST_F (ClosingUnderThePointer, ATickGivenBeforeTheFirstSyncFollowsThePublishedId)
{
    setUpList (3);
    auto& second = *copies[1];
    auto& slot = slotOf (second);
    // The published id is taken out of the slot while the tick is given, then put back, and
    // view->tick syncs against it.
    const auto published = slot.uid.exchange (0);

    view->ticked.set (second.getSlotIndex(), true);
    slot.uid.store (published);
    view->tick();

    EXPECT_TRUE (view->ticked[second.getSlotIndex()]);
}
