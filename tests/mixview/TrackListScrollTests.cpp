#include "MixViewFixture.h"

#include <set>

namespace
{
// n copies ranked 1..8 in turn; the window belongs to the copy at `ownIndex`.
class ScrollingTrackList : public mixtest::MixViewTest
{
protected:
    MixView& openWith (int n, int ownIndex = 0)
    {
        view.reset();
        copies.clear();
        for (int i = 0; i < n; ++i)
            addCopy ("Copy " + juce::String (i + 1), 1 + i % 8);
        auto& v = openView (*copies[(size_t) ownIndex]);
        (void) paint();
        return v;
    }

    juce::Rectangle<float> viewArea() const { return list().viewArea(); }

    // The row's rectangle as drawn: clipped to the list's view.
    juce::Rectangle<float> drawnPart (const qlui::RowGeom& geom) const { return geom.bounds.getIntersection (viewArea()); }

    const qlui::RowGeom& geomOf (int slot) const
    {
        for (const auto& g : list().rowGeoms)
            if (g.slot == slot)
                return g;
        throw std::runtime_error ("no row for the slot");
    }

    bool fullyDrawn (int slot) const { return viewArea().contains (geomOf (slot).bounds); }

    // Wheel notches over the list until it stops moving (or the bound is hit).
    void wheelToEnd (float deltaY)
    {
        for (int i = 0; i < 200; ++i)
        {
            const auto before = list().scrollOffset();
            wheel (inList (viewArea().getCentre()), deltaY);
            (void) paint();
            if (list().scrollOffset() == before)
                return;
        }
    }

    static constexpr float kNotch = 50.0f / 256.0f;    // one notch of a mouse wheel
};
} // namespace

TEST_F (ScrollingTrackList, EveryCopyCanBeReachedWithTheWheelAndSwitchedOff)
{
    for (int n : { 12, 20, 64 })
    {
        openWith (n);
        EXPECT_EQ (list().overflows(), n > 13) << n;
        EXPECT_EQ (list().scrollBar().isVisible(), n > 13) << n;

        // A notch at a time: every row's OFF pill is pressed once while it is drawn.
        std::set<int> switchedOff;
        for (int step = 0; step < 200; ++step)
        {
            for (const auto& hit : list().hits)
                if (viewArea().contains (hit.off) && switchedOff.insert (hit.copy.slot).second)
                    click (inList (hit.off.getCentre()));

            const auto before = list().scrollOffset();
            wheel (inList (viewArea().getCentre()), -kNotch);
            (void) paint();
            if (list().scrollOffset() == before)
                break;
        }

        EXPECT_FLOAT_EQ (list().scrollOffset(), list().maxOffset()) << n;
        for (auto& c : copies)
            EXPECT_EQ (slotOf (*c).off.load(), 1) << n << " copies: " << c->nameOf (c->getSlotIndex());

        wheelToEnd (kNotch);
        EXPECT_EQ (list().scrollOffset(), 0.0f) << n;
    }
}

TEST_F (ScrollingTrackList, TheScrollBarsThumbCarriesTheListToItsEnd)
{
    for (int n : { 20, 64 })
    {
        openWith (n);
        auto& bar = list().scrollBar();
        const auto lastSlot = list().rowGeoms.back().slot;
        ASSERT_FALSE (fullyDrawn (lastSlot));

        // The thumb sits at the top of the bar: drag it past the bottom.
        const auto barInView = bar.getBounds().toFloat() + view->trackList.getPosition().toFloat();
        const juce::Point<float> thumb { barInView.getCentreX(), barInView.getY() + 6.0f };
        press (thumb);
        EXPECT_EQ (pressed, &bar);
        dragTo (thumb.translated (0.0f, barInView.getHeight()));
        release (thumb.translated (0.0f, barInView.getHeight()));
        bar.handleUpdateNowIfNeeded();
        (void) paint();

        EXPECT_FLOAT_EQ (list().scrollOffset(), list().maxOffset()) << n;
        EXPECT_TRUE (fullyDrawn (lastSlot)) << n;

        // A press on the groove above the thumb pages back up.
        press (thumb);
        release (thumb);
        bar.handleUpdateNowIfNeeded();
        EXPECT_NEAR (list().scrollOffset(), juce::jmax (0.0, list().maxOffset() - bar.getCurrentRangeSize()), 1.0) << n;
    }
}

TEST_F (ScrollingTrackList, NoPressLandsOnARowThatIsNotDrawn)
{
    for (int n : { 12, 20, 64 })
    {
        auto& v = openWith (n);
        auto& network = copies[0]->getNetwork();

        for (float offset : { 0.0f, 0.5f, 1.0f })
        {
            list().scrollTo (std::round (offset * list().maxOffset()) + 11.0f * offset);
            (void) paint();
            const auto shown = viewArea();
            const auto sColumn = list().hits.front().solo.getCentreX();

            // The drawn row a press at y may act on: the one under it, or the
            // first drawn row for a press in the top margin.
            const auto drawnRowAt = [&] (float y)
            {
                const auto at = juce::jmax (y, shown.getY());
                for (const auto& g : list().rowGeoms)
                    if (drawnPart (g).contains (shown.getX() + 1.0f, at))
                        return g.slot;
                return -1;
            };

            for (int y = 0; y < list().getHeight(); ++y)
            {
                const auto expected = drawnRowAt ((float) y);
                const auto where = juce::String (n) + " copies, offset " + juce::String (list().scrollOffset()) + ", y " + juce::String (y);

                click (inList ({ sColumn, (float) y }));
                const auto solo = network.soloSlot.exchange (-1);
                EXPECT_TRUE (solo == -1 || solo == expected) << where << ": soloed slot " << solo;

                const auto ticksBefore = [&]
                {
                    std::vector<int> t;
                    for (auto& c : copies)
                        t.push_back (v.ticked[c->getSlotIndex()] ? 1 : 0);
                    return t;
                }();
                click (inList ({ 20.0f, (float) y }));
                for (size_t i = 0; i < copies.size(); ++i)
                {
                    const auto s = copies[i]->getSlotIndex();
                    if ((v.ticked[s] ? 1 : 0) != ticksBefore[i])
                    {
                        EXPECT_EQ (s, expected) << where << ": ticked slot " << s;
                        v.ticked.set (s, ticksBefore[i] != 0);
                    }
                }
            }
        }
    }
}

TEST_F (ScrollingTrackList, TheWindowsOwnCopyIsInViewWhenThePageOpens)
{
    struct Case { int n, ownIndex; };
    for (auto c : { Case { 20, 7 }, Case { 20, 19 }, Case { 64, 63 }, Case { 64, 27 }, Case { 64, 0 } })
    {
        auto& v = openWith (c.n, c.ownIndex);
        const auto own = copies[(size_t) c.ownIndex]->getSlotIndex();
        EXPECT_TRUE (fullyDrawn (own)) << c.n << " copies, own copy " << c.ownIndex;

        // Scrolled away, the page closed and opened again: back in view.
        wheelToEnd (list().scrollOffset() > 0.0f ? kNotch : -kNotch);
        if (c.n > 13 && ! fullyDrawn (own))
        {
            v.setVisible (false);
            v.setVisible (true);
            (void) paint();
        }
        EXPECT_TRUE (fullyDrawn (own)) << c.n << " copies, own copy " << c.ownIndex << ", reopened";
    }
}

TEST_F (ScrollingTrackList, ADraggedRowScrollsTheListNearItsEdges)
{
    auto& v = openWith (64);
    auto& own = *copies[0];
    const auto edgeSteps = [&] (juce::Point<float> p)
    {
        // Drag events keep arriving while the pointer rests there.
        for (int i = 0; i < 400 && list().dragging; ++i)
        {
            dragTo (p);
            (void) uitest::paintComponent (list());
        }
    };

    // The top row (this copy, rank 1) dragged to the bottom edge and held there.
    press (rowPoint (0));
    dragTo (rowPoint (0).translated (0.0f, 10.0f));
    ASSERT_TRUE (list().dragging);
    const auto bottomEdge = inList ({ 120.0f, viewArea().getBottom() - 2.0f });
    edgeSteps (bottomEdge);
    EXPECT_FLOAT_EQ (list().scrollOffset(), list().maxOffset());
    release (bottomEdge);
    EXPECT_EQ (own.currentParams().rank, 8) << "dropped below the last row";
    EXPECT_FALSE (list().dragging);

    // A row near the bottom dragged to the top edge: back to the top, and rank 1.
    (void) paint();
    const auto& g = list().rowGeoms[list().rowGeoms.size() - 3];
    const auto lowSlot = g.slot;
    const auto start = inList (g.bounds.getCentre());
    press (start);
    dragTo (start.translated (0.0f, -10.0f));
    const auto topEdge = inList ({ 120.0f, viewArea().getY() + 1.0f });
    edgeSteps (topEdge);
    EXPECT_EQ (list().scrollOffset(), 0.0f);
    release (inList ({ 120.0f, viewArea().getY() - 4.0f }));
    EXPECT_EQ (qlui::shownRank (own, lowSlot), 1) << "dropped above the first row";

    // Released outside the list while scrolled: the rank of the row drawn at the edge, never one out of sight.
    list().scrollTo (list().maxOffset() * 0.5f + 7.0f);
    (void) paint();
    const auto& mid = *std::find_if (list().rowGeoms.begin(), list().rowGeoms.end(),
                                     [&] (const qlui::RowGeom& r) { return r.bounds.contains (viewArea().getCentre()); });
    press (inList (mid.bounds.getCentre()));
    dragTo (inList (mid.bounds.getCentre().translated (0.0f, 12.0f)));
    (void) paint();
    int atEdge = 0;
    for (const auto& geom : list().rowGeoms)
        if (geom.bounds.getY() < viewArea().getBottom() && geom.bounds.getBottom() >= viewArea().getBottom())
            atEdge = geom.rank;
    release (inList ({ 120.0f, (float) list().getHeight() + 80.0f }));
    ASSERT_NE (atEdge, 0);
    EXPECT_EQ (qlui::shownRank (own, mid.slot), atEdge);
    (void) v;
}

TEST_F (ScrollingTrackList, ARowsTooltipNamesItsCopyInFull)
{
    openWith (20, 15);    // the last row: rank 8, joined after the other rank-8 copy
    copies[15]->updateTrackProperties ([] { juce::AudioProcessor::TrackProperties t; t.name = "Backing Vocals Left"; return t; }());
    (void) paint();
    ASSERT_GT (list().scrollOffset(), 0.0f);

    const auto own = std::find_if (list().rowGeoms.begin(), list().rowGeoms.end(),
                                   [&] (const qlui::RowGeom& g) { return g.slot == copies[15]->getSlotIndex(); });
    EXPECT_EQ (list().tooltipAt (own->bounds.getCentre()), "Backing Vocals Left (this)");

    // Only rows as drawn: nothing below the view or for a row out of sight.
    EXPECT_EQ (list().tooltipAt ({ 120.0f, (float) list().getHeight() - 2.0f }), "");
    EXPECT_EQ (list().tooltipAt (list().rowGeoms.front().bounds.getCentre()), "");
}
