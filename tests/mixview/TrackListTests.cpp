/*
 * Drives a MixView's track list through a fixture: copies are added by name and optional rank, the
 * view is opened on one of them, painted so the list lays out its rows and hit rectangles, and
 * then clicked, dragged or sampled pixel by pixel. The tests pin the row layout (rows start 8 px
 * below the list top and are 30 px tall), the order by rank then join order, and how arrows,
 * pills, drags and row presses become rank requests, solo and off flags or a new edited copy.
 */
#include "MixViewFixture.h"

#include "ui/Palette.h"

using mixtest::MixViewTest;

namespace
{
// Scans the hit rectangles left by the last paint for the row of the given slot, so a test must
// paint before it looks a row up; with no matching row it throws.
const MixTrackList::Hit& hitOf (const MixView& v, int slot)
{
    for (const auto& h : v.trackListView.hits)
        if (h.copy.slot == slot)
            return h;
    throw std::runtime_error ("no row for the slot");
}
} // namespace

TEST_F (MixViewTest, OneCopyShowsItselfAndTheEmptyListText)
{
    auto& a = addCopy ("Kick");
    auto& v = openView (a);

    const auto rows = v.rows();
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_TRUE (rows[0].isThis);
    EXPECT_EQ (rows[0].name, "Kick");

    // The free part of the list below the rows: text with one copy, nothing with two.
    const auto freeArea = [&] (int numRows)
    {
        // With 30 px rows starting 8 px below the top, one row ends at top + 38, so the sampled
        // band starts 2 px lower at top + 40, inset 10 px each side and 60 px tall.
        return juce::Rectangle<int> (v.trackList.getX() + 10, v.trackList.getY() + 8 + 30 * numRows + 2,
                                     v.trackList.getWidth() - 20, 60);
    };
    EXPECT_GT (mixtest::pixelsOtherThan (paint(), freeArea (1), ui::colours::well), 20);

    addCopy ("Bass");
    // The second copy's row now covers that band, so no pixel may differ from the well colour.
    EXPECT_EQ (mixtest::pixelsOtherThan (paint(), freeArea (2), ui::colours::well), 0);
}

TEST_F (MixViewTest, RowsFollowRankThenJoinOrderAndPendingRequestsShowAtOnce)
{
    auto& a = addCopy ("A");
    auto& b = addCopy ("B");
    auto& c = addCopy ("C");
    openView (a);
    EXPECT_EQ (rowSlots(), (std::vector<int> { a.getSlotIndex(), b.getSlotIndex(), c.getSlotIndex() }));

    // Each press of C's up arrow lowers its pending request by one, 3 then 2, and A's view shows
    // it at once through shownRank, before C has synced.
    for (int expectedRank : { 3, 2 })
    {
        (void) paint();
        click (inList (hitOf (*view, c.getSlotIndex()).up.getCentre()));
        EXPECT_EQ (slotOf (c).requestedRank.load(), expectedRank);
        EXPECT_EQ (qlui::shownRank (a, c.getSlotIndex()), expectedRank);
    }
    // Rank 2 sorts C above A and B, which keep their join order among equal ranks.
    EXPECT_EQ (rowSlots(), (std::vector<int> { c.getSlotIndex(), a.getSlotIndex(), b.getSlotIndex() }));

    // The request waits until C's own timer runs, which moves it into the rank parameter.
    c.timerCallback();
    EXPECT_EQ (c.currentParams().rank, 2) << "the copy takes the request at its sync";
}

TEST_F (MixViewTest, ArrowsAtTheEndsOfTheRangeOnlyRepaint)
{
    auto& a = addCopy ("A", 1);
    auto& b = addCopy ("B", 8);
    openView (a);
    (void) paint();

    // Rank 1 has no up step and rank 8 no down step, so neither click records a request;
    // requestedRank 0 means none is pending.
    click (inList (hitOf (*view, a.getSlotIndex()).up.getCentre()));
    click (inList (hitOf (*view, b.getSlotIndex()).down.getCentre()));
    EXPECT_EQ (a.currentParams().rank, 1);
    EXPECT_EQ (slotOf (b).requestedRank.load(), 0);

    // The view belongs to A, so A's own rank is written at once rather than requested.
    click (inList (hitOf (*view, a.getSlotIndex()).down.getCentre()));
    EXPECT_EQ (a.currentParams().rank, 2) << "this copy's own rank changes at once";
}

TEST_F (MixViewTest, TheLeftColumnTicksAndTheRestOfTheRowEdits)
{
    auto& a = addCopy ("A");
    auto& b = addCopy ("B");
    auto& v = openView (a);
    (void) paint();
    const auto bSlot = b.getSlotIndex();

    struct Case { float x; bool ticks; };
    // Clicks at x below 34 in row 1 toggle B's tick and leave the edit on A; from 34 on they make
    // B the edited copy.
    for (auto c : { Case { 2.0f, true }, Case { 20.0f, true }, Case { 33.9f, true }, Case { 34.0f, false }, Case { 120.0f, false } })
    {
        // Reset before each case so a tick or edit left by the previous click cannot pass the
        // checks.
        v.ticked.set (bSlot, false);
        v.editSlot = a.getSlotIndex();
        click (rowPoint (1, c.x));
        EXPECT_EQ (v.ticked[bSlot], c.ticks) << c.x;
        EXPECT_EQ (v.editSlot, c.ticks ? a.getSlotIndex() : bSlot) << c.x;
    }

    click (tickPoint (1));
    click (tickPoint (1));
    EXPECT_FALSE (v.ticked[bSlot]) << "a second press unticks";

    v.editSlot = a.getSlotIndex();
    // Three pixels below the list top lies above the first row, which starts at 8, yet it still
    // counts as row 0.
    click ({ (float) v.trackList.getX() + 120.0f, (float) v.trackList.getY() + 3.0f });
    EXPECT_EQ (v.editSlot, a.getSlotIndex()) << "the top margin acts on the first row";
    click (rowPoint (5));
    EXPECT_EQ (v.editSlot, a.getSlotIndex()) << "below the last row nothing happens";
}

TEST_F (MixViewTest, PressingARowEditsThatCopyInTheSameBand)
{
    auto& a = addCopy ("A");
    auto& b = addCopy ("B");
    // Syncing B moves its gain into the state the view reads when B's row is pressed.
    testing_support::setParameter (b, "b2_gain", -4.5f);
    b.timerCallback();
    auto& v = openView (a);
    (void) paint();

    click (rowPoint (1));
    EXPECT_EQ (v.editSlot, b.getSlotIndex());
    EXPECT_EQ (v.band, 3);
    EXPECT_NEAR (v.gainKnob.slider.getValue(), -4.5, 1.0e-4);
}

TEST_F (MixViewTest, SoloAndOffPillsWriteTheRegistry)
{
    auto& a = addCopy ("A");
    auto& b = addCopy ("B");
    openView (a);
    auto& network = a.getNetwork();
    (void) paint();

    // Solo is one slot shared by the network: another row's pill moves it, and the soloed row's
    // pill pressed again clears it to -1.
    click (inList (hitOf (*view, b.getSlotIndex()).solo.getCentre()));
    EXPECT_EQ (network.soloSlot.load(), b.getSlotIndex());
    click (inList (hitOf (*view, a.getSlotIndex()).solo.getCentre()));
    EXPECT_EQ (network.soloSlot.load(), a.getSlotIndex()) << "the solo moves";
    click (inList (hitOf (*view, a.getSlotIndex()).solo.getCentre()));
    EXPECT_EQ (network.soloSlot.load(), -1) << "and clears";

    // Off is a per-slot flag that each press flips between 1 and 0.
    click (inList (hitOf (*view, b.getSlotIndex()).off.getCentre()));
    EXPECT_EQ (slotOf (b).off.load(), 1);
    click (inList (hitOf (*view, b.getSlotIndex()).off.getCentre()));
    EXPECT_EQ (slotOf (b).off.load(), 0);
}

TEST_F (MixViewTest, DraggingARowRequestsTheRankWhereItDrops)
{
    auto& a = addCopy ("A", 2);
    auto& b = addCopy ("B", 5);
    addCopy ("C", 5);
    auto& v = openView (a);
    (void) paint();
    // Rows sort as A (2), B (5), C (5), so row 1 is B, the row being dragged.
    const auto start = rowPoint (1);

    // Four pixels are not a drag.
    press (start);
    dragTo (start.translated (0.0f, -4.0f));
    EXPECT_FALSE (list().dragging);
    release (start.translated (0.0f, -4.0f));
    EXPECT_EQ (slotOf (b).requestedRank.load(), 0);

    // Dropped where the rule gives its own rank (C's, below it): no request.
    press (start);
    // Eight pixels starts a drag; landing on C's place gives rank 5, B's own, so nothing is
    // requested and the drag state resets.
    dragTo (start.translated (0.0f, 8.0f));
    EXPECT_TRUE (list().dragging);
    (void) paint();
    release (start.translated (0.0f, 8.0f));
    EXPECT_EQ (slotOf (b).requestedRank.load(), 0);
    EXPECT_FALSE (list().dragging);
    EXPECT_EQ (list().dragRow.slot, -1);

    // Dropped above the top row (rank 2): one above it.
    press (start);
    // Four pixels below the list top is above A's row, so the drop asks for rank 1, one above A's
    // rank 2.
    const juce::Point<float> top { start.x, (float) v.trackList.getY() + 4.0f };
    dragTo (top);
    const auto image = paint();
    release (top);
    EXPECT_EQ (slotOf (b).requestedRank.load(), 1);

    // The drop marker's line is drawn in the target rank's colour.
    const auto markerY = juce::roundToInt (juce::jmax (top.y, (float) v.trackList.getY() + 8.0f - 6.0f));
    // The marker y is max(top + 4, top + 8 - 6) = top + 4, so the pixel 30 px in on that line must
    // match rank 1's colour within 8.
    EXPECT_TRUE (uitest::colourNear (image.getPixelAt (v.trackList.getX() + 30, markerY), qlui::rankColour (1), 8));
}

TEST_F (MixViewTest, RowPixelsShowTickEditAndPlaying)
{
    auto& a = addCopy ("A");
    auto& b = addCopy ("B");
    auto& v = openView (a);
    setPlaying (b, -20.0f);
    v.ticked.set (b.getSlotIndex(), true);

    const auto image = paint();
    const auto colourA = qlui::trackColour (slotOf (a).joinNumber.load());
    const auto colourB = qlui::trackColour (slotOf (b).joinNumber.load());
    const auto x0 = v.trackList.getX() + 8;
    // Centre line of row i is top + 8 + 30 * i + 15; row 0 is A, row 1 is B.
    const auto rowY = [&] (int i) { return v.trackList.getY() + 8 + 30 * i + 15; };
    // The edited row's background is the well with A's colour laid over it at alpha 0x24.
    const auto edited = ui::colours::well.overlaidWith (colourA.withAlpha ((juce::uint8) 0x24));

    EXPECT_TRUE (uitest::colourNear (image.getPixelAt (x0 + 12, rowY (1)), colourB, 2)) << "ticked box";
    EXPECT_TRUE (uitest::colourNear (image.getPixelAt (x0 + 33, rowY (1)), colourB, 2)) << "playing dot";
    // A is not playing, so its dot is A's colour at 45% over the edited background.
    EXPECT_TRUE (uitest::colourNear (image.getPixelAt (x0 + 33, rowY (0)), edited.overlaidWith (colourA.withAlpha (0.45f)), 3))
        << "idle dot";
    EXPECT_TRUE (uitest::colourNear (image.getPixelAt (x0 + 39, rowY (0)), edited, 2)) << "edited row";
    // B's row is not edited, so past its dot it stays the plain well colour.
    EXPECT_EQ (image.getPixelAt (x0 + 39, rowY (1)), ui::colours::well) << "other row";
}

TEST_F (MixViewTest, ARankMenuResultAfterTheViewIsGoneDoesNothing)
{
    auto& a = addCopy ("A");
    auto& b = addCopy ("B");
    openView (a);
    // The weak reference turns null once the view is destroyed, which the second call relies on.
    juce::WeakReference<juce::Component> target (view.get());

    qlui::rankMenuResult (a, ql::copyAt (a.getNetwork(), b.getSlotIndex()), target, 6);
    EXPECT_EQ (slotOf (b).requestedRank.load(), 6);

    view.reset();
    // With the target gone the result is dropped, so B's request stays 6 instead of becoming 2.
    qlui::rankMenuResult (a, ql::copyAt (a.getNetwork(), b.getSlotIndex()), target, 2);
    EXPECT_EQ (slotOf (b).requestedRank.load(), 6);
}

TEST_F (MixViewTest, ARowReleasedInsideItsOwnRectangleKeepsItsRank)
{
    const auto ranksInTurn = [] (int n)
    {
        std::vector<int> ranks;
        // Ranks cycle 1 to 8, so copy 59 (59 mod 8 = 3) has rank 4 and is the eighth and last
        // rank-4 row, just above the first rank-5 one.
        for (int i = 0; i < n; ++i)
            ranks.push_back (1 + i % 8);
        return ranks;
    };

    struct Case { std::vector<int> ranks; int dragged; float dy; float scroll; };
    // Each case drags one row by dy px, past the 4 px threshold but released inside its own
    // rectangle, in a list scrolled by scroll px.
    const std::vector<Case> cases {
        { { 1, 2, 3, 4, 5, 6, 7, 8 }, 2, 7.0f, 0.0f },
        { { 1, 2, 3, 4, 5, 6, 7, 8 }, 2, -7.0f, 0.0f },
        { { 2, 6 }, 1, -6.0f, 0.0f },
        { { 2, 6 }, 0, 6.0f, 0.0f },
        { ranksInTurn (64), 59, 9.0f, 730.0f },    // the last rank-4 row, over the first rank-5 one
    };

    for (const auto& c : cases)
    {
        // The view and every copy are dropped first so each case starts from its own list of
        // copies.
        view.reset();
        copies.clear();
        for (size_t i = 0; i < c.ranks.size(); ++i)
            addCopy ("Copy " + juce::String ((int) i + 1), c.ranks[i]);
        openView (*copies[0]);
        // Scrolling before the paint makes rowGeoms and the hit rectangles follow the scrolled
        // layout the drag uses.
        list().scrollTo (c.scroll);
        (void) paint();

        const auto slot = copies[(size_t) c.dragged]->getSlotIndex();
        const auto& row = *std::find_if (list().rowGeoms.begin(), list().rowGeoms.end(),
                                         [slot] (const qlui::RowGeom& g) { return g.slot == slot; });
        const auto from = inList (row.bounds.getCentre());
        press (from);
        dragTo (from.translated (0.0f, c.dy));
        ASSERT_TRUE (list().dragging);
        (void) paint();
        release (from.translated (0.0f, c.dy));

        // The shown rank must still be the rank the copy was added with, and no request may be
        // pending.
        EXPECT_EQ (qlui::shownRank (*copies[0], slot), c.ranks[(size_t) c.dragged])
            << c.ranks.size() << " copies, row " << c.dragged << " moved " << c.dy << " px";
        EXPECT_EQ (slotOf (*copies[(size_t) c.dragged]).requestedRank.load(), 0);
    }
}
