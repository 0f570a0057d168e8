/*
 * Checks the view's frame at the editor's 1200 x 568 size. It covers panel and control bounds and
 * the plot geometry, sizes down to zero, the ten track colours, parameter snapping, the starting
 * state, the shared compare-all flag, the auto-arrange popup outliving its window, falling back
 * when the edited copy closes, and a copy that got no slot. Each test adds its own copies and
 * opens the view in the first one. State shared between copies, such as `allDry` or a slot's
 * requested rank, is read from the network directly.
 */
#include "MixViewFixture.h"

#include "views/AutoArrange.h"

using mixtest::MixViewTest;

namespace
{
void clickButton (juce::Button& b)
{
    // The button's click is only posted, so pending messages are run before the test reads its
    // effect.
    b.triggerClick();
    ASSERT_TRUE (testing_support::dispatchPending());
}
} // namespace

TEST_F (MixViewTest, LaysOutTheEditorsBody)
{
    auto& a = addCopy ("Kick");
    auto& v = openView (a);

    // Widths 250 + 12 + 626 + 12 + 300 make up the full 1200 px, with 12 px gaps between the three
    // panels.
    EXPECT_EQ (v.leftPanel, juce::Rectangle<int> (0, 0, 250, 568));
    EXPECT_EQ (v.graphPanel, juce::Rectangle<int> (262, 0, 626, 568));
    EXPECT_EQ (v.rightPanel, juce::Rectangle<int> (900, 0, 300, 568));
    EXPECT_EQ (v.trackList, juce::Rectangle<int> (14, 44, 222, 434));
    EXPECT_EQ (v.autoArrangeButton.getBounds(), juce::Rectangle<int> (14, 486, 222, 30));
    EXPECT_EQ (v.compareAllButton.getBounds(), juce::Rectangle<int> (14, 522, 222, 34));
    EXPECT_EQ (v.bandTabs, juce::Rectangle<int> (276, 436, 598, 26));
    EXPECT_EQ (v.freqKnob.getBounds(), juce::Rectangle<int> (276, 468, 100, 88));
    EXPECT_EQ (v.gainKnob.getBounds(), juce::Rectangle<int> (376, 468, 100, 88));
    EXPECT_EQ (v.qKnob.getBounds(), juce::Rectangle<int> (476, 468, 100, 88));
    EXPECT_EQ (v.cutOnButton.getBounds(), juce::Rectangle<int> (592, 474, 140, 34));
    EXPECT_EQ (v.slopeButton.getBounds(), juce::Rectangle<int> (592, 516, 140, 34));
    EXPECT_EQ (v.eqInButton.getBounds(), juce::Rectangle<int> (744, 495, 130, 34));
    EXPECT_EQ (v.suggestButton.getBounds(), juce::Rectangle<int> (914, 44, 272, 34));
    EXPECT_EQ (v.applyButton.getBounds(), juce::Rectangle<int> (914, 522, 132, 34));
    EXPECT_EQ (v.undoButton.getBounds(), juce::Rectangle<int> (1054, 522, 132, 34));
    EXPECT_EQ (v.movesList, juce::Rectangle<int> (914, 88, 272, 424));

    const auto geo = v.plotGeometry();
    // The plot is 384 px tall, and the curve keeps 18 px clear at top and bottom: 384 - 36 = 348.
    // Its centre is 44 + 384 / 2 = 236. Frequency runs from 20 Hz at the left edge to 20 kHz at
    // the right.
    EXPECT_EQ (geo.area(), juce::Rectangle<float> (276.0f, 44.0f, 598.0f, 384.0f));
    EXPECT_FLOAT_EQ (geo.curveHeight, 348.0f);
    EXPECT_FLOAT_EQ (geo.centre, 236.0f);
    EXPECT_FLOAT_EQ (geo.x (20.0), 276.0f);
    EXPECT_NEAR (geo.x (20000.0), 874.0f, 1.0e-3f);
}

TEST_F (MixViewTest, SmallSizesNeverGiveNegativeAreas)
{
    auto& a = addCopy ("Kick");
    auto& v = openView (a);

    // Covers zero size, sizes smaller than the fixed panels, a width equal to the left panel plus
    // its gap, and a very low height. Each must lay out and paint without negative rectangles.
    for (auto [w, h] : { std::pair { 0, 0 }, { 100, 40 }, { 300, 150 }, { 262, 700 }, { 600, 60 } })
    {
        v.setSize (w, h);
        for (auto r : { v.leftPanel, v.graphPanel, v.rightPanel, v.bandTabs, v.trackList, v.movesList })
            EXPECT_TRUE (r.getWidth() >= 0 && r.getHeight() >= 0) << w << " x " << h << ": " << r.toString();
        for (auto* c : v.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << w << " x " << h;

        const auto geo = v.plotGeometry();
        EXPECT_GE (geo.width, 0.0f);
        EXPECT_GE (geo.curveHeight, 0.0f);
        (void) paint();
    }
}

TEST (TrackColour, TenColoursByJoinNumber)
{
    struct Case { int joinNumber; juce::uint32 argb; };
    // The colours repeat every ten join numbers: 11 gives the colour of 1, and 0 that of 10.
    for (auto c : { Case { 1, 0xffffc857 }, Case { 2, 0xff6fd3f5 }, Case { 5, 0xffc79bf2 }, Case { 10, 0xff9aa7ff },
                    Case { 11, 0xffffc857 }, Case { 0, 0xff9aa7ff } })
        EXPECT_EQ (qlui::trackColour (c.joinNumber), juce::Colour (c.argb)) << c.joinNumber;
}

TEST_F (MixViewTest, ClampParamSnapsAndClampsLikeTheParameter)
{
    auto& a = addCopy ("Kick");
    auto& v = openView (a);

    struct Case { int param; float value, expected; };
    // Indices outside the parameter list, here 20 and -1, come back unchanged.
    for (auto c : { Case { 10, 3.64f, 3.6f },       // b2_gain, 0.1 dB steps
                    Case { 10, 30.0f, 18.0f },      // clamped to the range
                    Case { 9, 5.0f, 30.0f },        // b2_freq starts at 30 Hz
                    Case { 9, 1234.56f, 1234.6f },  // 0.1 Hz steps from the start
                    Case { 8, 1.0833f, 1.08f },     // b1_q, 0.01 steps
                    Case { 1, 0.7f, 1.0f },         // lc_on
                    Case { 3, 0.4f, 0.0f },         // lc_slope
                    Case { 20, 7.7f, 7.7f },        // no such parameter
                    Case { -1, -3.0f, -3.0f } })
        EXPECT_NEAR (v.clampParam (c.param, c.value), c.expected, 1.0e-3f) << c.param << " " << c.value;
}

TEST_F (MixViewTest, StartsOnBell2OfItsOwnTickedCopy)
{
    auto& a = addCopy ("Kick");
    auto& v = openView (a);

    // A new view edits its own copy, which is ticked, on band 3 (bell 2 at 1 kHz). That band is
    // not a cut, so the cut button is hidden.
    EXPECT_EQ (v.editSlot, a.getSlotIndex());
    EXPECT_TRUE (v.ticked[a.getSlotIndex()]);
    EXPECT_EQ (v.band, 3);
    EXPECT_FALSE (v.cutOnButton.isVisible());
    EXPECT_NEAR (v.freqKnob.slider.getValue(), 1000.0, 1.0e-3);
    EXPECT_EQ (v.compareAllButton.getButtonText(), "COMPARE ALL");
    EXPECT_TRUE (v.moves.empty());
    EXPECT_TRUE (v.status.isEmpty());
}

TEST_F (MixViewTest, CompareAllWritesTheFlagAndMirrorsItWithinOneTick)
{
    auto& a = addCopy ("Kick");
    auto& v = openView (a);
    auto& allDry = a.getNetwork().allDry;

    clickButton (v.compareAllButton);
    EXPECT_EQ (allDry.load(), 1);
    // The flag is written at once, but the button's text follows it only on the next tick.
    v.tick();
    EXPECT_EQ (v.compareAllButton.getButtonText(), "ALL DRY");

    // Another copy's window switches it back.
    allDry.exchange (0);
    v.tick();
    EXPECT_FALSE (v.compareAllButton.getToggleState());
    EXPECT_EQ (v.compareAllButton.getButtonText(), "COMPARE ALL");
}

TEST_F (MixViewTest, AutoArrangeDoesNotLatchAndItsChoiceLivesNoLongerThanTheView)
{
    auto& a = addCopy ("Kick");
    auto& vocal = addCopy ("Lead Vocal");
    auto& v = openView (a);
    // The auto-arrange button does not latch when clicked.
    EXPECT_FALSE (v.autoArrangeButton.getClickingTogglesState());

    // The proposals are taken before the window closes. Once the view is reset, the weak reference
    // is null and the popup's late choice changes no rank.
    const auto proposals = qlui::arrangeProposals (a);
    juce::WeakReference<juce::Component> target (&v.autoArrangeButton);
    view.reset();
    qlui::arrangeMenuResult (a, proposals, target, 1);
    EXPECT_EQ (slotOf (vocal).requestedRank.load(), 0) << "the popup's choice arrives after the window closed";

    openView (a);
    qlui::arrangeMenuResult (a, proposals, &view->autoArrangeButton, 1);
    EXPECT_EQ (slotOf (vocal).requestedRank.load(), 1);
}

TEST_F (MixViewTest, LampColours)
{
    auto& a = addCopy ("Kick");
    auto& v = openView (a);
    EXPECT_EQ (v.autoArrangeButton.findColour (juce::ToggleButton::tickColourId), MixView::kGold);
    EXPECT_EQ (v.compareAllButton.findColour (juce::ToggleButton::tickColourId), ui::colours::dryAccent);
}

TEST_F (MixViewTest, TheEditedCopyClosingFallsBackToThisCopy)
{
    auto& a = addCopy ("Kick");
    addCopy ("Bass");
    auto& v = openView (a);
    (void) paint();

    press (rowPoint (1));
    release (rowPoint (1));
    const auto bassSlot = copies[1]->getSlotIndex();
    ASSERT_EQ (v.editSlot, bassSlot);
    // Band 5 is selected while B is edited. After B closes, the tick moves editing back to A's own
    // slot and keeps the selected band.
    v.selectBand (5);
    v.syncKnobs();

    copies[1].reset();
    (void) paint();    // still paints the slot it edits until the tick
    v.tick();
    EXPECT_EQ (v.editSlot, a.getSlotIndex());
    EXPECT_EQ (v.band, 5);
    EXPECT_EQ (v.rows().size(), 1u);
    (void) paint();
}

TEST_F (MixViewTest, ACopyWithoutASlotStillListsTheOthersAndEditsNothing)
{
    auto& kick = addCopy ("Kick");
    auto& network = kick.getNetwork();

    std::vector<int> fillers;
    // Claims every free slot so the next copy gets none. The fillers are released only after that
    // copy and its view have gone out of scope.
    for (int s = ql::claimSlot (network); s >= 0; s = ql::claimSlot (network))
        fillers.push_back (s);

    {
        PriorityProcessor loner;
        ASSERT_EQ (loner.getSlotIndex(), -1);
        MixView v (loner);
        v.setSize (1200, 568);
        v.tick();
        EXPECT_EQ (v.editSlot, -1);
        // The view still lists every slot of the network, yet `editSlot` is -1, so knob, drag and
        // double click all leave the copy's EQ unchanged.
        EXPECT_EQ (v.rows().size(), (size_t) ql::kNumSlots);

        const auto before = loner.currentParams().eq;
        v.gainKnob.slider.setValue (6.0, juce::sendNotificationSync);
        const auto geo = v.plotGeometry();
        const juce::Point<float> bell { geo.x (1000.0), geo.centre };
        v.mouseDown (uitest::mouseAt (v, bell));
        v.mouseDrag (uitest::mouseAt (v, bell.translated (0.0f, -40.0f)));
        v.mouseDoubleClick (uitest::mouseAt (v, bell, 2));
        EXPECT_EQ (loner.currentParams().eq, before);
        EXPECT_EQ (v.nodeAt (bell), -1);
        (void) uitest::paintComponent (v);
    }

    for (auto s : fillers)
        ql::releaseSlot (network, s);
}
