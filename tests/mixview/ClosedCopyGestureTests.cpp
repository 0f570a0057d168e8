/*
 * Copy A's window edits copy B, and B closes in the middle of a node drag or a knob drag. The
 * gesture must end and later moves must write nothing to A or to a copy that reuses B's slot. The
 * window then edits A again. The gesture tests run once for each of the four combinations of two
 * conditions: whether a newcomer takes the slot, and whether the view's tick runs before the next
 * move. SlotChangedHands checks a range of actions aimed at the edited copy after its slot is
 * reused without a tick in between.
 */
#include "MixViewFixture.h"

namespace
{
// Names the gesture tests after these flags, e.g. SlotTakenTimerBetween.
struct Closing
{
    bool newCopyTakesTheSlot;    // a copy opened after B takes B's slot
    bool tickBetween;            // the view's timer runs before the next move
};

// Copy A's window edits copy B, and B closes in the middle of a gesture.
class ClosedCopyGesture : public mixtest::EditingAnotherCopy,
                          public ::testing::WithParamInterface<Closing>
{
protected:
    // B's slot and A's EQ are captured before any gesture, for expectNothingWritten to compare
    // against.
    ClosedCopyGesture() : bSlot (b.getSlotIndex()), aBefore (a.currentParams().eq) {}

    void closeB()
    {
        // copies[1] holds B; resetting it closes B mid-gesture.
        copies[1].reset();
        if (GetParam().newCopyTakesTheSlot)
        {
            // The newcomer must reuse B's freed slot, or the test would not reach the case where
            // the view's stale slot index points at another copy.
            newcomer = &addCopy ("Vox");
            ASSERT_EQ (newcomer->getSlotIndex(), bSlot);
            newcomerBefore = newcomer->currentParams().eq;
        }
        // When the flag is false, nothing runs between the close and the next move, so the move
        // itself has to find that B is gone.
        if (GetParam().tickBetween)
            view->tick();
    }

    // Neither this window's own copy nor the one that took B's slot was touched.
    void expectNothingWritten()
    {
        EXPECT_EQ (a.currentParams().eq, aBefore);
        if (newcomer == nullptr)
            return;

        // Any raised flag would mean a request was aimed at the newcomer. Its timerCallback then
        // applies whatever is pending, and its EQ must still be unchanged.
        for (auto& flag : slotOf (*newcomer).eqRequestFlags)
            EXPECT_EQ (flag.load(), 0);
        newcomer->timerCallback();
        EXPECT_EQ (newcomer->currentParams().eq, newcomerBefore);
    }

    static juce::MouseEvent at (qlui::FreeKnob& knob, float dy)
    {
        return uitest::mouseAt (knob.slider, knob.slider.getLocalBounds().getCentre().toFloat().translated (0.0f, dy));
    }

    const int bSlot;
    const MixView::EqArray aBefore;
    // Null when the slot was left free; then only A is checked.
    PriorityProcessor* newcomer = nullptr;
    MixView::EqArray newcomerBefore {};
};
} // namespace

TEST_P (ClosedCopyGesture, ANodeDragEndsWhenItsCopyCloses)
{
    // Band 3's node is found from B's EQ as A sees it. Dragging it 40 px up raises the gain at
    // index 10 above 3 dB.
    const auto from = view->nodePos (a.eqOf (bSlot), 3);
    press (from);
    dragTo (from.translated (0.0f, -40.0f));
    ASSERT_GT (a.eqOf (bSlot)[10], 3.0f) << "the drag reached B";

    closeB();
    dragTo (from.translated (30.0f, -80.0f));
    // -1 means no node is being dragged, even though the mouse is still down.
    EXPECT_EQ (view->dragNode, -1) << "the drag has ended";
    dragTo (from.translated (60.0f, -90.0f));
    release (from.translated (60.0f, -90.0f));

    view->tick();
    expectNothingWritten();
    // editSlot returns to A's slot after the tick, in each of the four runs.
    EXPECT_EQ (view->editSlot, a.getSlotIndex()) << "the window edits its own copy again";
}

TEST_P (ClosedCopyGesture, AKnobDragEndsWhenItsCopyCloses)
{
    auto& knob = view->gainKnob;
    knob.slider.mouseDown (at (knob, 0.0f));
    knob.slider.mouseDrag (at (knob, -22.0f));
    // 22 px is the same step as in the band-control test, giving +3.6 dB.
    ASSERT_NEAR (a.eqOf (bSlot)[10], 3.6f, 1.0e-4f) << "the drag reached B";

    closeB();
    knob.slider.mouseDrag (at (knob, -44.0f));
    knob.slider.mouseDrag (at (knob, -66.0f));
    // The knob lets go before the mouse is released, so the two later drags post nothing.
    EXPECT_FALSE (knob.isHeld()) << "the drag has ended";

    view->tick();
    // After the tick the knob shows A's own index-10 value, taken before the gesture.
    EXPECT_NEAR (knob.slider.getValue(), aBefore[10], 1.0e-4) << "the knob shows the copy it edits now";
    knob.slider.mouseUp (at (knob, -66.0f));

    expectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P (MixView, ClosedCopyGesture,
                          ::testing::Values (Closing { false, false }, Closing { false, true },
                                             Closing { true, false }, Closing { true, true }),
                          [] (const ::testing::TestParamInfo<Closing>& test)
                          {
                              return std::string (test.param.newCopyTakesTheSlot ? "SlotTaken" : "SlotFree")
                                     + (test.param.tickBetween ? "TimerBetween" : "NoTimerBetween");
                          });

namespace
{
class SlotChangedHands : public mixtest::EditingAnotherCopy
{
protected:
    // Sends a vertical wheel step to the view at p, in view coordinates.
    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view->mouseWheelMove (uitest::mouseAt (*view, p), details);
    }

    // A click on a toggle, up to its click action.
    static void flip (juce::Button& toggle) { toggle.setToggleState (! toggle.getToggleState(), juce::dontSendNotification); }
};
} // namespace

// B closes and a new copy takes its slot before the view's timer has noticed:
// whatever the view aims at the copy it was editing lands nowhere.
TEST_F (SlotChangedHands, ActionsForTheEditedCopyLandNowhereOnceItClosed)
{
    const auto bSlot = b.getSlotIndex();
    const auto aBefore = a.currentParams().eq;
    // Vox takes B's slot, and no tick runs, so the view still aims at that slot.
    copies[1].reset();
    auto& vox = addCopy ("Vox");
    ASSERT_EQ (vox.getSlotIndex(), bSlot);
    const auto voxBefore = vox.currentParams().eq;

    auto& v = *view;
    // The wheel lands over 3000 Hz, 40 px below the plot's top; the double-click and drag use node
    // positions from Vox's EQ.
    const auto geo = v.plotGeometry();
    const auto bell2 = v.nodePos (voxBefore, 3);
    // For EQ IN and cut ON, the toggle flips without a notification and the click handler is then
    // called directly, as a real click would.
    const std::pair<const char*, std::function<void()>> actions[] {
        { "wheel", [&] { wheel ({ geo.x (3000.0), geo.top + 40.0f }, 0.5f); } },
        { "double-click", [&] { doubleClick (v.nodePos (voxBefore, 6)); } },
        { "node drag", [&] { press (bell2); dragTo (bell2.translated (20.0f, -40.0f)); release (bell2.translated (20.0f, -40.0f)); } },
        { "typed gain", [&] { v.gainKnob.slider.setValue (5.0, juce::sendNotificationSync); } },
        { "EQ IN", [&] { flip (v.eqInButton); v.eqInClicked(); } },
        { "cut ON", [&] { v.selectBand (6); flip (v.cutOnButton); v.cutOnClicked(); } },
    };

    // The actions run in turn on one view, and after each one no flag may be raised in Vox's slot.
    for (const auto& [what, act] : actions)
    {
        act();
        for (auto& flag : slotOf (vox).eqRequestFlags)
            EXPECT_EQ (flag.load(), 0) << what;
    }

    // Applying anything pending must leave both Vox's EQ and A's EQ as they were.
    vox.timerCallback();
    EXPECT_EQ (vox.currentParams().eq, voxBefore);
    EXPECT_EQ (a.currentParams().eq, aBefore);
}
