/*
 * Copy A's mix view is editing copy B. Selecting a band sets which of the frequency, gain and Q
 * knobs are enabled, gives the frequency knob that band's range, and shows the cut and slope
 * toggles only on bands 0 and 6. Knob moves and button clicks only post a value and a raised flag
 * at an EQ index in B's slot. B's parameters change, and B's host hears of it, only when B's
 * timerCallback runs. syncKnobs and tick pull values into the knobs without posting anything back,
 * and a held knob ignores those updates until it is released. The last test paints the view to
 * check that captions dim for the controls a band lacks.
 */
#include "MixViewFixture.h"

#include "processor/EqDesign.h"

namespace
{
class BandControlsTest : public mixtest::EditingAnotherCopy
{
protected:
    // eqOfB reads B's EQ as A sees it through B's slot, so it shows posted requests. paramOfB
    // reads B's own parameter in plain units, which changes only after b.timerCallback.
    float eqOfB (int param) const { return a.eqOf (b.getSlotIndex())[(size_t) param]; }
    float paramOfB (const char* id) const { return b.apvts.getParameter (id)->convertFrom0to1 (b.apvts.getParameter (id)->getValue()); }

    // The click's action may be delivered as a message. Pending messages are dispatched, and their
    // success asserted, before the caller checks anything.
    static void clickButton (juce::Button& button)
    {
        button.triggerClick();
        ASSERT_TRUE (testing_support::dispatchPending());
    }

    // A mouse event at the knob's centre, moved dy pixels vertically; negative dy is upward, which
    // is the direction a drag raises the value.
    static juce::MouseEvent at (qlui::FreeKnob& knob, float dy)
    {
        return uitest::mouseAt (knob.slider, knob.slider.getLocalBounds().getCentre().toFloat().translated (0.0f, dy));
    }
};
} // namespace

TEST_F (BandControlsTest, EachBandEnablesItsOwnControls)
{
    ASSERT_EQ (view->editSlot, b.getSlotIndex());

    // Bands 0 to 6. gainIdx and qIdx are negative for a band without that control, and the
    // matching knob must then be disabled.
    for (int band = 0; band < 7; ++band)
    {
        view->selectBand (band);
        view->syncKnobs();
        EXPECT_TRUE (view->freqKnob.isEnabled());
        EXPECT_EQ (view->gainKnob.isEnabled(), ql::gainIdx (band) >= 0) << band;
        EXPECT_EQ (view->qKnob.isEnabled(), ql::qIdx (band) >= 0) << band;
        EXPECT_EQ (view->cutOnButton.isVisible(), band == 0 || band == 6) << band;
        EXPECT_EQ (view->slopeButton.isVisible(), band == 0 || band == 6) << band;
        EXPECT_TRUE (view->eqInButton.isVisible());

        // The frequency knob takes its minimum and maximum from the selected band's frequency
        // parameter, so they change on each band switch.
        const auto& range = b.apvts.getParameter (ql::kEqIds[(size_t) ql::freqIdx (band)])->getNormalisableRange();
        EXPECT_DOUBLE_EQ (view->freqKnob.slider.getMinimum(), range.start) << band;
        EXPECT_DOUBLE_EQ (view->freqKnob.slider.getMaximum(), range.end) << band;
    }
}

TEST_F (BandControlsTest, LowCutKeepsTheDisabledKnobsAndMirrorsItsToggles)
{
    testing_support::setParameter (b, "b2_gain", -4.5f);
    testing_support::setParameter (b, "lc_on", 1.0f);
    testing_support::setParameter (b, "lc_slope", 1.0f);
    // B's timer applies the three parameter changes to the EQ that A reads; only after that does
    // syncKnobs show -4.5 on the gain knob.
    b.timerCallback();
    view->syncKnobs();
    ASSERT_NEAR (view->gainKnob.slider.getValue(), -4.5, 1.0e-4);

    // Band 0 has no gain. Its knob is disabled but keeps the last value and range (-18 minimum)
    // rather than being reset.
    view->selectBand (0);
    view->syncKnobs();
    EXPECT_NEAR (view->gainKnob.slider.getValue(), -4.5, 1.0e-4) << "a disabled knob shows what it showed";
    EXPECT_DOUBLE_EQ (view->gainKnob.slider.getMinimum(), -18.0);
    EXPECT_NEAR (view->freqKnob.slider.getValue(), 80.0, 1.0e-3);
    EXPECT_TRUE (view->cutOnButton.getToggleState());
    EXPECT_TRUE (view->slopeButton.getToggleState());

    // Both low-cut toggles start on, so each click posts 0: index 1 is the cut's on switch and
    // index 3 its slope.
    clickButton (view->cutOnButton);
    EXPECT_EQ (eqOfB (1), 0.0f);
    clickButton (view->slopeButton);
    EXPECT_EQ (eqOfB (3), 0.0f);

    // Band 6's toggles write indices 17 and 19; the high cut starts off, so each click posts 1.
    view->selectBand (6);
    view->syncKnobs();
    EXPECT_FALSE (view->cutOnButton.getToggleState()) << "the high cut is off";
    clickButton (view->cutOnButton);
    EXPECT_EQ (eqOfB (17), 1.0f);
    clickButton (view->slopeButton);
    EXPECT_EQ (eqOfB (19), 1.0f);

    // EQ IN posts to index 0 whatever the band. One timerCallback then applies it together with
    // the earlier high-cut slope request, so both reach B's parameters.
    clickButton (view->eqInButton);
    EXPECT_EQ (eqOfB (0), 0.0f);
    b.timerCallback();
    EXPECT_EQ (paramOfB ("eq_on"), 0.0f);
    EXPECT_EQ (paramOfB ("hc_slope"), 1.0f);
}

namespace
{
// What the other copy's host hears of its parameters.
struct HostSpy : juce::AudioProcessorListener
{
    // Records the index each time B tells its host that a parameter changed; other change notices
    // are ignored.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.push_back (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::vector<int> changed;
};
} // namespace

TEST_F (BandControlsTest, AKnobDragReachesTheOtherCopyAndIsNotPulledBackWhileHeld)
{
    HostSpy host;
    b.addListener (&host);
    auto& knob = view->gainKnob;
    knob.slider.mouseDown (at (knob, 0.0f));
    knob.slider.mouseDrag (at (knob, -22.0f));    // a tenth of the 220 px travel: +3.6 dB

    // The drag only posts to B's slot: flag 1 and +3.6 at index 10, which is b2_gain.
    auto& slot = slotOf (b);
    EXPECT_EQ (slot.eqRequestFlags[10].load(), 1);
    EXPECT_NEAR (slot.requestedEq[10].load(), 3.6f, 1.0e-4f);

    EXPECT_TRUE (host.changed.empty()) << "nothing reaches copy B before its sync";
    // B's timer applies the request and tells its listeners once, with the index of b2_gain.
    b.timerCallback();
    EXPECT_NEAR (paramOfB ("b2_gain"), 3.6f, 1.0e-4f);
    EXPECT_EQ (host.changed, std::vector<int> { b.apvts.getParameter ("b2_gain")->getParameterIndex() }) << "its host is told";
    b.removeListener (&host);

    // The host automates copy B while the knob is still held.
    testing_support::setParameter (b, "b2_gain", -6.0f);
    // b2_freq changes too, so the test can show that knobs that are not held still follow the
    // model.
    testing_support::setParameter (b, "b2_freq", 2500.0f);
    b.timerCallback();
    // tick refreshes the knobs from the model. The held gain knob keeps +3.6, while the free
    // frequency knob moves to 2500.
    view->tick();
    EXPECT_NEAR (knob.slider.getValue(), 3.6, 1.0e-4);
    EXPECT_NEAR (view->freqKnob.slider.getValue(), 2500.0, 1.0e-3) << "the other knobs follow";

    // After release, the next tick lets the gain knob take B's -6. b2_gain stays -6, so setting
    // the knob did not post +3.6 back.
    knob.slider.mouseUp (at (knob, -22.0f));
    view->tick();
    EXPECT_NEAR (knob.slider.getValue(), -6.0, 1.0e-4);
    EXPECT_NEAR (paramOfB ("b2_gain"), -6.0f, 1.0e-4f) << "following the model sends nothing back";
}

TEST_F (BandControlsTest, SendsSnappedValuesAndTheDefaultOnDoubleClick)
{
    // 2.345 is posted as 2.35, snapped to the Q parameter's step; index 11 is the Q of the band
    // selected at start.
    view->qKnob.slider.setValue (2.345, juce::sendNotificationSync);
    EXPECT_NEAR (eqOfB (11), 2.35f, 1.0e-4f);

    view->gainKnob.slider.setValue (7.0, juce::sendNotificationSync);
    // A double-click resets the gain to its default of 0 dB, even straight after it was set to 7.
    view->gainKnob.slider.mouseDoubleClick (at (view->gainKnob, 0.0f));
    EXPECT_EQ (eqOfB (10), 0.0f);

    // Band 2's frequency posts to index 6; index 9, the start band's frequency, is left at 1000.
    view->selectBand (2);
    view->syncKnobs();
    view->freqKnob.slider.setValue (450.0, juce::sendNotificationSync);
    EXPECT_NEAR (eqOfB (6), 450.0f, 1.0e-3f);
    EXPECT_NEAR (eqOfB (9), 1000.0f, 1.0e-3f) << "bell 2 keeps its frequency";
}

TEST_F (BandControlsTest, KnobsShowTheParametersOwnTexts)
{
    // The knobs format values with the parameters' own texts; at band 0 a whole number of hertz
    // shows without decimals.
    EXPECT_EQ (view->freqKnob.slider.getTextFromValue (1000.0), "1.00 kHz");
    EXPECT_EQ (view->gainKnob.slider.getTextFromValue (3.6), "+3.6 dB");
    EXPECT_EQ (view->qKnob.slider.getTextFromValue (1.0), "Q 1.00");

    view->selectBand (0);
    EXPECT_EQ (view->freqKnob.slider.getTextFromValue (80.0), "80 Hz");
}

TEST_F (BandControlsTest, SyncingTheKnobsSendsNothing)
{
    // A model change followed by a sync and a band switch must leave every request flag in B's
    // slot at 0.
    testing_support::setParameter (b, "b2_q", 3.0f);
    b.timerCallback();
    view->syncKnobs();
    view->selectBand (4);
    view->syncKnobs();
    for (auto& flag : slotOf (b).eqRequestFlags)
        EXPECT_EQ (flag.load(), 0);
}

// The knobs redraw from cached images; the captions must still follow the band.
TEST_F (BandControlsTest, KnobsABandDoesNotHaveShowDimCaptionsAtOnce)
{
    auto& v = *view;
    // The caption is taken as the top 14 px of the knob's bounds.
    const auto caption = [] (const qlui::FreeKnob& knob) { return knob.getBounds().withHeight (14); };
    const auto pressTab = [&] (int k)
    {
        // The tabs are seven equal widths, and a press lands in the centre of tab k. With a 700 px
        // strip, k = 3 clicks at 350 px from its left edge.
        const auto w7 = (float) v.bandTabs.getWidth() / 7.0f;
        click ({ (float) v.bandTabs.getX() + w7 * ((float) k + 0.5f), (float) v.bandTabs.getCentreY() });
    };

    std::vector<qlui::FreeKnob*> knobs { &v.freqKnob, &v.gainKnob, &v.qKnob };
    for (auto* knob : knobs)
        knob->setVisible (false);
    // Painted with the knobs hidden, this gives the view without captions; ink is measured against
    // it.
    const auto background = paint();
    for (auto* knob : knobs)
        knob->setVisible (true);

    // A caption whose ink stays within the dim colour at alpha 0x66 counts as dimmed; `bright`
    // means it goes beyond that.
    const auto dimInk = ui::colours::dim.withAlpha ((juce::uint8) 0x66);
    const auto bright = [&] (const juce::Image& image, const qlui::FreeKnob& knob)
    {
        return ! uitest::inkedNoMoreThan (image, background, caption (knob), dimInk);
    };

    auto image = paint();    // the knobs' images are made while every knob is enabled
    for (auto* knob : knobs)
        ASSERT_TRUE (bright (image, *knob));

    // Band 0 has only a frequency, so the gain and Q captions must dim but still be drawn
    // (strongest ink above 8).
    pressTab (0);
    image = paint();
    EXPECT_TRUE (bright (image, v.freqKnob));
    for (auto* knob : { &v.gainKnob, &v.qKnob })
    {
        EXPECT_TRUE (uitest::inkedNoMoreThan (image, background, caption (*knob), dimInk)) << knob->label;
        EXPECT_GT (uitest::strongestInk (image, background, caption (*knob)), 8) << knob->label << ": the caption is still there";
    }

    // Band 1 is a shelf, which has a gain but no Q.
    pressTab (1);
    image = paint();
    EXPECT_TRUE (bright (image, v.gainKnob)) << "a shelf has a gain";
    EXPECT_FALSE (bright (image, v.qKnob));

    // Band 3 has all three controls, so every caption is bright again.
    pressTab (3);
    image = paint();
    for (auto* knob : knobs)
        EXPECT_TRUE (bright (image, *knob)) << knob->label;
}
