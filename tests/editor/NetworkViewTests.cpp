#include "editor/NetworkView.h"
#include "tests/editor/CopiesFixture.h"
#include "tests/ui/UiTestSupport.h"

namespace
{
class NetworkList : public edtest::Copies
{
protected:
    NetworkView& viewOf (PriorityProcessor& p, int height = 234)
    {
        view = std::make_unique<NetworkView> (p);
        view->setBounds (0, 0, 362, height);
        return *view;
    }

    juce::Image paint() { return uitest::paintComponent (*view); }

    std::vector<int> listedSlots() const
    {
        std::vector<int> slots;
        for (const auto& r : view->rows)
            slots.push_back (r.slot);
        return slots;
    }

    // The entry of a copy in one of the list's hit vectors.
    template <typename Entry>
    static Entry entryOf (const std::vector<Entry>& entries, PriorityProcessor& p)
    {
        for (const auto& e : entries)
            if (e.slot == p.getSlotIndex())
                return e;
        throw std::runtime_error ("not listed");
    }

    qlui::RowGeom rowOf (PriorityProcessor& p) const { return entryOf (view->rows, p); }

    void press (juce::Point<float> p) { view->mouseDown (uitest::mouseAt (*view, p)); }
    void drag (juce::Point<float> p) { view->mouseDrag (uitest::mouseAt (*view, p)); }
    void release (juce::Point<float> p) { view->mouseUp (uitest::mouseAt (*view, p)); }

    void TearDown() override { view.reset(); }

    std::unique_ptr<NetworkView> view;
};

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
    slotOf (c).rank.store (7);
    testing_support::setParameter (own, "rank", 7.0f);
    paint();
    EXPECT_EQ (listedSlots(), (std::vector<int> { c.getSlotIndex(), a.getSlotIndex(), b.getSlotIndex(), own.getSlotIndex() }));
    EXPECT_EQ (rowOf (own).rank, 8);
}

TEST_F (NetworkList, CountsTheRowsThatDoNotFit)
{
    // Room for five rows: 10 + 14 + 6 + 5 x 24 + 10.
    for (auto [copiesOpen, drawn] : { std::pair { 9, 4u }, std::pair { 5, 5u }, std::pair { 6, 4u } })
    {
        copies.clear();
        for (int i = 0; i < copiesOpen; ++i)
            add ({}, 1 + i % 8);
        viewOf (*copies.front(), 160);
        paint();
        EXPECT_EQ (view->rows.size(), drawn) << copiesOpen << " copies";
        EXPECT_EQ (view->arrows.size(), drawn);
        EXPECT_EQ (view->hits.size(), drawn);
        EXPECT_EQ (view->badges.size(), drawn);
    }
}

TEST_F (NetworkList, ArrowsRequestTheNextRankAndStopAtTheEnds)
{
    auto& own = add ("Own", 1);
    auto& mid = add ("Mid", 4);
    auto& last = add ("Last", 8);
    viewOf (own);
    paint();

    auto arrowOf = [this] (PriorityProcessor& p) { return entryOf (view->arrows, p); };

    press (arrowOf (mid).up.getCentre());
    EXPECT_EQ (qlui::shownRank (own, mid.getSlotIndex()), 3);
    paint();
    press (arrowOf (mid).down.getCentre());
    EXPECT_EQ (qlui::shownRank (own, mid.getSlotIndex()), 4);

    paint();
    press (arrowOf (own).up.getCentre());
    press (arrowOf (last).down.getCentre());
    EXPECT_EQ (own.currentParams().rank, 1);
    EXPECT_EQ (slotOf (last).requestedRank.load(), 0) << "no request at rank 8";
    EXPECT_EQ (view->dragSlot, -1) << "the press was taken by the arrow";

    // Where the grown up and down boxes overlap, up wins.
    paint();
    const auto a = arrowOf (mid);
    press ({ a.up.getCentreX(), a.up.getBottom() });
    EXPECT_EQ (qlui::shownRank (own, mid.getSlotIndex()), 3);
}

TEST_F (NetworkList, PillsToggleSoloAndOff)
{
    auto& own = add ("Own");
    auto& other = add ("Other");
    viewOf (own);
    auto& net = own.getNetwork();
    paint();

    auto hitOf = [this] (PriorityProcessor& p) { return entryOf (view->hits, p); };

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
    press (start);
    drag (start.translated (0.0f, -4.0f));
    EXPECT_FALSE (view->dragging);
    release (start.translated (0.0f, -4.0f));
    EXPECT_EQ (slotOf (c).requestedRank.load(), 0);

    // 5 px starts the drag; dropped on the border between ranks 2 and 5 it takes 3.
    press (start);
    drag (start.translated (0.0f, -5.0f));
    EXPECT_TRUE (view->dragging);
    const auto border = rowOf (own).bounds.getBottom();
    drag ({ start.x, border });
    paint();
    release ({ start.x, border });
    EXPECT_EQ (qlui::shownRank (own, c.getSlotIndex()), 3);
    EXPECT_FALSE (view->dragging);
    EXPECT_EQ (view->dragSlot, -1);

    // A drop that gives the row its own rank sends nothing.
    slotOf (c).requestedRank.store (0);
    slotOf (c).rank.store (6);
    paint();
    const auto middle = rowOf (c).bounds.getCentre().translated (40.0f, 0.0f);
    press (middle);
    drag (middle.translated (0.0f, 6.0f));
    release (middle.translated (0.0f, 1.0f));
    EXPECT_EQ (slotOf (c).requestedRank.load(), 0);
    (void) b;
}

TEST_F (NetworkList, LevelRisesAtOnceAndCutTextFallsAfterPlayingStops)
{
    auto& own = add ("Own", 1);
    auto& other = add ("Other", 4);
    viewOf (own);
    const auto slot = (size_t) other.getSlotIndex();

    publishPlaying (other, -6.0f, 6.0f);
    paint();
    EXPECT_FLOAT_EQ (view->levelSmooth[slot], 1.0f);
    EXPECT_NEAR (view->cutSmooth[slot], 1.8f, 1e-5f);

    slotOf (other).lastActiveMs.store (0.0);
    paint();
    EXPECT_NEAR (view->levelSmooth[slot], 0.85f, 1e-5f) << "falls 0.15 of the gap to an empty bar";
    EXPECT_NEAR (view->cutSmooth[slot], 1.8f * 0.7f, 1e-5f);
}

TEST_F (NetworkList, CutColumnTexts)
{
    EXPECT_EQ (NetworkView::cutText (true, 1, 5.0f), "off");
    EXPECT_EQ (NetworkView::cutText (false, 1, 5.0f), "leads");
    EXPECT_EQ (NetworkView::cutText (false, 3, 3.24f), "-3.2 dB");
    EXPECT_EQ (NetworkView::cutText (false, 3, 0.1f), "0.0 dB");
}

TEST_F (NetworkList, BadgesAreLitWhilePlayingAndDimWhenIdle)
{
    auto& own = add ("Own", 2);
    auto& idle = add ("Idle", 3);
    viewOf (own);
    publishPlaying (own, -20.0f, 0.0f);
    auto image = paint();

    auto probe = [&] (PriorityProcessor& p) {
        for (const auto& [slot, box] : view->badges)
            if (slot == p.getSlotIndex())
                return image.getPixelAt ((int) box.getX() + 3, (int) box.getCentreY());
        return juce::Colour();
    };

    EXPECT_TRUE (uitest::colourNear (probe (own), qlui::rankColour (2), 8));
    const auto dim = probe (idle);
    EXPECT_LT (dim.getBrightness(), qlui::rankColour (3).getBrightness() * 0.8f);
    (void) idle;
}

TEST_F (NetworkList, RankMenuResultGoesToTheSlotWhileTheListLives)
{
    auto& own = add ("Own");
    auto& other = add ("Other", 4);
    viewOf (own);

    qlui::rankMenuResult (own, ql::copyAt (own.getNetwork(), other.getSlotIndex()), view.get(), 0);
    EXPECT_EQ (slotOf (other).requestedRank.load(), 0) << "dismissed";

    qlui::rankMenuResult (own, ql::copyAt (own.getNetwork(), other.getSlotIndex()), view.get(), 2);
    EXPECT_EQ (slotOf (other).requestedRank.load(), 2);

    juce::WeakReference<juce::Component> gone (view.get());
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
    ASSERT_EQ (view->rows.size(), 2u);
    const auto staleSlot = view->rows.back().slot;

    copies.pop_back();
    // The last paint's boxes may still name the closed slot; pressing them is harmless.
    press (view->rows.back().bounds.getCentre());
    release (view->rows.back().bounds.getCentre());
    paint();
    EXPECT_EQ (view->rows.size(), 1u);
    EXPECT_NE (view->rows.front().slot, staleSlot);
}
} // namespace
