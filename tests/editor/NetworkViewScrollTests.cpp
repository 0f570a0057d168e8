#include "tests/editor/NetworkListFixture.h"

#include <set>

// With more copies than rows fit, the list scrolls: every copy can be reached
// through the list's own handlers, and only drawn rows take presses.
namespace
{
class ScrollingList : public edtest::NetworkList, public ::testing::WithParamInterface<int>
{
protected:
    // Copies of ranks 1..8 in turn; the window's own copy opens last, at
    // rank 8, so it sorts to the very bottom.
    PriorityProcessor& openCopies (int count)
    {
        for (int i = 0; i < count - 1; ++i)
            add ("Track " + juce::String (i + 1), 1 + i % 8);
        return add ("Own", 8);
    }

    bool fullyShown (juce::Rectangle<float> r) const
    {
        return r.getY() >= 0.0f && r.getBottom() <= (float) list().getHeight();
    }

    // Wheels until the offset stops moving (generous bound on the steps).
    void wheelToEnd (float deltaY)
    {
        for (int step = 0; step < 1000; ++step)
        {
            const auto before = list().scrollOffset();
            wheel (deltaY);
            paint();
            if (list().scrollOffset() == before)
                return;
        }
        FAIL() << "the wheel never reached the end";
    }
};

TEST_P (ScrollingList, OpensWithItsOwnCopyInView)
{
    auto& own = openCopies (GetParam());
    viewOf (own);
    paint();

    EXPECT_TRUE (fullyShown (rowOf (own).bounds));
    EXPECT_TRUE (list().scrollBar.isVisible());
}

TEST_P (ScrollingList, WheelReachesEveryCopyAndEachPressLandsOnItsRow)
{
    auto& own = openCopies (GetParam());
    viewOf (own);
    paint();
    wheelToEnd (0.2f);
    EXPECT_EQ (list().scrollOffset(), 0.0);

    // Over the header, the wheel scrolls the rows as well.
    view->mouseWheelMove (uitest::mouseAt (*view, { 100.0f, 12.0f }), { 0.0f, -0.2f, false, false, false });
    EXPECT_GT (list().scrollOffset(), 0.0);
    wheelToEnd (0.2f);

    // Switch every copy off through its OFF pill, a notch of the wheel at a time.
    std::set<int> pressed;
    for (int step = 0; step < 1000 && (int) pressed.size() < GetParam(); ++step)
    {
        for (const auto& row : list().rows)
        {
            if (pressed.count (row.slot) != 0 || ! fullyShown (row.bounds))
                continue;
            press (edtest::entryOf (list().hits, row.slot).off.getCentre());
            pressed.insert (row.slot);
        }
        wheel (-0.2f);
        paint();
    }

    ASSERT_EQ ((int) pressed.size(), GetParam());
    for (const auto& c : copies)
        EXPECT_EQ (slotOf (*c).off.load(), 1) << c->nameOf (c->getSlotIndex());
}

TEST_P (ScrollingList, ARowDraggedToAnEdgeScrollsTheListAndDropsThere)
{
    auto& own = openCopies (GetParam());
    auto& first = *copies.front();
    viewOf (own);
    paint();

    // The window's own copy, at the bottom, dragged to the top edge and held
    // there while the desktop repeats the drag.
    const auto bottom = rowOf (own).bounds.getCentre();
    const juce::Point<float> topEdge { bottom.x, 1.0f };
    press (bottom);
    for (int repeat = 0; repeat < 1000 && list().scrollOffset() > 0.0; ++repeat)
    {
        drag (topEdge);
        paint();
    }
    EXPECT_EQ (list().scrollOffset(), 0.0);
    release (topEdge);
    EXPECT_EQ (own.currentParams().rank, 1);

    // The top row dragged down past the last row.
    paint();
    const auto top = rowOf (first).bounds.getCentre();
    const juce::Point<float> bottomEdge { top.x, (float) list().getHeight() - 1.0f };
    press (top);
    for (int repeat = 0; repeat < 1000; ++repeat)
    {
        const auto before = list().scrollOffset();
        drag (bottomEdge);
        paint();
        if (repeat > 0 && list().scrollOffset() == before)
            break;
    }
    release (bottomEdge);
    EXPECT_EQ (qlui::shownRank (own, first.getSlotIndex()), 8);
}

TEST_P (ScrollingList, TheScrollBarsThumbScrollsToTheLastRow)
{
    auto& own = openCopies (GetParam());
    viewOf (own);
    paint();
    wheelToEnd (0.2f);

    auto& bar = list().scrollBar;
    bar.mouseDown (uitest::mouseAt (bar, { 4.0f, 2.0f }));
    bar.mouseDrag (uitest::mouseAt (bar, { 4.0f, (float) bar.getHeight() + 50.0f }));
    bar.mouseUp (uitest::mouseAt (bar, { 4.0f, (float) bar.getHeight() + 50.0f }));

    // The bar tells the list asynchronously.
    ASSERT_TRUE (testing_support::dispatchUntil ([this] { return list().scrollOffset() > 0.0; }));
    paint();
    EXPECT_TRUE (fullyShown (list().rows.back().bounds));
    EXPECT_EQ (list().rows.back().slot, own.getSlotIndex());
}

TEST_P (ScrollingList, OnlyDrawnRowsTakePresses)
{
    auto& own = openCopies (GetParam());
    viewOf (own);
    paint();
    wheelToEnd (0.2f);

    // Half a row under the top edge: the top row shows only its lower part.
    list().scrollTo (16.0);
    paint();
    ASSERT_LT (list().rows.front().bounds.getY(), 0.0f);
    for (const auto& row : list().rows)
        EXPECT_TRUE (row.bounds.getBottom() > 0.0f && row.bounds.getY() < (float) list().getHeight())
            << "a row listed for presses is drawn";

    const auto& cut = list().hits.front();
    press ({ cut.off.getCentreX(), -2.0f });
    const auto& below = list().hits.back();
    press ({ below.off.getCentreX(), (float) list().getHeight() + 4.0f });

    for (const auto& c : copies)
        EXPECT_EQ (slotOf (*c).off.load(), 0) << c->nameOf (c->getSlotIndex());
}

INSTANTIATE_TEST_SUITE_P (Copies, ScrollingList, ::testing::Values (12, 20, 64),
                          [] (const auto& param) { return std::to_string (param.param) + "Copies"; });

using NetworkList = edtest::NetworkList;

TEST_F (NetworkList, SevenCopiesFitWithoutAScrollBar)
{
    for (int i = 0; i < 7; ++i)
        add ({}, 1 + i);
    viewOf (*copies.front());
    paint();
    EXPECT_EQ (list().rows.size(), 7u);
    EXPECT_FALSE (list().scrollBar.isVisible());
    EXPECT_EQ (list().rows.front().bounds.getWidth(), (float) list().getWidth()) << "the rows keep their full width";
}
} // namespace
