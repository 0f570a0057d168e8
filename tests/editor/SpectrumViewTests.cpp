#include "views/RowHelpers.h"
#include "editor/SpectrumView.h"

#include "tests/engine/EngineHarness.h"
#include "tests/support/MemoryWindow.h"
#include "tests/support/PaintRecorder.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <thread>

using namespace testing_support;

namespace
{
const juce::Colour kCut { 0xffff6b6b };
constexpr int kBand541Hz = 10;

// Ink measures for finding a stroke in a column of pixels.
int redOverGreen (juce::Colour c) { return c.getRed() - c.getGreen(); }
int blueOverRed (juce::Colour c) { return c.getBlue() - c.getRed(); }

// The row (in pixel coordinates, a pixel's centre at y + 0.5) where a
// horizontal stroke crosses column x: the centroid of the ink above
// `floor`, which the fills beside the stroke stay under.
float strokeRow (const juce::Image& image, int x, int fromRow, int toRow,
                 const std::function<int (juce::Colour)>& ink, int floor)
{
    double sum = 0.0, weight = 0.0;
    for (int y = fromRow; y < toRow; ++y)
    {
        const auto w = std::max (0, ink (image.getPixelAt (x, y)) - floor);
        sum += w * (y + 0.5);
        weight += w;
    }
    return weight > 0.0 ? (float) (sum / weight) : -1.0f;
}

// One view as the editor places it, 770 x 234, over a copy whose display
// values the tests write, as if its host had just called it; both limits
// open, nothing playing. The clock stands still.
class Spectrum : public uitest::SkinTest
{
protected:
    Spectrum()
    {
        proc.meterBlockMs.store (clock.now());
        view.setSize (770, 234);
        setParameter (proc, "low", 20.0f);
        setParameter (proc, "high", 20000.0f);
        setBands (proc.meterBandDb, -100.0f);
        setBands (proc.meterMaskerDb, -100.0f);
        setBands (proc.meterCutDb, 0.0f);
    }

    static void setBands (std::array<std::atomic<float>, ql::kNumBands>& meter, float db)
    {
        for (auto& band : meter)
            band.store (db);
    }

    juce::Image paint() { return uitest::paintComponent (view); }

    // The plot at this size: 16 px in from the sides, below the 16 px strip
    // and its 6 px gap, above the 14 px label strip.
    const juce::Rectangle<float> plot { 16.0f, 34.0f, 738.0f, 174.0f };
    const float pxPerDb = 0.42f * 174.0f / 12.0f;
    const float zeroCutY = 36.0f;

    float xOf (double hz) const { return plot.getX() + plot.getWidth() * (float) (std::log (hz / 30.0) / std::log (600.0)); }
    int column (double hz) const { return (int) xOf (hz); }
    float levelY (float db) const { return plot.getBottom() - (db + 78.0f) / 72.0f * plot.getHeight(); }

    // The cut curve's depth at hz, from its row between the 0 dB line and a
    // little below 14 dB (this track's line must stay lower, or be blue).
    float drawnCutDb (const juce::Image& image, double hz) const
    {
        const auto row = strokeRow (image, column (hz), (int) zeroCutY + 2, (int) (zeroCutY + 15.0f * pxPerDb), redOverGreen, 40);
        return (row - zeroCutY) / pxPerDb;
    }

    // This track's line in a column (rank 8 ink, the only blue in the plot).
    float drawnOwnY (const juce::Image& image, double hz) const
    {
        return strokeRow (image, column (hz), (int) plot.getY() - 4, (int) plot.getBottom() + 4, blueOverRed, 50);
    }

    ql::ScopedHeldClock clock;
    PriorityProcessor proc;
    SpectrumView view { proc };
};

double shownDepth (const SpectrumView::Status& status)
{
    return status.text.fromLastOccurrenceOf ("-", false, false).getDoubleValue();
}
} // namespace

TEST (SpectrumStatus, NamesTheFirstConditionThatHolds)
{
    struct Case { int rank, chosen, maskers; double maxDepth; const char* text; bool cutColour; };
    const Case cases[] {
        { 1, 0, 2, 6.0, "PRIORITY 1 NEVER GIVES WAY", true },  // rank 1 wins over everything
        { 1, 0, 0, 0.0, "PRIORITY 1 NEVER GIVES WAY", false },
        { 3, 0, 0, 0.0, "NOTHING ABOVE IS PLAYING", false },
        { 3, 0, 0, 1.95, "NOTHING ABOVE IS PLAYING", true },   // a cut still fading out
        { 3, 0, 1, 3.46, "GIVING WAY  -3.5 dB", true },
        { 8, 0, 4, 3.0, "GIVING WAY  -3.0 dB", true },
        { 2, 0, 1, 20.0, "GIVING WAY  -20.0 dB", true },       // deeper than the curve can draw
        { 2, 0, 1, 0.051, "GIVING WAY  -0.1 dB", true },
        { 2, 0, 1, 0.05, "NO COLLISIONS", false },             // not above 0.05
        { 2, 0, 1, 0.0, "NO COLLISIONS", false },
        // Told to make room for chosen tracks, rank 1 gives way like any other.
        { 1, 1, 1, 9.04, "GIVING WAY TO 1 CHOSEN TRACK  -9.0 dB", true },
        { 5, 3, 2, 2.5, "GIVING WAY TO 2 CHOSEN TRACKS  -2.5 dB", true },
        { 1, 2, 0, 0.0, "NO CHOSEN TRACK IS PLAYING", false },
        { 6, 16, 0, 1.0, "NO CHOSEN TRACK IS PLAYING", true },
        { 1, 1, 1, 0.0, "NO COLLISIONS", false },
    };
    for (const auto& c : cases)
    {
        const auto status = SpectrumView::status (qlui::giveWayRole (c.rank, c.chosen), c.maskers, c.maxDepth);
        EXPECT_EQ (status.text, c.text) << c.rank << " " << c.chosen << " " << c.maskers << " " << c.maxDepth;
        EXPECT_EQ (status.colour, c.cutColour ? kCut : ui::colours::dim) << c.text << " at " << c.maxDepth;
    }
}

TEST (SpectrumLegend, NamesWhomTheCopyMakesRoomForAndCountsThemWhileThereAreAny)
{
    using Role = qlui::GiveWayRole;
    struct Case { Role role; int maskers; const char* text; };
    const Case cases[] {
        { Role::higherRanks, 0, "HIGHER PRIORITY" },
        { Role::higherRanks, 1, "HIGHER PRIORITY (1)" },
        { Role::higherRanks, 12, "HIGHER PRIORITY (12)" },
        { Role::leads, 0, "HIGHER PRIORITY" },
        { Role::chosenTracks, 0, "CHOSEN TRACKS" },
        { Role::chosenTracks, 1, "CHOSEN TRACKS (1)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SpectrumView::maskerText (c.role, c.maskers), c.text);
}

TEST_F (Spectrum, GridLinesStandOnePixelWideAtTheirFrequencies)
{
    const auto image = paint();
    const auto row = 121;
    const auto background = image.getPixelAt (column (70.0), row);
    const auto line = background.overlaidWith (ui::colours::border.withAlpha ((juce::uint8) 0x73));

    for (const auto hz : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 })
    {
        const auto x = column (hz);
        EXPECT_TRUE (uitest::colourNear (image.getPixelAt (x, row), line, 2)) << hz << " Hz at x " << x;
        EXPECT_TRUE (uitest::colourNear (image.getPixelAt (x - 1, row), background, 1)) << hz << " Hz";
        EXPECT_TRUE (uitest::colourNear (image.getPixelAt (x + 1, row), background, 1)) << hz << " Hz";
    }
}

TEST_F (Spectrum, LimitsDarkenThePlotOutsideThemOnly)
{
    struct Case { float lowHz, highHz; std::vector<double> dark, clear; };
    const Case cases[] {
        { 20.0f, 20000.0f, {}, { 31.0, 300.0, 17500.0 } }, // limits beyond the plot's ends
        { 200.0f, 5000.0f, { 31.0, 150.0, 195.0, 5150.0, 17500.0 }, { 205.0, 1500.0, 4850.0 } },
        { 1000.0f, 1000.0f, { 150.0, 980.0, 1020.0, 17500.0 }, {} },
    };
    for (const auto& c : cases)
    {
        setParameter (proc, "low", c.lowHz);
        setParameter (proc, "high", c.highHz);
        const auto image = paint();
        const auto row = 121;
        const auto background = image.getPixelAt (8, row); // the window left of the plot
        const auto shaded = background.overlaidWith (ui::blackAt (0x59));

        for (const auto hz : c.dark)
            EXPECT_TRUE (uitest::colourNear (image.getPixelAt (column (hz), row), shaded, 1)) << c.lowHz << ".." << c.highHz << " at " << hz;
        for (const auto hz : c.clear)
            EXPECT_TRUE (uitest::colourNear (image.getPixelAt (column (hz), row), background, 1)) << c.lowHz << ".." << c.highHz << " at " << hz;
        // Never past the plot's ends, even for a limit of 20 Hz or 20 kHz.
        for (const auto x : { (int) plot.getX() - 3, (int) plot.getRight() + 3 })
            EXPECT_TRUE (uitest::colourNear (image.getPixelAt (x, row), background, 1)) << c.lowHz << ".." << c.highHz << " at x " << x;
    }
}

TEST_F (Spectrum, CutCurveIsAsDeepAsEachBandsBellAtAKnownFrequency)
{
    const auto fc = ql::bandCentreHz (kBand541Hz);
    struct Case { float focus; double hz; double depthDb; };
    const Case cases[] {
        { 0.0f, fc, 6.0 },
        { 0.0f, 2.0 * fc, 1.109 },   // 6 / (1 + 1.4^2 x 1.5^2)
        { 0.0f, 0.5 * fc, 1.109 },   // the same an octave below
        { 0.0f, 1.1 * fc, 5.600 },
        { 100.0f, 1.1 * fc, 2.407 }, // surgical: Q 6.4
    };
    for (const auto& c : cases)
    {
        SpectrumView fresh { proc };
        fresh.setSize (770, 234);
        setParameter (proc, "focus", c.focus);
        proc.meterCutDb[kBand541Hz].store (6.0f);
        proc.meterMaskerCount.store (1);

        const auto image = uitest::paintComponent (fresh);
        EXPECT_NEAR (drawnCutDb (image, c.hz), c.depthDb, 0.15) << "focus " << c.focus << " at " << c.hz << " Hz";
        EXPECT_EQ (fresh.currentStatus().text, "GIVING WAY  -6.0 dB");
    }
}

TEST_F (Spectrum, FirstPaintShowsTheMetersAndEachLaterOneMovesAThirdOfTheWay)
{
    setRank (proc, 8);
    proc.meterMaskerCount.store (1);
    proc.meterDuckDb.store (3.0f);
    setBands (proc.meterBandDb, -42.0f);

    auto image = paint();
    for (const auto hz : { 70.0, 700.0, 7000.0 })
    {
        EXPECT_NEAR (drawnCutDb (image, hz), 3.0, 0.08) << hz << " Hz";
        EXPECT_NEAR (drawnOwnY (image, hz), levelY (-42.0f), 0.5) << hz << " Hz";
    }

    // 35 % of each step at the next paint, then of what is left.
    proc.meterDuckDb.store (9.0f);
    setBands (proc.meterBandDb, -6.0f);
    image = paint();
    EXPECT_NEAR (drawnCutDb (image, 700.0), 5.1, 0.08);
    EXPECT_NEAR (drawnOwnY (image, 700.0), levelY (-29.4f), 0.5);
    EXPECT_EQ (view.currentStatus().text, "GIVING WAY  -5.1 dB");

    image = paint();
    EXPECT_NEAR (drawnCutDb (image, 700.0), 6.465, 0.08);
}

// The status is made again only when what it shows changes: each paint
// shows the depth of its own step, to a tenth, and the role and the count of
// the tracks above as they are.
TEST_F (Spectrum, EachPaintShowsTheStatusOfItsOwnStep)
{
    struct Case { float duckDb; int maskers; int rank; const char* status; };
    const Case cases[] {
        { 4.0f, 1, 4, "GIVING WAY  -4.0 dB" },   // the first paint shows the meters
        { 4.0f, 1, 4, "GIVING WAY  -4.0 dB" },
        { 4.1f, 1, 4, "GIVING WAY  -4.0 dB" },   // 4.035: the same tenth
        { 4.1f, 1, 4, "GIVING WAY  -4.1 dB" },   // 4.058
        { 4.1f, 2, 4, "GIVING WAY  -4.1 dB" },   // 4.074: only the legend's count moved
        { 4.1f, 2, 1, "PRIORITY 1 NEVER GIVES WAY" },
        { 0.0f, 2, 4, "GIVING WAY  -2.7 dB" },   // 2.654
        { 0.0f, 0, 4, "NOTHING ABOVE IS PLAYING" },
    };
    for (const auto& c : cases)
    {
        proc.meterDuckDb.store (c.duckDb);
        proc.meterMaskerCount.store (c.maskers);
        setRank (proc, c.rank);
        const auto shown = paintAndRecord (view);
        EXPECT_NE (shown.find (c.status), nullptr) << c.status << " in\n" << shown.listing();
        const auto legend = c.maskers > 0 ? "HIGHER PRIORITY (" + juce::String (c.maskers) + ")" : juce::String ("HIGHER PRIORITY");
        EXPECT_NE (shown.find (legend), nullptr) << legend << " in\n" << shown.listing();
    }
}

TEST_F (Spectrum, LevelsBeyondTheAxisStayOnItsEdges)
{
    setRank (proc, 8);
    struct Case { float db, y; };
    const Case cases[] { { -100.0f, 208.0f }, { -78.0f, 208.0f }, { -42.0f, 121.0f }, { -6.0f, 34.0f }, { 0.0f, 34.0f } };
    for (const auto& c : cases)
    {
        SpectrumView fresh { proc };
        fresh.setSize (770, 234);
        setBands (proc.meterBandDb, c.db);
        EXPECT_NEAR (drawnOwnY (uitest::paintComponent (fresh), 700.0), c.y, 0.5) << c.db << " dB";
    }
}

TEST_F (Spectrum, ThisTrackIsFilledInItsRanksColourFadingDownward)
{
    setBands (proc.meterBandDb, 0.0f);
    for (const auto rank : { 2, 7 })
    {
        setRank (proc, rank);
        const auto image = paint();
        const auto colour = qlui::rankColour (rank);
        for (const auto row : { 60, 120, 200 })
        {
            const auto t = ((float) row + 0.5f - plot.getY()) / plot.getHeight();
            const auto alpha = (float) 0x59 + ((float) 0x0a - (float) 0x59) * t;
            const auto background = image.getPixelAt (8, row);
            const auto expected = background.overlaidWith (colour.withAlpha ((juce::uint8) juce::roundToInt (alpha)));
            EXPECT_TRUE (uitest::colourNear (image.getPixelAt (column (700.0), row), expected, 3)) << "rank " << rank << " row " << row;
        }
    }
}

TEST_F (Spectrum, DashedCurveOfTheTracksAboveOnlyWhileOneIsPlaying)
{
    setBands (proc.meterMaskerDb, -42.0f);
    const auto row = (int) levelY (-42.0f);
    const auto litAndDark = [&] (const juce::Image& image)
    {
        int lit = 0, dark = 0;
        for (int x = (int) plot.getX() + 2; x < (int) plot.getRight() - 2; ++x)
        {
            const auto c = image.getPixelAt (x, row);
            const auto white = std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) > 120;
            (white ? lit : dark) += 1;
        }
        return std::pair { lit, dark };
    };

    proc.meterMaskerCount.store (0);
    EXPECT_EQ (litAndDark (paint()).first, 0);

    proc.meterMaskerCount.store (2);
    const auto [lit, dark] = litAndDark (paint());
    EXPECT_GT (lit, 300);  // 5 of every 8 px
    EXPECT_GT (dark, 150); // and the gaps
}

TEST_F (Spectrum, ShallowCutsDrawOnlyTheZeroLine)
{
    proc.meterMaskerCount.store (1);
    struct Case { float duckDb; bool curve; const char* status; };
    const Case cases[] { { 0.0f, false, "NO COLLISIONS" }, { 0.04f, false, "NO COLLISIONS" }, { 0.2f, true, "GIVING WAY  -0.2 dB" } };
    for (const auto& c : cases)
    {
        SpectrumView fresh { proc };
        fresh.setSize (770, 234);
        proc.meterDuckDb.store (c.duckDb);
        const auto image = uitest::paintComponent (fresh);
        const auto x = column (700.0);
        const auto zeroRow = (int) zeroCutY;

        EXPECT_EQ (redOverGreen (image.getPixelAt (x, zeroRow + 1)) > 60, c.curve) << c.duckDb;
        if (! c.curve)
        {
            const auto line = image.getPixelAt (8, zeroRow).overlaidWith (kCut.withAlpha ((juce::uint8) 0x59));
            EXPECT_TRUE (uitest::colourNear (image.getPixelAt (x, zeroRow), line, 2)) << c.duckDb;
            EXPECT_TRUE (uitest::colourNear (image.getPixelAt (x, zeroRow - 1), image.getPixelAt (8, zeroRow - 1), 1)) << c.duckDb;
        }
        EXPECT_EQ (fresh.currentStatus().text, c.status);
    }
}

TEST_F (Spectrum, DeepCutsAreDrawnAtFourteenDbButReportedInFull)
{
    proc.meterMaskerCount.store (1);

    proc.meterDuckDb.store (20.0f);
    auto image = paint();
    for (const auto hz : { 70.0, 700.0, 7000.0 })
        EXPECT_NEAR (drawnCutDb (image, hz), 14.0, 0.08) << hz << " Hz";
    EXPECT_EQ (view.currentStatus().text, "GIVING WAY  -20.0 dB");
    EXPECT_EQ (view.currentStatus().colour, kCut);

    // One band: clipped around its centre, the skirts free; the status tells the deepest point.
    SpectrumView fresh { proc };
    fresh.setSize (770, 234);
    proc.meterDuckDb.store (0.0f);
    proc.meterCutDb[kBand541Hz].store (20.0f);
    image = uitest::paintComponent (fresh);
    const auto fc = ql::bandCentreHz (kBand541Hz);
    EXPECT_NEAR (drawnCutDb (image, fc), 14.0, 0.08);
    EXPECT_LT (drawnCutDb (image, 2.0 * fc), 6.0);
    EXPECT_EQ (fresh.currentStatus().text, "GIVING WAY  -20.0 dB");
}

TEST_F (Spectrum, BandCutsBelowTwoHundredthsOfADbDoNotShapeTheCurve)
{
    // Broad bells: 24 bands of 0.02 dB add up to 0.07 dB.
    setParameter (proc, "focus", 0.0f);
    proc.meterMaskerCount.store (1);

    setBands (proc.meterCutDb, 0.019f);
    SpectrumView below { proc };
    below.setSize (770, 234);
    uitest::paintComponent (below);
    EXPECT_EQ (below.currentStatus().text, "NO COLLISIONS");

    setBands (proc.meterCutDb, 0.021f);
    SpectrumView at { proc };
    at.setSize (770, 234);
    uitest::paintComponent (at);
    EXPECT_EQ (at.currentStatus().text, "GIVING WAY  -0.1 dB");
}

TEST_F (Spectrum, WhenTheTrackAboveStopsTheCutFadesUnderTheNewStatus)
{
    proc.meterMaskerCount.store (1);
    proc.meterDuckDb.store (3.0f);
    paint();

    proc.meterMaskerCount.store (0);
    proc.meterDuckDb.store (0.0f);
    const auto image = paint();
    EXPECT_NEAR (drawnCutDb (image, 700.0), 1.95, 0.08);
    EXPECT_EQ (view.currentStatus().text, "NOTHING ABOVE IS PLAYING");
    EXPECT_EQ (view.currentStatus().colour, kCut);

    // 3 dB x 0.65^n: 0.062 dB after nine paints, 0.040 dB after ten.
    for (int n = 2; n <= 9; ++n)
        paint();
    EXPECT_EQ (view.currentStatus().colour, kCut);
    paint();
    EXPECT_EQ (view.currentStatus().colour, ui::colours::dim);
}

TEST_F (Spectrum, ViewsTooSmallForTheirStripsStillPaint)
{
    proc.meterMaskerCount.store (1);
    proc.meterDuckDb.store (6.0f);
    setBands (proc.meterBandDb, -30.0f);
    setBands (proc.meterMaskerDb, -30.0f);
    for (const auto size : { juce::Point<int> { 0, 0 }, { 1, 1 }, { 20, 20 }, { 32, 24 }, { 40, 60 }, { 60, 40 } })
    {
        view.setSize (size.x, size.y);
        const auto image = uitest::paintImage (80, 80, [&] (juce::Graphics& g) { view.paint (g); });
        EXPECT_TRUE (image.isValid()) << size.x << " x " << size.y;
    }
}

TEST (SpectrumWithAudio, ShowsTheCutOfTheCopyThatGivesWayAndNoneOnTheLead)
{
    ql::ScopedHeldClock clock;
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    PriorityProcessor lead, pad;
    setRank (lead, 1);
    setRank (pad, 8); // a blue spectrum, apart from the red of the cut
    setParameter (pad, "depth", 9.0f);

    const auto shared = ql::bandCentreHz (12);
    Player leadPlayer (lead, tone (shared, 0.3f, rate), rate, block);
    Player padPlayer (pad, sum (tone (shared, 0.2f, rate), tone (100.0, 0.2f, rate)), rate, block);
    playTogether ({ &leadPlayer, &padPlayer }, 1.0);

    SpectrumView leadView { lead }, padView { pad };
    leadView.setSize (770, 234);
    padView.setSize (770, 234);
    uitest::paintComponent (leadView);
    const auto image = uitest::paintComponent (padView);

    const auto padStatus = padView.currentStatus();
    EXPECT_TRUE (padStatus.text.startsWith ("GIVING WAY  -")) << padStatus.text;
    EXPECT_GT (shownDepth (padStatus), 3.0);
    EXPECT_EQ (padStatus.colour, kCut);

    // The deepest drawn point is at the shared tone; 100 Hz is left alone.
    const auto zeroCutY = 36.0f, pxPerDb = 0.42f * 174.0f / 12.0f;
    const auto x = [] (double hz) { return (int) (16.0f + 738.0f * (float) (std::log (hz / 30.0) / std::log (600.0))); };
    const auto rowShared = strokeRow (image, x (shared), (int) zeroCutY + 2, 140, redOverGreen, 40);
    EXPECT_GT ((rowShared - zeroCutY) / pxPerDb, 3.0);
    EXPECT_LT (redOverGreen (image.getPixelAt (x (100.0), (int) zeroCutY + 4)), 40);

    EXPECT_EQ (leadView.currentStatus().text, "PRIORITY 1 NEVER GIVES WAY");
    EXPECT_EQ (leadView.currentStatus().colour, ui::colours::dim);
}

// The rank-1 copy told to make room for a rank-5 track cuts, and says so.
TEST (SpectrumWithAudio, ALeadToldToMakeRoomForAChosenTrackSaysWhomForAndHowMuch)
{
    ql::ScopedHeldClock clock;
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    PriorityProcessor lead, keys;
    setRank (lead, 1);
    setRank (keys, 5);
    setParameter (lead, "depth", 9.0f);
    lead.apvts.state.setProperty ("targets", juce::String (keys.getUid()), nullptr);
    lead.timerCallback();
    keys.timerCallback();

    const auto shared = ql::bandCentreHz (12);
    Player leadPlayer (lead, tone (shared, 0.2f, rate), rate, block);
    Player keysPlayer (keys, tone (shared, 0.3f, rate), rate, block);
    playTogether ({ &leadPlayer, &keysPlayer }, 1.0);

    SpectrumView view { lead };
    view.setSize (770, 234);
    uitest::paintComponent (view);

    const auto status = view.currentStatus();
    EXPECT_TRUE (status.text.startsWith ("GIVING WAY TO 1 CHOSEN TRACK  -")) << status.text;
    EXPECT_GT (shownDepth (status), 3.0);
    EXPECT_EQ (SpectrumView::maskerText (qlui::giveWayRole (lead.currentParams().rank, lead.currentParams().targetCount),
                                         lead.meterMaskerCount.load()),
               "CHOSEN TRACKS (1)");
}

// A copy its host has not called yet, or has stopped calling, paints silence:
// nothing of this track's fill stands in the plot and nothing is given way to.
TEST (SpectrumWhenSilent, ShowsTheFloorBeforeTheFirstBlockAndAfterTheHostStops)
{
    ql::ScopedHeldClock clock;
    constexpr double rate = 48000.0;
    PriorityProcessor lead, pad;
    setRank (lead, 1);
    setRank (pad, 8);
    SpectrumView view { pad };
    view.setSize (770, 234);

    // Below the 0 dB cut line, between grid lines, inside the limits: only the
    // window itself when the track is silent.
    const auto column = (int) (16.0f + 738.0f * (float) (std::log (700.0 / 30.0) / std::log (600.0)));
    const auto tinted = [column] (const juce::Image& image)
    {
        std::vector<int> rows;
        for (const auto row : { 40, 60, 90, 120, 150, 180, 200 })
            if (! uitest::colourNear (image.getPixelAt (column, row), image.getPixelAt (8, row), 2))
                rows.push_back (row);
        return rows;
    };

    EXPECT_EQ (tinted (uitest::paintComponent (view)), std::vector<int> {}) << "before the first block";
    EXPECT_EQ (view.currentStatus().text, "NOTHING ABOVE IS PLAYING");

    Player leadPlayer (lead, noise (0.3f, 3), rate, 480);
    Player padPlayer (pad, noise (0.3f, 4), rate, 480);
    playTogether ({ &leadPlayer, &padPlayer }, 0.5);
    for (int i = 0; i < 20; ++i)
        uitest::paintComponent (view);
    EXPECT_FALSE (tinted (uitest::paintComponent (view)).empty()) << "playing";
    EXPECT_EQ (view.currentStatus().text.substring (0, 10), "GIVING WAY");

    clock.advance (ql::kPlayingWindowMs - 1.0);
    EXPECT_EQ (view.currentStatus().text.substring (0, 10), "GIVING WAY") << "still within the playing window";

    clock.advance (1.0);
    EXPECT_EQ (view.currentStatus().text, "NOTHING ABOVE IS PLAYING") << "the host stopped";
    for (int i = 0; i < 20; ++i)
        uitest::paintComponent (view);
    EXPECT_EQ (tinted (uitest::paintComponent (view)), std::vector<int> {}) << "after the host stopped";

    playTogether ({ &leadPlayer, &padPlayer }, 0.01);
    EXPECT_NE (view.currentStatus().text, "NOTHING ABOVE IS PLAYING") << "called again";
}

// For the thread sanitizer: the view reads only atomics the audio thread writes.
TEST (SpectrumWithAudio, PaintsWhileTheAudioThreadWritesTheMeters)
{
    constexpr double rate = 48000.0;
    PriorityProcessor lead, pad;
    setRank (lead, 1);
    setRank (pad, 5);
    Player leadPlayer (lead, noise (0.3f, 7), rate, 256);
    Player padPlayer (pad, noise (0.3f, 8), rate, 256);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        while (! stop.load())
            playTogether ({ &leadPlayer, &padPlayer }, 0.01);
    });

    SpectrumView view { pad };
    view.setSize (770, 234);
    for (int i = 0; i < 60; ++i)
        uitest::paintComponent (view);

    stop.store (true);
    audio.join();
    EXPECT_TRUE (view.currentStatus().text.isNotEmpty());
}

// Less than a quarter pixel is not seen: while the meters drift that little,
// however long, the view asks for no repaint; a point that would move a
// quarter pixel or more is drawn again.
TEST_F (Spectrum, DriftsUnderAQuarterPixelAreNotDrawn)
{
    setRank (proc, 8);
    proc.meterMaskerCount.store (1);
    proc.meterDuckDb.store (3.0f);
    setBands (proc.meterBandDb, -42.0f);
    setBands (proc.meterMaskerDb, -30.0f);
    MemoryWindow window (view);
    paint();
    window.takeDirty();

    // 0.1 dB is 0.24 px on the level axis, 0.03 dB 0.18 px on the cut's.
    setBands (proc.meterBandDb, -41.9f);
    setBands (proc.meterMaskerDb, -30.1f);
    proc.meterDuckDb.store (3.03f);
    for (int step = 0; step < 30; ++step)
    {
        view.update();
        EXPECT_TRUE (window.takeDirty().isEmpty()) << "step " << step;
    }

    const auto plotPixels = plot.getSmallestIntegerContainer();
    for (const auto& move : std::vector<std::function<void()>> { [&] { setBands (proc.meterBandDb, -41.7f); },
                                                                 [&] { setBands (proc.meterMaskerDb, -30.4f); },
                                                                 [&] { proc.meterDuckDb.store (3.2f); } })
    {
        move();
        view.update();
        EXPECT_TRUE (window.takeDirty().intersects (plotPixels));
        paint();
    }
}

// A repaint draws again only around the curves that moved; what it shows must
// be what drawing the whole window afresh shows. A change of scale makes a
// view draw everything, so the second view, painted at alternating scales,
// draws afresh on every other step.
TEST_F (Spectrum, AnIncrementalRepaintShowsWhatAWholeRedrawShows)
{
    setParameter (proc, "rank", 4.0f);
    SpectrumView whole { proc };
    whole.setSize (view.getWidth(), view.getHeight());
    const auto paintDoubled = [&] {
        juce::Image image (juce::Image::ARGB, whole.getWidth() * 2, whole.getHeight() * 2, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        whole.paintEntireComponent (g, false);
    };

    std::mt19937 random (7);
    std::uniform_real_distribution<float> level (-80.0f, 0.0f), depth (0.0f, 9.0f);
    for (int step = 0; step < 40; ++step)
    {
        // Some steps move a little, some jump; the cut and the curve above come and go.
        const auto jump = step % 5 == 0;
        for (size_t k = 0; k < ql::kNumBands; ++k)
        {
            proc.meterBandDb[k].store (jump ? level (random) : proc.meterBandDb[k].load() + 0.1f * level (random) / 8.0f);
            proc.meterMaskerDb[k].store (level (random));
            proc.meterCutDb[k].store (step % 12 >= 9 ? 0.0f : depth (random));
        }
        proc.meterMaskerCount.store (step % 7 == 3 ? 0 : 2);
        proc.meterDuckDb.store (step % 11 == 4 ? 3.0f : 0.0f);
        // A new rank paints this track in another colour.
        if (step == 21)
            setParameter (proc, "rank", 6.0f);

        const auto inSteps = paint();
        if (step % 2 == 0)
        {
            paintDoubled();
            continue;
        }

        const auto afresh = uitest::paintComponent (whole);
        int differing = 0;
        for (int y = 0; y < afresh.getHeight(); ++y)
            for (int x = 0; x < afresh.getWidth(); ++x)
                differing += inSteps.getPixelAt (x, y) != afresh.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "step " << step;
    }
}
