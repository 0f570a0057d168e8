/*
 * Tests the network window's list of copies through the NetworkList fixture. Each test opens
 * copies with add, builds a view on one of them with viewOf, and paints so the list lays out its
 * rows, hit boxes, arrows and badges. It then drives the list's own mouse handlers and reads back
 * what each copy's slot or parameters hold. A paint comes before each press because the boxes a
 * press is tested against are those of the last paint; other tests call the list's helpers such as
 * cutText and rankMenuResult directly, or compare the cut column's drawn text through a recorded
 * paint.
 */
#include "tests/editor/NetworkListFixture.h"
#include "tests/support/PaintRecorder.h"

namespace
{
using NetworkList = edtest::NetworkList;

// Own and B share rank 5, so own sorts first because it joined first. Expected first order: A(2),
// own(5), B(5), C(7). After the changes below: C(1), A(2), B(5), own(8).
TEST_F (NetworkList, SortsByShownRankThenByJoinOrder)
{
    auto& own = add ("Own", 5);
    auto& a = add ("A", 2);
    auto& b = add ("B", 5);
    auto& c = add ("C", 7);
    viewOf (own);

    paint();
    EXPECT_EQ (listedSlots(), (std::vector<int> { a.getSlotIndex(), own.getSlotIndex(), b.getSlotIndex(), c.getSlotIndex() }));

    // A pending request shows at once; this copy's own rank is its parameter.
    own.requestRank (c.getSlotIndex(), 1);
    // The slot itself still reports rank 7, yet the pending request for 1 decides where C is
    // listed.
    slotOf (c).rank.store (7);
    // A parameter value of 7.0 reads as rank 8 on own's row, which puts own after B at 5.
    testing_support::setParameter (own, "rank", 7.0f);
    paint();
    EXPECT_EQ (listedSlots(), (std::vector<int> { c.getSlotIndex(), a.getSlotIndex(), b.getSlotIndex(), own.getSlotIndex() }));
    EXPECT_EQ (rowOf (own).rank, 8);
}

// Mid at rank 4 has a rank on each side, own sits at 1 and last sits at 8, so the presses below
// cover one move each way and both ends.
TEST_F (NetworkList, ArrowsRequestTheNextRankAndStopAtTheEnds)
{
    auto& own = add ("Own", 1);
    auto& mid = add ("Mid", 4);
    auto& last = add ("Last", 8);
    viewOf (own);
    paint();

    auto arrowOf = [this] (PriorityProcessor& p) { return edtest::entryOf (list().arrows, p); };

    press (arrowOf (mid).up.getCentre());
    // The shown rank takes the request at once, before any timer tick consumes it.
    EXPECT_EQ (qlui::shownRank (own, mid.getSlotIndex()), 3);
    paint();
    press (arrowOf (mid).down.getCentre());
    EXPECT_EQ (qlui::shownRank (own, mid.getSlotIndex()), 4);

    paint();
    // Up from rank 1 and down from rank 8 both have nowhere to go; neither press may change a rank
    // or leave a request.
    press (arrowOf (own).up.getCentre());
    press (arrowOf (last).down.getCentre());
    EXPECT_EQ (own.currentParams().rank, 1);
    EXPECT_EQ (slotOf (last).requestedRank.load(), 0) << "no request at rank 8";
    // A dragCopy slot of -1 means no row drag was armed underneath the arrow.
    EXPECT_EQ (list().dragCopy.slot, -1) << "the press was taken by the arrow";

    // Where the grown up and down boxes overlap, up wins.
    paint();
    // The bottom edge of the up box also lies inside the down box once both are grown, so this
    // press reaches both; expecting 3 rather than 5 shows up is checked first.
    const auto a = arrowOf (mid);
    press ({ a.up.getCentreX(), a.up.getBottom() });
    EXPECT_EQ (qlui::shownRank (own, mid.getSlotIndex()), 3);
}

// Solo is one slot for the whole network: pressing another copy's S moves it, and pressing the
// soloed copy's S again clears it to -1. OFF is a per-slot 0/1 toggle.
TEST_F (NetworkList, PillsToggleSoloAndOff)
{
    auto& own = add ("Own");
    auto& other = add ("Other");
    viewOf (own);
    auto& net = own.getNetwork();
    paint();

    auto hitOf = [this] (PriorityProcessor& p) { return edtest::entryOf (list().hits, p); };

    press (hitOf (other).solo.getCentre());
    EXPECT_EQ (net.soloSlot.load(), other.getSlotIndex());
    press (hitOf (own).solo.getCentre());
    EXPECT_EQ (net.soloSlot.load(), own.getSlotIndex()) << "the solo moves";
    press (hitOf (own).solo.getCentre());
    EXPECT_EQ (net.soloSlot.load(), -1);

    press (hitOf (other).off.getCentre());
    EXPECT_EQ (slotOf (other).off.load(), 1);
    press (hitOf (other).off.getCentre());
    EXPECT_EQ (slotOf (other).off.load(), 0);
}

TEST_F (NetworkList, DraggingARowPastFourPixelsDropsItOnARank)
{
    auto& own = add ("Own", 2);
    auto& b = add ("B", 5);
    auto& c = add ("C", 6);
    viewOf (own);
    paint();

    // The middle of C's row, dragged exactly 4 px: no drag, no request.
    const auto start = rowOf (c).bounds.getCentre().translated (40.0f, 0.0f);
    // The press starts 40 px right of the row's centre; the threshold test relies on moving
    // exactly 4 px and then 5 px from that point.
    press (start);
    drag (start.translated (0.0f, -4.0f));
    EXPECT_FALSE (list().dragging);
    release (start.translated (0.0f, -4.0f));
    EXPECT_EQ (slotOf (c).requestedRank.load(), 0);

    // 5 px starts the drag; dropped on the border between ranks 2 and 5 it takes 3.
    press (start);
    drag (start.translated (0.0f, -5.0f));
    EXPECT_TRUE (list().dragging);
    // The bottom of own's row (rank 2) is its border with B's row (rank 5), so the drop lands
    // between those two ranks.
    const auto border = rowOf (own).bounds.getBottom();
    drag ({ start.x, border });
    paint();
    release ({ start.x, border });
    EXPECT_EQ (qlui::shownRank (own, c.getSlotIndex()), 3);
    EXPECT_FALSE (list().dragging);
    EXPECT_EQ (list().dragCopy.slot, -1);

    // A drop that gives the row its own rank sends nothing.
    slotOf (c).requestedRank.store (0);
    slotOf (c).rank.store (6);
    paint();
    const auto middle = rowOf (c).bounds.getCentre().translated (40.0f, 0.0f);
    press (middle);
    // Moving 6 px passes the threshold and starts a drag, but the release 1 px below the start is
    // still inside C's own row.
    drag (middle.translated (0.0f, 6.0f));
    release (middle.translated (0.0f, 1.0f));
    EXPECT_EQ (slotOf (c).requestedRank.load(), 0);
    (void) b;
}

// After a real drag, letting go while still over the dragged row must request nothing, whether the
// ranks are dense (1..8) or have a gap (2 and 6), and for upward and downward moves alike.
TEST_F (NetworkList, ARowLetGoInsideItselfKeepsItsRank)
{
    struct Case
    {
        const char* what;
        std::vector<int> ranks;
        int dragged; // index into ranks
        float dy;    // from the row's centre, past the drag threshold
    };

    for (const auto& c : { Case { "ranks 1..8, the rank-3 row 7 px down", { 1, 2, 3, 4, 5, 6, 7, 8 }, 2, 7.0f },
                           Case { "ranks 2 and 6, the 6 moved 6 px down", { 2, 6 }, 1, 6.0f },
                           Case { "ranks 2 and 6, the 6 moved 6 px up", { 2, 6 }, 1, -6.0f } })
    {
        // Clearing closes the previous case's copies, and viewOf then replaces the view, so each
        // case starts with a fresh network.
        copies.clear();
        for (auto rank : c.ranks)
            add ({}, rank);
        // Copies are added in the order of ranks, so the index of dragged picks the copy with that
        // rank.
        auto& moved = *copies[(size_t) c.dragged];
        viewOf (*copies.front());
        paint();

        const auto centre = rowOf (moved).bounds.getCentre();
        press (centre);
        drag (centre.translated (0.0f, c.dy));
        ASSERT_TRUE (list().dragging) << c.what;
        paint();
        release (centre.translated (0.0f, c.dy));
        EXPECT_EQ (slotOf (moved).requestedRank.load(), 0) << c.what;
        EXPECT_EQ (qlui::shownRank (*copies.front(), moved.getSlotIndex()), c.ranks[(size_t) c.dragged]) << c.what;
    }
}

TEST_F (NetworkList, LevelRisesAtOnceAndCutTextFallsAfterPlayingStops)
{
    auto& own = add ("Own", 1);
    auto& other = add ("Other", 4);
    viewOf (own);
    const auto slot = (size_t) other.getSlotIndex();

    publishPlaying (other, -6.0f, 6.0f);
    paint();
    // The level jumps to full in a single paint, but the cut eases in: 0.3 of 6 dB is 1.8.
    EXPECT_FLOAT_EQ (list().levelSmooth[slot], 1.0f);
    EXPECT_NEAR (list().cutSmooth[slot], 1.8f, 1e-5f);

    // Zeroing lastActiveMs makes the copy count as no longer playing on the next paint.
    slotOf (other).lastActiveMs.store (0.0);
    paint();
    EXPECT_NEAR (list().levelSmooth[slot], 0.85f, 1e-5f) << "falls 0.15 of the gap to an empty bar";
    // The cut falls 0.3 of the way toward zero, so 1.8 becomes 1.26, while the level falls 0.15,
    // so 1.0 becomes 0.85.
    EXPECT_NEAR (list().cutSmooth[slot], 1.8f * 0.7f, 1e-5f);
}

TEST_F (NetworkList, CutColumnSaysLeadsOnlyForACopyThatGivesWayToNobody)
{
    struct Case
    {
        const char* what;
        bool heardDry;
        int rank, targetCount;
        float cutDb;
        const char* text;
    };

    for (const auto& c : { Case { "heard dry", true, 1, 0, 5.0f, "off" },
                           Case { "rank 1, no chosen tracks", false, 1, 0, 5.0f, "leads" },
                           Case { "rank 1 making room for chosen tracks", false, 1, 2, 9.0f, "-9.0 dB" },
                           Case { "rank 1 with chosen tracks, nothing to cut", false, 1, 1, 0.0f, "0.0 dB" },
                           Case { "rank 3 cutting", false, 3, 0, 3.24f, "-3.2 dB" },
                           Case { "rank 3 at the threshold", false, 3, 0, 0.1f, "0.0 dB" } })
        EXPECT_EQ (NetworkRows::cutText (c.heardDry, c.rank, c.targetCount, c.cutDb), c.text) << c.what;
}

TEST_F (NetworkList, ARankOneCopyMakingRoomReadsItsCutNotLeads)
{
    auto& lead = add ("Lead", 1);
    auto& bass = add ("Bass", 3);
    auto& other = add ("Other", 1);
    viewOf (other);

    // Setting the "targets" property to the bass's uid makes the lead make room for the bass; the
    // lead's own timerCallback picks up the change.
    lead.apvts.state.setProperty ("targets", juce::String (bass.getUid()), nullptr);
    lead.timerCallback();
    publishPlaying (lead, -12.0f, 9.0f);
    publishPlaying (other, -12.0f, 0.0f);
    // Each paint closes 0.3 of the remaining gap, so after 40 paints the lead's cut is within 9 ×
    // 0.7^40 dB of 9, far below the tenth the text shows.
    for (int frame = 0; frame < 40; ++frame) // the cut text follows over frames
        paint();

    // The recorded texts are in view coordinates, so each row's bounds are shifted by the list's
    // position before filtering.
    const auto painting = testing_support::paintAndRecord (*view);
    auto textsOnRow = [&] (PriorityProcessor& p) {
        juce::StringArray texts;
        for (const auto* t : painting.within (rowOf (p).bounds + list().getPosition().toFloat()))
            texts.add (t->text);
        return texts;
    };

    EXPECT_TRUE (textsOnRow (lead).contains ("-9.0 dB")) << textsOnRow (lead).joinIntoString (" | ");
    EXPECT_FALSE (textsOnRow (lead).contains ("leads"));
    EXPECT_TRUE (textsOnRow (other).contains ("leads")) << textsOnRow (other).joinIntoString (" | ");
}

// The cut text is made again only when what it shows changes: each paint
// shows the cut of its own step, to a tenth, or what replaces it.
TEST_F (NetworkList, EachPaintShowsTheCutTextOfItsOwnStep)
{
    auto& own = add ("Own", 1);
    auto& other = add ("Other", 4);
    viewOf (own);

    struct Case { float cutDb; int rank; const char* text; };
    const Case cases[] {
        { 2.0f, 4, "-0.6 dB" },   // 0.3 of the way at each step
        { 2.0f, 4, "-1.0 dB" },   // 1.02
        { 1.1f, 4, "-1.0 dB" },   // 1.044: the same tenth
        { 1.2f, 4, "-1.1 dB" },   // 1.091
        { 1.2f, 1, "leads" },
        { 1.2f, 4, "-1.1 dB" },   // 1.146
        { 0.0f, 4, "-0.8 dB" },   // 0.803
        { 0.0f, 4, "-0.6 dB" },   // 0.562
    };
    for (const auto& c : cases)
    {
        // Smoothing goes on while "leads" is shown: 1.091 moves to 1.123 during that step, so the
        // next step reads 1.146 rather than continuing from 1.091.
        publishPlaying (other, -12.0f, c.cutDb);
        slotOf (other).rank.store (c.rank);
        const auto painting = testing_support::paintAndRecord (*view);
        juce::StringArray texts;
        for (const auto* t : painting.within (rowOf (other).bounds + list().getPosition().toFloat()))
            texts.add (t->text);
        EXPECT_TRUE (texts.contains (c.text)) << c.text << " in " << texts.joinIntoString (" | ");
    }
}

TEST_F (NetworkList, RowTipSaysWhomTheCopyGivesWayTo)
{
    auto& lead = add ("Lead", 1);
    auto& bass = add ("Bass", 3);
    auto& keys = add ("Keys", 5);
    auto& other = add ("Other", 1);
    viewOf (other);

    // The lead makes room for the bass: the engine has it cut, whatever its rank.
    lead.apvts.state.setProperty ("targets", juce::String (bass.getUid()), nullptr);
    lead.timerCallback();
    paint();

    // Row bounds are in the list's own coordinates, which is where tooltipAt looks.
    auto tipOf = [this] (PriorityProcessor& p) { return list().tooltipAt (rowOf (p).bounds.getCentre()); };
    EXPECT_EQ (tipOf (lead), "Gives way only to the 1 track chosen for it");
    EXPECT_EQ (tipOf (other), "Top priority: never gives way");
    // A copy at rank r gives way to ranks 1 through r−1: rank 3 gives "1-2" and rank 5 gives
    // "1-4".
    EXPECT_EQ (tipOf (bass), "Gives way to priority 1-2");
    EXPECT_EQ (tipOf (keys), "Gives way to priority 1-4");
}

TEST_F (NetworkList, BadgesAreLitWhilePlayingAndDimWhenIdle)
{
    auto& own = add ("Own", 2);
    auto& idle = add ("Idle", 3);
    viewOf (own);
    publishPlaying (own, -20.0f, 0.0f);
    auto image = paint();

    auto probe = [&] (PriorityProcessor& p) {
        // The image is of the whole view, so the badge box is shifted by the list's position; the
        // probe reads 3 px inside its left edge, at mid-height.
        const auto box = edtest::entryOf (list().badges, p).box.translated ((float) list().getX(), (float) list().getY());
        return image.getPixelAt ((int) box.getX() + 3, (int) box.getCentreY());
    };

    EXPECT_TRUE (uitest::colourNear (probe (own), qlui::rankColour (2), 8));
    const auto dim = probe (idle);
    // An idle badge must be well below the brightness of its own rank colour, here under 0.8 of
    // it.
    EXPECT_LT (dim.getBrightness(), qlui::rankColour (3).getBrightness() * 0.8f);
    (void) idle;
}

TEST_F (NetworkList, RankMenuResultGoesToTheSlotWhileTheListLives)
{
    auto& own = add ("Own");
    auto& other = add ("Other", 4);
    viewOf (own);

    // A result of 0 is how the menu reports a dismissal, so no request is sent.
    qlui::rankMenuResult (own, ql::copyAt (own.getNetwork(), other.getSlotIndex()), &list(), 0);
    EXPECT_EQ (slotOf (other).requestedRank.load(), 0) << "dismissed";

    qlui::rankMenuResult (own, ql::copyAt (own.getNetwork(), other.getSlotIndex()), &list(), 2);
    EXPECT_EQ (slotOf (other).requestedRank.load(), 2);

    // The weak reference is taken before the view is destroyed, so it becomes null together with
    // the list; the rank menu's late answer of 7 is then dropped.
    juce::WeakReference<juce::Component> gone (&list());
    view.reset();
    qlui::rankMenuResult (own, ql::copyAt (own.getNetwork(), other.getSlotIndex()), gone, 7);
    EXPECT_EQ (slotOf (other).requestedRank.load(), 2) << "the list closed before the menu answered";
}

TEST_F (NetworkList, ACopyClosingBetweenPaintsLeavesTheList)
{
    auto& own = add ("Own");
    add ("Gone");
    viewOf (own);
    paint();
    ASSERT_EQ (list().rows.size(), 2u);
    const auto staleSlot = list().rows.back().slot;

    // Popping the last copy closes "Gone" while the list still holds rows from the earlier paint.
    copies.pop_back();
    // The last paint's boxes may still name the closed slot; pressing them is harmless.
    press (list().rows.back().bounds.getCentre());
    release (list().rows.back().bounds.getCentre());
    // The next paint rebuilds the rows from the copies still open, so only own's row is left.
    paint();
    EXPECT_EQ (list().rows.size(), 1u);
    EXPECT_NE (list().rows.front().slot, staleSlot);
}
} // namespace
