#include "tests/editor/NetworkListFixture.h"

#include <algorithm>
#include <functional>

// A gesture aims at the copy its row showed when the list was painted. When
// that copy closes and a new copy claims its slot before the gesture lands,
// the gesture does nothing to the newcomer.
namespace
{
class StaleRow : public edtest::NetworkList
{
protected:
    void SetUp() override
    {
        own = &add ("Own", 2);
        target = &add ("Target", 5);
        add ("Last", 7);
        slot = target->getSlotIndex();
        viewOf (*own);
        paint();
    }

    // The aimed-at copy closes; the next copy to open takes its slot.
    PriorityProcessor& replaceTarget()
    {
        copies.erase (std::find_if (copies.begin(), copies.end(), [this] (const auto& c) { return c.get() == target; }));
        target = &add ("Newcomer", 5);
        EXPECT_EQ (target->getSlotIndex(), slot) << "the newcomer should claim the closed copy's slot";
        return *target;
    }

    // What a gesture may have left on the copy in the slot.
    struct Marks
    {
        bool soloed;
        int off, rank;
        bool operator== (const Marks& o) const { return soloed == o.soloed && off == o.off && rank == o.rank; }
    };

    Marks marksOf (PriorityProcessor& p)
    {
        p.timerCallback(); // takes a pending rank request, as its next tick would
        return { own->getNetwork().soloSlot.load() == p.getSlotIndex(), slotOf (p).off.load(), p.currentParams().rank };
    }

    Marks untouched() const { return { false, 0, 5 }; }

    PriorityProcessor* own = nullptr;
    PriorityProcessor* target = nullptr;
    int slot = -1;
};

// A press on one of the target row's boxes, and what it does to a copy still open.
struct PressCase
{
    const char* what;
    std::function<juce::Point<float> (const NetworkRows&, int slot)> where;
    bool soloed;
    int off, rank;

    friend void PrintTo (const PressCase& c, std::ostream* os) { *os << c.what; }
};

class StaleRowPress : public StaleRow, public ::testing::WithParamInterface<PressCase>
{
};

TEST_P (StaleRowPress, ReachesThePaintedCopyAndLeavesANewcomerInItsSlotAlone)
{
    const auto& c = GetParam();

    press (c.where (list(), slot));
    EXPECT_EQ (marksOf (*target), (Marks { c.soloed, c.off, c.rank })) << c.what << ": the painted copy is reached";

    own->getNetwork().soloSlot.store (-1);
    slotOf (*target).off.store (0);
    setRank (*target, 5);
    paint();

    auto& newcomer = replaceTarget();
    press (c.where (list(), slot));
    EXPECT_EQ (slotOf (newcomer).requestedRank.load(), 0) << c.what;
    EXPECT_EQ (marksOf (newcomer), untouched()) << c.what;
}

INSTANTIATE_TEST_SUITE_P (
    Boxes, StaleRowPress,
    ::testing::Values (
        PressCase { "S pill", [] (const NetworkRows& r, int s) { return edtest::entryOf (r.hits, s).solo.getCentre(); }, true, 0, 5 },
        PressCase { "OFF pill", [] (const NetworkRows& r, int s) { return edtest::entryOf (r.hits, s).off.getCentre(); }, false, 1, 5 },
        PressCase { "up arrow", [] (const NetworkRows& r, int s) { return edtest::entryOf (r.arrows, s).up.getCentre(); }, false, 0, 4 },
        PressCase { "down arrow", [] (const NetworkRows& r, int s) { return edtest::entryOf (r.arrows, s).down.getCentre(); }, false, 0, 6 }));

TEST_F (StaleRow, ARankMenuResultForAClosedCopyDoesNothing)
{
    // What a press on the badge hands to the rank menu.
    const auto aimed = edtest::entryOf (list().badges, slot).copy();

    auto& newcomer = replaceTarget();
    qlui::rankMenuResult (*own, aimed, &list(), 1);
    EXPECT_EQ (marksOf (newcomer), untouched());

    qlui::rankMenuResult (*own, edtest::entryOf (list().badges, slot).copy(), &list(), 1);
    EXPECT_EQ (marksOf (newcomer), untouched()) << "the old paint's badge still names the closed copy";

    paint();
    qlui::rankMenuResult (*own, edtest::entryOf (list().badges, slot).copy(), &list(), 1);
    EXPECT_EQ (marksOf (newcomer).rank, 1) << "once painted, the newcomer's own badge reaches it";
}

TEST_F (StaleRow, ADragEndsWhenItsCopyClosesAndItsDropRequestsNothing)
{
    const auto start = edtest::entryOf (list().rows, slot).bounds.getCentre();
    const juce::Point<float> top { start.x, 1.0f };

    // Still open: dropped above the top row, it takes rank 1.
    press (start);
    drag (top);
    ASSERT_TRUE (list().dragging);
    release (top);
    EXPECT_EQ (marksOf (*target).rank, 1);

    setRank (*target, 5);
    paint();
    press (edtest::entryOf (list().rows, slot).bounds.getCentre());
    drag (top);
    ASSERT_TRUE (list().dragging);

    auto& newcomer = replaceTarget();
    drag (top.translated (0.0f, 1.0f));
    EXPECT_FALSE (list().dragging) << "the drag ends with its copy";
    release (top);
    EXPECT_EQ (slotOf (newcomer).requestedRank.load(), 0);
    EXPECT_EQ (marksOf (newcomer), untouched());
}

TEST_F (StaleRow, ADropAfterTheCopyClosedRequestsNothing)
{
    press (edtest::entryOf (list().rows, slot).bounds.getCentre());
    drag ({ 100.0f, 1.0f });
    ASSERT_TRUE (list().dragging);

    // Closed and replaced between the last move and the release.
    auto& newcomer = replaceTarget();
    release ({ 100.0f, 1.0f });
    EXPECT_EQ (slotOf (newcomer).requestedRank.load(), 0);
    EXPECT_EQ (marksOf (newcomer), untouched());
}
} // namespace
