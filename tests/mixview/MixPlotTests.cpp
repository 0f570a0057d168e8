/*
 * Exercises the mix view's EQ plot while copy A's window edits copy B: where band nodes sit, how
 * they are picked, dragged, wheeled and double-clicked, how the curve and spectrum are painted,
 * and at which rate a copy's curve is drawn. The view's edits become requests on B's slot, and
 * `eqOfB` reads them straight away. B's own parameters change only when `b.timerCallback()` runs,
 * so several tests call it to separate what was requested from what B took. `setB` is the route
 * for changes made in B's own window.
 */
#include "MixViewFixture.h"

#include "tests/engine/FilterResponse.h"
#include "ui/Palette.h"
#include "ui/Panels.h"

namespace
{
// B's requests are read back through eqOf (pending or taken).
class PlotTest : public mixtest::EditingAnotherCopy
{
protected:
    // The geometry is copied once, after the fixture has opened the view at 1200 x 568, so every
    // test measures against that layout.
    PlotTest() { geo = std::make_unique<PlotGeometry> (view->plotGeometry()); }

    // Read afresh on each call, so a drag or wheel shows here before B syncs.
    MixView::EqArray eqOfB() const { return a.eqOf (b.getSlotIndex()); }
    juce::Point<float> node (int band) const { return view->nodePos (eqOfB(), band); }

    // Stands for an edit made in B's own window: the parameter is set, then B's timer takes it, so
    // A sees it as B's current value rather than as a request.
    void setB (const char* id, float value)
    {
        testing_support::setParameter (b, id, value);
        b.timerCallback();
    }

    // Hides the fixture's `wheel`, which routes to the child under the pointer. This one always
    // sends the wheel to the view itself.
    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view->mouseWheelMove (uitest::mouseAt (*view, p), details);
    }

    std::unique_ptr<PlotGeometry> geo;
};
} // namespace

TEST_F (PlotTest, NodesSitAtTheirFrequencyAndGain)
{
    // Defaults: the low cut is off at 80 Hz, the high cut sits at 18 kHz, and every gain is zero,
    // so both nodes lie on the centre line.
    auto eq = ql::kEqDefaults;
    EXPECT_EQ (view->nodePos (eq, 0), juce::Point<float> (geo->x (80.0), geo->centre));
    EXPECT_EQ (view->nodePos (eq, 6), juce::Point<float> (geo->x (18000.0), geo->centre));

    // The vertical scale is y = centre - dB / 20 x curveHeight / 2. A cut switched on draws its
    // node at -3 dB, so it lands at centre + 0.075 x curveHeight. Bell 2 at +6 dB lands at centre
    // - 0.15 x curveHeight, and -30 dB is clamped to the bottom edge.
    eq[1] = 1.0f;
    eq[10] = 6.0f;
    eq[16] = -30.0f;
    EXPECT_EQ (view->nodePos (eq, 0), juce::Point<float> (geo->x (80.0), geo->centre + 0.075f * geo->curveHeight));
    EXPECT_EQ (view->nodePos (eq, 3), juce::Point<float> (geo->x (1000.0), geo->centre - geo->curveHeight * 0.15f));
    EXPECT_EQ (view->nodePos (eq, 5).y, geo->centre + geo->curveHeight * 0.5f) << "the scale ends at 20 dB";
}

// The pick radius is strictly less than 14 px: 13.9 px below still picks the node, and 14.0 px
// misses it.
TEST_F (PlotTest, ANodeIsPickedWithinFourteenPixelsAndTheLowerBandWinsATie)
{
    const auto bell2 = node (3);
    EXPECT_EQ (view->nodeAt (bell2), 3);
    EXPECT_EQ (view->nodeAt (bell2.translated (0.0f, 13.9f)), 3);
    EXPECT_EQ (view->nodeAt (bell2.translated (0.0f, 14.0f)), -1);

    // Moving bell 1 to 1000 Hz puts it exactly on bell 2's node, and the lower band index is
    // returned.
    setB ("b1_freq", 1000.0f);
    EXPECT_EQ (view->nodeAt (bell2), 2);
}

TEST_F (PlotTest, PressingATabOrANodeSelectsItsBand)
{
    // The tab strip is split into seven equal tabs, and each click lands in the middle of tab k.
    const auto w7 = (float) view->bandTabs.getWidth() / 7.0f;
    for (int k : { 0, 4, 6 })
    {
        click ({ (float) view->bandTabs.getX() + w7 * ((float) k + 0.5f), (float) view->bandTabs.getCentreY() });
        EXPECT_EQ (view->band, k);
    }

    // Pressing a node both selects its band and starts dragging it. Band 1 has no width, so the Q
    // knob is disabled.
    press (node (1));
    EXPECT_EQ (view->band, 1);
    EXPECT_EQ (view->dragNode, 1);
    EXPECT_FALSE (view->qKnob.isEnabled());
    release (node (1));
    EXPECT_EQ (view->dragNode, -1);

    press ({ geo->x (5000.0), geo->top + 30.0f });
    EXPECT_EQ (view->dragNode, -1);
    EXPECT_EQ (view->band, 1) << "a press away from the nodes selects nothing";
}

TEST_F (PlotTest, DraggingABellBeyondThePlotSendsTheRangeLimits)
{
    struct Case { juce::Point<float> to; float hz, db; };
    // The first two targets lie outside the plot in opposite corners and must clamp to bell 2's
    // limits of 30 Hz..18 kHz and +/-18 dB. The third lands inside. Each case starts from where
    // the node was left by the previous case's pending request.
    for (auto c : { Case { { geo->left - 50.0f, geo->top - 50.0f }, 30.0f, 18.0f },
                    Case { { geo->left + geo->width + 50.0f, geo->bottom + 50.0f }, 18000.0f, -18.0f },
                    Case { { geo->x (440.0), geo->yEq (-6.0) }, 440.0f, -6.0f } })
    {
        const auto from = node (3);
        press (from);
        dragTo (c.to);
        release (c.to);
        EXPECT_NEAR (eqOfB()[9], c.hz, c.hz * 1.0e-3f);
        // 0.051 dB allows for gain snapped to 0.1 dB steps.
        EXPECT_NEAR (eqOfB()[10], c.db, 0.051f);
    }

    b.timerCallback();
    EXPECT_NEAR (b.currentParams().eq[9], 440.0f, 0.5f) << "the copy takes the requests at its sync";
}

TEST_F (PlotTest, DraggingTheLowCutSwitchesItOn)
{
    // Index 1 is the low cut's on flag (see `ClampParamSnapsAndClampsLikeTheParameter`).
    ASSERT_EQ (eqOfB()[1], 0.0f);
    const auto from = node (0);
    press (from);
    dragTo ({ geo->x (150.0), geo->top });
    release ({ geo->x (150.0), geo->top });

    EXPECT_EQ (eqOfB()[1], 1.0f);
    EXPECT_NEAR (eqOfB()[2], 150.0f, 0.2f);
    // The pointer reached the top, yet the node is drawn at the cut's -3 dB mark, so a cut's
    // height does not follow the drag.
    EXPECT_FLOAT_EQ (node (0).y, geo->centre + 0.075f * geo->curveHeight);
}

TEST_F (PlotTest, TheWheelWidensOrNarrowsTheSelectedBellOnly)
{
    const juce::Point<float> inside { geo->x (3000.0), geo->top + 40.0f };
    // Bell 2 is selected from the start. A wheel of 0.1 multiplies Q by exp(0.8 x 0.1), so 1.0
    // becomes 1.0833, snapped to 1.08.
    wheel (inside, 0.1f);
    EXPECT_NEAR (eqOfB()[11], 1.08f, 1.0e-4f) << "Q 1.0 x exp (0.08), snapped";

    wheel ({ geo->x (3000.0), geo->bottom + 2.0f }, 0.1f);
    EXPECT_NEAR (eqOfB()[11], 1.08f, 1.0e-4f) << "below the plot";

    // With band 1 selected, the wheel leaves all three Q values (indices 8, 11 and 14) unchanged.
    view->selectBand (1);
    wheel (inside, 0.1f);
    for (auto q : { 8, 11, 14 })
        EXPECT_NEAR (eqOfB()[(size_t) q], q == 11 ? 1.08f : 1.0f, 1.0e-4f) << "a shelf has no width";
}

TEST_F (PlotTest, DoubleClickResetsAGainOrSwitchesACut)
{
    setB ("b3_gain", 6.0f);
    setB ("b3_freq", 4000.0f);
    setB ("b3_q", 2.0f);
    // Node 4 is bell 3. A double click zeroes only its gain.
    doubleClick (node (4));
    EXPECT_EQ (eqOfB()[13], 0.0f);
    EXPECT_EQ (eqOfB()[12], 4000.0f) << "frequency and Q stay";
    EXPECT_EQ (eqOfB()[14], 2.0f);

    // Node 6 is the high cut. Each double click flips its on flag (index 17).
    doubleClick (node (6));
    EXPECT_EQ (eqOfB()[17], 1.0f);
    doubleClick (node (6));
    EXPECT_EQ (eqOfB()[17], 0.0f);

    const auto before = eqOfB();
    doubleClick ({ geo->x (600.0), geo->top + 20.0f });
    EXPECT_EQ (eqOfB(), before);
}

TEST_F (PlotTest, EqOutDimsTheCurveAndSaysSoInTheHeader)
{
    // The probe is one pixel above the centre line at 25 Hz, where B's flat curve is stroked in
    // its track colour.
    const auto c = qlui::trackColour (slotOf (b).joinNumber.load());
    const auto probe = juce::Point<int> ((int) geo->x (25.0), (int) geo->centre - 1);
    view->ticked.set (a.getSlotIndex(), false);    // only the edited curve crosses the probe

    EXPECT_EQ (view->editingCaption (eqOfB()), "EDITING: BASS");
    EXPECT_TRUE (uitest::colourNear (paint().getPixelAt (probe.x, probe.y), c, 2));

    setB ("eq_on", 0.0f);
    EXPECT_EQ (view->editingCaption (eqOfB()), "EDITING: BASS  (EQ OUT)");
    // With the EQ out, the curve is expected as the track colour at 35 % alpha laid over the well
    // colour.
    EXPECT_TRUE (uitest::colourNear (paint().getPixelAt (probe.x, probe.y), ui::colours::well.overlaidWith (c.withAlpha (0.35f)), 3));
}

TEST_F (PlotTest, ANodeFillsOnlyWhenItsBandDoesSomething)
{
    const auto c = qlui::trackColour (slotOf (b).joinNumber.load());
    const auto fillAt = [&] (int band)
    {
        // Five pixels left of a node's centre lies inside its disc, so the pixel shows whether the
        // node is filled.
        const auto n = node (band);
        return paint().getPixelAt ((int) n.x - 5, (int) n.y);
    };

    // Bell 1 at 0 dB is hollow. Even 0.1 dB fills it, and a low cut fills once it is switched on.
    EXPECT_EQ (fillAt (2), ui::colours::well);
    setB ("b1_gain", 0.1f);
    EXPECT_TRUE (uitest::colourNear (fillAt (2), c, 2));
    setB ("lc_on", 1.0f);
    EXPECT_TRUE (uitest::colourNear (fillAt (0), c, 2));
}

TEST_F (PlotTest, TheSelectedTabIsLitInGold)
{
    const auto w7 = (float) view->bandTabs.getWidth() / 7.0f;
    // Each probe sits 6 px right of tab k's left edge, at the tab strip's vertical middle.
    const auto probe = [&] (int k) { return juce::Point<int> (view->bandTabs.getX() + (int) (w7 * (float) k) + 6, view->bandTabs.getCentreY()); };
    // Paints the section alone to learn the panel's own pixel under the tab, which the lit tab
    // then overlays with gold at alpha 0x38.
    const auto panel = uitest::paintImage (1200, 568, [&] (juce::Graphics& g)
    {
        ui::paintSection (g, view->graphPanel, "MIX VIEW", "every track's sound and EQ", MixView::kGold);
    }, juce::Colour (0xff202020));

    const auto image = paint();
    const auto lit = panel.getPixelAt (probe (3).x, probe (3).y).overlaidWith (MixView::kGold.withAlpha ((juce::uint8) 0x38));
    EXPECT_TRUE (uitest::colourNear (image.getPixelAt (probe (3).x, probe (3).y), lit, 2));
    EXPECT_EQ (image.getPixelAt (probe (5).x, probe (5).y), ui::colours::well);
}

TEST_F (PlotTest, CurvesFollowTheEqDesign)
{
    setB ("b2_gain", 12.0f);
    const auto curve = view->eqCurve (eqOfB(), 48000.0);

    // Point i of 221 lies at 20 Hz x 1000^(i/220); 1 kHz falls between points, 2 kHz near point 133.
    for (double hz : { 20.0, 20000.0 })
    {
        const auto x = geo->x (hz);
        // Takes the path point nearest to each end's x. The ends are exact points of the 221-point
        // grid, so no interpolation is needed.
        juce::Path::Iterator it (curve);
        float yAtX = 0.0f;
        auto best = 1.0e9f;
        while (it.next())
            if (std::abs (it.x1 - x) < best)
            {
                best = std::abs (it.x1 - x);
                yAtX = it.y1;
            }
        EXPECT_NEAR (yAtX, geo->yEq (testing_support::eqLevelDb (eqOfB(), hz, 48000.0)), 0.05f) << hz;
    }

    const auto bounds = curve.getBounds();
    // The curve's top edge is bell 2's +12 dB peak.
    EXPECT_NEAR (bounds.getY(), geo->yEq (12.0), 0.5f) << "the bell's peak";
    EXPECT_NEAR (bounds.getX(), geo->left, 1.0e-3f);
    EXPECT_NEAR (bounds.getRight(), geo->left + geo->width, 1.0e-2f);
}

TEST_F (PlotTest, ATrackThatStopsPlayingSinksOutOfThePlot)
{
    view->ticked.set (b.getSlotIndex(), true);
    const auto bSlot = b.getSlotIndex();
    // Forty paints at -30 dB let the smoothed display settle on -30.
    for (int i = 0; i < 40; ++i)
    {
        setPlaying (b, -30.0f);
        (void) paint();
    }
    EXPECT_NEAR (view->display[bSlot][10], -30.0f, 0.01f);

    // A last-active time of zero makes B idle, and each paint then moves 30 % of the way toward
    // -120 dB: -30 + 0.3 x (-90) = -57.
    slotOf (b).lastActiveMs.store (0.0);
    (void) paint();
    EXPECT_NEAR (view->display[bSlot][10], -30.0f + 0.3f * (-120.0f + 30.0f), 0.01f) << "30 % of the way per paint";
    // After 13 idle paints the gap is 90 x 0.7^13, about 0.87 dB, so the value is near -119. That
    // is below -96, and the spectrum scale pins it to the bottom edge.
    for (int i = 0; i < 12; ++i)
        (void) paint();
    EXPECT_LT (view->display[bSlot][10], -96.0f);
    EXPECT_FLOAT_EQ (geo->ySpec (view->display[bSlot][10]), geo->bottom);
}

TEST_F (PlotTest, UntickedTracksKeepTheirSpectrumWhereItWas)
{
    auto& c = addCopy ("Keys");
    setPlaying (c, -30.0f);
    (void) paint();
    // Unticked, the copy's display stays at its starting 0 dB however it plays.
    EXPECT_EQ (view->display[c.getSlotIndex()][5], 0.0f);

    view->ticked.set (c.getSlotIndex(), true);
    setPlaying (c, -30.0f);
    (void) paint();
    // Once ticked, one paint moves it 30 % from 0 toward -30: 0 + 0.3 x (-30) = -9.
    EXPECT_NEAR (view->display[c.getSlotIndex()][5], -9.0f, 1.0e-4f) << "falls from the top";
}

TEST_F (PlotTest, ANodeMovesWithTheHandFromWhereItWasGrabbedAndOnlyPastASmallMove)
{
    struct Case
    {
        const char* what;
        int band;
        juce::Point<float> grab;                    // the press, from the node's centre
        std::vector<juce::Point<float>> moves;     // pointer positions, from the press
        bool changes;
    };

    // The first case's grab is sqrt(6^2 + 6.7^2), about 9 px from centre: inside the pick radius.
    // Its 1 px move stays under the drag threshold, as does the low cut's 1 px wobble.
    const Case cases[] {
        { "grabbed 9 px off centre, moved 1 px", 3, { 6.0f, -6.7f }, { { 1.0f, 0.0f } }, false },
        { "grabbed off centre, moved right", 3, { 6.0f, -6.7f }, { { 20.0f, 0.0f } }, true },
        { "grabbed off centre, moved straight up", 3, { -5.0f, 4.0f }, { { 0.0f, -30.0f } }, true },
        { "out to the side and back above the press", 4, { 3.0f, 3.0f }, { { 25.0f, -10.0f }, { 0.0f, -30.0f } }, true },
        { "a 1 px wobble on the low cut", 0, { 2.0f, 2.0f }, { { 1.0f, 0.0f }, { 0.0f, 1.0f }, { -1.0f, 0.0f } }, false },
        { "the low cut moved straight down", 0, { 0.0f, 0.0f }, { { 0.0f, 12.0f } }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        b.timerCallback();    // earlier cases' requests taken
        const auto before = eqOfB();
        const auto centre = view->nodePos (before, c.band);
        const auto start = centre + c.grab;

        press (start);
        for (auto m : c.moves)
            dragTo (start + m);

        const auto last = c.moves.back();
        const auto fi = (size_t) ql::freqIdx (c.band);
        const auto after = eqOfB();

        if (! c.changes)
        {
            // All of B's request flags must stay zero: a move under the threshold sends no request
            // at all, not even one with unchanged values.
            for (auto& flag : slotOf (b).eqRequestFlags)
                EXPECT_EQ (flag.load(), 0);
            EXPECT_EQ (after, before);
        }
        else if (last.x == 0.0f)
        {
            EXPECT_EQ (after[fi], before[fi]) << "straight up or down keeps the frequency";
        }
        else
        {
            // The node follows the pointer's offset from the press, not the pointer itself, so its
            // new frequency is read at centre.x + last.x, clamped and snapped like the parameter.
            EXPECT_NEAR (after[fi], view->clampParam ((int) fi, geo->hzAt (centre.x + last.x)), 0.11f);
        }

        if (c.changes && ql::isCutBand (c.band))
        {
            EXPECT_EQ (after[(size_t) ql::onIdx (c.band)], 1.0f) << "dragging a cut switches it on";
        }
        else if (c.changes && last.y == 0.0f)
        {
            EXPECT_EQ (after[(size_t) ql::gainIdx (c.band)], before[(size_t) ql::gainIdx (c.band)]);
        }
        else if (c.changes)
        {
            // Gain is likewise read at centre.y + last.y, limited to +/-18 dB.
            EXPECT_NEAR (after[(size_t) ql::gainIdx (c.band)], *geo->dbAt (centre.y + last.y, 18.0f), 0.051f);
        }

        release (start + last);
    }
}

TEST_F (PlotTest, SmallWheelStepsAddUpUntilSomeoneElseChangesTheWidth)
{
    setB ("b2_q", 0.3f);
    const juce::Point<float> inside { geo->x (3000.0), geo->top + 40.0f };
    // Fifty steps of 0.02 add up to 0.8 before snapping: 0.3 x exp(0.8) = 0.668, giving 0.67.
    // Snapping after each step would stick at 0.30, because 0.3 x exp(0.016) snaps back to 0.30.
    for (int i = 0; i < 50; ++i)
        wheel (inside, 0.02f);
    EXPECT_NEAR (eqOfB()[11], 0.67f, 1.0e-4f) << "0.30 x exp (0.8), snapped once at the end";

    b.timerCallback();
    // B's own change to 2.0 restarts the gesture from 2.0: 2.0 x exp(0.08) = 2.167, giving 2.17.
    setB ("b2_q", 2.0f);
    wheel (inside, 0.1f);
    EXPECT_NEAR (eqOfB()[11], 2.17f, 1.0e-4f) << "a width set elsewhere starts a new gesture";

    for (int i = 0; i < 200; ++i)
        wheel (inside, 0.1f);
    EXPECT_EQ (eqOfB()[11], 8.0f);
    // After clamping at 8.0, one step back gives 8 x exp(-0.08) = 7.385, snapped to 7.38.
    wheel (inside, -0.1f);
    EXPECT_NEAR (eqOfB()[11], 7.38f, 1.0e-4f) << "turning back starts at the end of the range";
}

TEST_F (PlotTest, ACopyIsDrawnAtItsOwnRateOrAt48kHzUntilItIsPrepared)
{
    const auto bSlot = b.getSlotIndex();
    EXPECT_EQ (view->curveRateOf (bSlot), 48000.0);
    b.prepareToPlay (96000.0, 512);
    EXPECT_EQ (view->curveRateOf (bSlot), 96000.0);
    b.prepareToPlay (44100.0, 512);
    EXPECT_EQ (view->curveRateOf (bSlot), 44100.0);

    // `copies[1]` is B. Closing it frees the slot, and the next copy added reuses it.
    copies[1].reset();
    auto& c = addCopy ("Vox");
    ASSERT_EQ (c.getSlotIndex(), bSlot);
    EXPECT_EQ (view->curveRateOf (bSlot), 48000.0) << "a new copy in the slot is not prepared yet";
}

TEST_F (PlotTest, TheCurveEndsAtHalfTheRate)
{
    auto eq = ql::kEqDefaults;
    eq[13] = 6.0f;
    const auto end = [&] (double rate) { return view->eqCurve (eq, rate).getBounds().getRight(); };
    // At 48 kHz the curve reaches 20 kHz. At 32 kHz it stops at half the rate, which falls between
    // 15.5 and 16 kHz.
    EXPECT_NEAR (end (48000.0), geo->x (20000.0), 1.0e-2f);
    EXPECT_LE (end (32000.0), geo->x (16000.0));
    EXPECT_GT (end (32000.0), geo->x (15500.0));
}
