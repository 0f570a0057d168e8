#include "ui/FrameTicker.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr double kPeriod = ui::FrameTicker::kPeriodMs;

// The times of the ticks a pacer picks from frames every gapMs over seconds.
std::vector<double> ticksOnFrames (ui::FramePacer& pacer, double gapMs, double fromMs, double seconds)
{
    std::vector<double> ticks;
    for (auto t = fromMs; t < fromMs + seconds * 1000.0; t += gapMs)
        if (pacer.frameArrived (t))
            ticks.push_back (t);
    return ticks;
}

struct DisplayRate
{
    double hz;
    double ticksPerSecond;    // what a view on it should show
};

class FramePacerAtRate : public ::testing::TestWithParam<DisplayRate>
{
};

// At any display rate the view moves as often as on a 33 ms timer (or on
// every frame, where frames come more seldom), never twice within a frame
// and never bunched: no gap between ticks is shorter than the period less a frame.
TEST_P (FramePacerAtRate, KeepsThePeriodOnAverage)
{
    const auto rate = GetParam();
    const auto gap = 1000.0 / rate.hz;
    ui::FramePacer pacer (kPeriod);
    const auto ticks = ticksOnFrames (pacer, gap, 5000.0, 10.0);

    ASSERT_GT (ticks.size(), 2u);
    const auto perSecond = (double) (ticks.size() - 1) / ((ticks.back() - ticks.front()) / 1000.0);
    EXPECT_NEAR (perSecond, rate.ticksPerSecond, rate.ticksPerSecond * 0.02);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE (ticks[i] - ticks[i - 1], std::min (kPeriod, gap) - gap * 0.5 - 1.0e-6) << "at tick " << i;
}

INSTANTIATE_TEST_SUITE_P (Displays, FramePacerAtRate,
                          ::testing::Values (DisplayRate { 24.0, 24.0 }, DisplayRate { 30.0, 30.0 },
                                             DisplayRate { 50.0, 1000.0 / kPeriod }, DisplayRate { 60.0, 1000.0 / kPeriod },
                                             DisplayRate { 75.0, 1000.0 / kPeriod }, DisplayRate { 100.0, 1000.0 / kPeriod },
                                             DisplayRate { 144.0, 1000.0 / kPeriod }, DisplayRate { 240.0, 1000.0 / kPeriod }));

TEST (FramePacer, AfterAPauseTicksAtOnceWithoutCatchingUp)
{
    ui::FramePacer pacer (kPeriod);
    ticksOnFrames (pacer, 10.0, 0.0, 1.0);
    // The frames stop for a second (a window hidden), then come again.
    EXPECT_TRUE (pacer.frameArrived (2000.0));
    const auto after = ticksOnFrames (pacer, 10.0, 2010.0, 0.1);
    ASSERT_FALSE (after.empty());
    EXPECT_GE (after.front() - 2000.0, kPeriod - 5.0) << "ticks bunched to make up for the pause";
}

TEST (FramePacer, KnowsWhenFramesStop)
{
    ui::FramePacer pacer (kPeriod);
    EXPECT_TRUE (pacer.framesStopped (0.0, 200.0)) << "no frame ever came";
    pacer.frameArrived (1000.0);
    EXPECT_FALSE (pacer.framesStopped (1150.0, 200.0));
    EXPECT_TRUE (pacer.framesStopped (1201.0, 200.0));
}

// A ticker on a component no display shows.
class FrameTickerOffScreen : public ::testing::Test
{
protected:
    juce::Component view;
    int ticks = 0;
    ui::FrameTicker ticker { view, [this] { ++ticks; } };
};

TEST_F (FrameTickerOffScreen, TicksFromATimerWhenNoFramesCome)
{
    ticker.start();
    EXPECT_TRUE (testing_support::dispatchUntil ([this] { return ticks >= 3; }));
    EXPECT_FALSE (ticker.ridesFrames());
}

TEST_F (FrameTickerOffScreen, RidesFramesWhileTheyComeAndGoesBackToTheTimerWhenTheyStop)
{
    ticker.start();
    ticker.frameArrived();
    EXPECT_TRUE (ticker.ridesFrames());
    EXPECT_EQ (ticks, 1) << "the first frame after starting ticks at once";

    // No more frames: the timer takes the ticks over again.
    EXPECT_TRUE (testing_support::dispatchUntil ([this] { return ! ticker.ridesFrames() && ticks >= 3; }));
}

TEST_F (FrameTickerOffScreen, StoppedTicksNeitherOnFramesNorOnTheTimer)
{
    ticker.start();
    ticker.stop();
    ticker.frameArrived();
    // A bound well past several periods; nothing may come in it.
    testing_support::dispatchUntil ([] { return false; }, 300.0);
    EXPECT_EQ (ticks, 0);
    EXPECT_FALSE (ticker.isTicking());
}
} // namespace
