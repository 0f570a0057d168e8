/*
 * Plays copies' audio through test players and checks the view against the sound. An edit made for
 * copy B changes B's output only after B's sync, and then by what the filter design predicts.
 * Showing, hiding and editing the view while three copies play on their own threads ends with the
 * last edit applied. The curve drawn for B matches the measured response at 44.1, 48 and 96 kHz,
 * both as a path and as painted pixels. `drawnDb` and `closestRow` turn the drawn path and the
 * painted image back into dB and rows.
 */
#include "MixViewFixture.h"

#include "tests/engine/EngineHarness.h"
#include "tests/engine/FilterResponse.h"

#include <optional>
#include <thread>

using mixtest::MixViewTest;
using namespace testing_support;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 480;    // whole periods of 1 kHz and 5 kHz

// Reads channel 0 of the player's output over `kBlock` samples, which is 10 periods of 1 kHz and
// 50 of 5 kHz.
double levelDb (const Player& p, double hz)
{
    return juce::Decibels::gainToDecibels (amplitudeAt (p.output.getReadPointer (0), kBlock, hz, kRate));
}

} // namespace

// Two copies at the same rank, so neither gives way: only copy B's EQ acts.
TEST_F (MixViewTest, EditingAnotherCopysBellChangesItsSoundAsTheDesignSays)
{
    auto& a = addCopy ("Lead");
    auto& b = addCopy ("Pad");
    Player pa (a, tone (300.0, 0.1f, kRate), kRate, kBlock);
    Player pb (b, sum (tone (1000.0, 0.1f, kRate), tone (5000.0, 0.1f, kRate)), kRate, kBlock);
    playTogether ({ &pa, &pb }, 0.5);
    const auto before1k = levelDb (pb, 1000.0), before5k = levelDb (pb, 5000.0);

    openView (a);
    (void) paint();
    // Row 1 is B. The knobs then edit B's default band, bell 2 at 1 kHz, to -12 dB with Q 2.
    click (rowPoint (1));
    ASSERT_EQ (view->editSlot, b.getSlotIndex());
    view->gainKnob.slider.setValue (-12.0, juce::sendNotificationSync);
    view->qKnob.slider.setValue (2.0, juce::sendNotificationSync);

    playTogether ({ &pa, &pb }, 0.1);
    EXPECT_NEAR (levelDb (pb, 1000.0), before1k, 0.05) << "nothing changes before copy B's sync";

    b.timerCallback();
    playTogether ({ &pa, &pb }, 0.5);

    const auto eq = b.currentParams().eq;
    EXPECT_FLOAT_EQ (eq[10], -12.0f);
    // Both the cut at 1 kHz and its skirt at 5 kHz must match the design within 0.2 dB.
    EXPECT_NEAR (levelDb (pb, 1000.0) - before1k, eqLevelDb (eq, 1000.0, kRate), 0.2);
    EXPECT_NEAR (levelDb (pb, 5000.0) - before5k, eqLevelDb (eq, 5000.0, kRate), 0.2);
    EXPECT_NEAR (eqLevelDb (eq, 1000.0, kRate), -12.0, 0.01);
}

// Run under ThreadSanitizer (scripts/tsan.sh with this filter) this must report nothing.
TEST_F (MixViewTest, ShownAndHiddenWhileTheCopiesPlayOnTheirOwnThreads)
{
    auto& a = addCopy ("Kick", 2);
    auto& b = addCopy ("Bass", 3);
    auto& c = addCopy ("Keys", 5);
    auto& v = openView (a);
    for (auto* p : { &a, &b, &c })
        v.ticked.set (p->getSlotIndex(), true);

    std::vector<std::unique_ptr<Player>> players;
    unsigned seed = 1;
    for (auto* p : { &a, &b, &c })
        players.push_back (std::make_unique<Player> (*p, noise (0.2f, seed++), kRate, 256));

    std::atomic<bool> stop { false };
    std::vector<std::thread> audio;
    for (auto& player : players)
        audio.emplace_back ([&stop, p = player.get()]
        {
            while (! stop.load())
            {
                p->playBlock();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    // Each round hides or shows the view, paints it, picks a row, moves gain, turns the wheel over
    // the plot and runs the message loop for 15 ms. All of this happens while the players' threads
    // call `playBlock`.
    for (int round = 0; round < 30; ++round)
    {
        v.setVisible (round % 2 == 0);
        (void) paint();
        click (rowPoint (round % 3));
        v.gainKnob.slider.setValue (-6.0 + round * 0.2, juce::sendNotificationSync);
        v.mouseWheelMove (uitest::mouseAt (v, { v.plotGeometry().x (2000.0), v.plotGeometry().top + 30.0f }), {});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (15);
    }

    stop.store (true);
    for (auto& t : audio)
        t.join();

    // Each copy takes its pending requests, so the last round's gain of -6 + 29 x 0.2 = -0.2 dB is
    // visible in C's parameters.
    for (auto* p : { &a, &b, &c })
        p->timerCallback();
    EXPECT_NEAR (c.currentParams().eq[10], -6.0f + 29.0f * 0.2f, 1.0e-4f) << "the last edit reached the last edited copy";
    EXPECT_EQ (v.rows().size(), 3u);
}

namespace
{
// The level in dB that a drawn curve shows at a frequency (linear between its
// points, as it is stroked); nothing where the curve does not reach.
std::optional<double> drawnDb (const juce::Path& curve, const PlotGeometry& geo, double hz)
{
    const auto x = geo.x (hz);
    juce::Path::Iterator it (curve);
    juce::Point<float> previous;

    while (it.next())
    {
        const juce::Point<float> point { it.x1, it.y1 };
        // Only `lineTo` elements form segments, so the opening move point just becomes `previous`.
        // The y found is turned back to dB with the inverse of the plot's +/-20 dB scale.
        if (it.elementType == juce::Path::Iterator::lineTo && previous.x <= x && x <= point.x)
        {
            const auto y = previous.y + (point.y - previous.y) * (x - previous.x) / (point.x - previous.x);
            return (geo.centre - y) / (geo.curveHeight * 0.5f) * 20.0f;
        }
        previous = point;
    }
    // The probe's x lies beyond the curve's end, for example above half the copy's rate.
    return std::nullopt;
}

// The row of an image's column whose pixel comes closest to a colour.
int closestRow (const juce::Image& image, int x, int fromY, int toY, juce::Colour colour)
{
    auto best = fromY;
    for (int y = fromY; y < toY; ++y)
        if (uitest::channelDistance (image.getPixelAt (x, y), colour) < uitest::channelDistance (image.getPixelAt (x, best), colour))
            best = y;
    return best;
}
} // namespace

// Sines on a 10 Hz grid through copy B at its own rate, in blocks of a tenth of
// a second (whole periods of each), read back against the curve the view draws
// for B wherever that curve is on the plot.
TEST_F (MixViewTest, EachCopysCurveIsDrawnAtTheRateItPlaysAt)
{
    auto& a = addCopy ("Lead");
    auto& b = addCopy ("Pad");
    openView (a);
    (void) paint();
    click (rowPoint (1));
    ASSERT_EQ (view->editSlot, b.getSlotIndex());
    const auto geo = view->plotGeometry();

    // Every probe lies on a 10 Hz grid, so a block of rate / 10 samples holds whole periods of
    // each. All of them are below 22.05 kHz, so the curve reaches every probe at every rate.
    const double probes[] { 100.0, 1000.0, 3000.0, 5000.0, 8000.0, 10000.0, 12000.0, 14000.0, 16000.0, 18000.0, 19000.0, 20000.0 };
    const auto probeSignal = [&probes] (double rate)
    {
        auto signal = silence();
        for (auto hz : probes)
            signal = sum (signal, tone (hz, 0.02f, rate));
        return signal;
    };

    struct Case { const char* what; std::vector<std::pair<const char*, float>> settings; };
    const Case cases[] {
        { "flat", {} },
        { "bell 3 +12 dB at 16 kHz", { { "b3_freq", 16000.0f }, { "b3_gain", 12.0f }, { "b3_q", 1.0f } } },
        { "12 dB/oct high cut at 5 kHz", { { "hc_on", 1.0f }, { "hc_freq", 5000.0f }, { "hc_slope", 0.0f } } },
        { "24 dB/oct high cut at 20 kHz", { { "hc_on", 1.0f }, { "hc_freq", 20000.0f }, { "hc_slope", 1.0f } } },
        { "low cut, low shelf and a narrow dip", { { "lc_on", 1.0f }, { "lc_freq", 100.0f }, { "lc_slope", 1.0f }, { "ls_gain", 6.0f },
                                                   { "b1_freq", 300.0f }, { "b1_gain", -9.0f }, { "b1_q", 2.0f } } },
    };

    for (auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + c.what);
            // Resets every EQ parameter of B to its default before applying the case, so earlier
            // cases leave nothing behind.
            for (size_t k = 0; k < ql::kEqSize; ++k)
                setParameter (b, ql::kEqIds[k], ql::kEqDefaults[k]);
            for (const auto& [id, value] : c.settings)
                setParameter (b, id, value);
            b.timerCallback();

            const auto block = (int) rate / 10;
            Player player (b, probeSignal (rate), rate, block);
            player.playSeconds (0.3);

            const auto curve = view->eqCurve (a.eqOf (b.getSlotIndex()), view->curveRateOf (b.getSlotIndex()));
            for (auto hz : probes)
            {
                // The output's amplitude at each probe divided by the input's, in dB: B's measured
                // gain there.
                const auto heard = juce::Decibels::gainToDecibels (amplitudeAt (player.output.getReadPointer (0), block, hz, rate)
                                                                   / amplitudeAt (player.input.getReadPointer (0), block, hz, rate));
                const auto drawn = drawnDb (curve, geo, hz);
                ASSERT_TRUE (drawn.has_value()) << hz;
                // Beyond about +/-19.5 dB the level is off the plot's 20 dB scale, so only the
                // drawn value's side is checked.
                if (std::abs (heard) < 19.5)
                    EXPECT_NEAR (*drawn, heard, 0.5) << hz << " Hz";
                else
                    EXPECT_GE (std::abs (*drawn), 19.5) << hz << " Hz: off the plot as it is off the scale";
            }
        }

    // What is painted is that curve: bell 3 at 96 kHz, read at 19 kHz in the picture.
    for (const auto& [id, value] : cases[1].settings)
        setParameter (b, id, value);
    setParameter (b, "hc_on", 0.0f);
    b.timerCallback();
    // A 9600-sample block is a tenth of a second at 96 kHz. The gain is taken against the tone's
    // 0.1 input amplitude.
    Player player (b, tone (19000.0, 0.1f, 96000.0), 96000.0, 9600);
    player.playSeconds (0.3);
    const auto heard = juce::Decibels::gainToDecibels (amplitudeAt (player.output.getReadPointer (0), 9600, 19000.0, 96000.0) / 0.1);
    ASSERT_NEAR (heard, 9.8, 0.1);

    const auto image = paint();
    const auto c = qlui::trackColour (slotOf (b).joinNumber.load());
    // The curve's band starts 18 px below the plot's top; with the layout tested elsewhere, 44 +
    // 18 = 62 = centre 236 - 348 / 2.
    const auto row = closestRow (image, (int) geo.x (19000.0), (int) (geo.top + 18.0f), (int) (geo.top + 18.0f + geo.curveHeight), c);
    // 348 px span 40 dB, about 8.7 px per dB, so 3 px is about 0.34 dB.
    EXPECT_NEAR ((float) row, geo.yEq (heard), 3.0f) << "3 px is less than half a dB";
}
