#include "ui/FrameTicker.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/WindowManagerAtoms.h"

#include <gtest/gtest.h>

// A view's ticks on a real display: the view sits inside a window of its
// host's, as a plug-in's window does, and takes that window's frames.
namespace
{
class OnScreenFrames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display (DISPLAY is unset): scripts/run-tests.sh runs these under Xvfb";
        ASSERT_TRUE (holdWindowManagerAtoms()) << "the X display cannot be opened";
        host.setBounds (40, 40, 300, 200);
        view.setBounds (10, 10, 100, 100);
        host.addAndMakeVisible (view);
    }

    void TearDown() override
    {
        ticker.stop();
        host.removeFromDesktop();
    }

    void showHost()
    {
        host.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        host.setVisible (true);
    }

    juce::Component host, view;
    int ticks = 0;
    ui::FrameTicker ticker { view, [this] { ++ticks; } };
};

TEST_F (OnScreenFrames, AViewInAWindowTicksOnItsFramesAndFromATimerOnceTheWindowGoes)
{
    ticker.start();
    showHost();
    ASSERT_TRUE (testing_support::dispatchUntil ([this] { return ticker.ridesFrames() && ticks >= 10; }))
        << "the view never took its window's frames (" << ticks << " ticks)";

    // The window closes while the view lives on: the timer takes the ticks over.
    host.removeFromDesktop();
    const auto before = ticks;
    EXPECT_TRUE (testing_support::dispatchUntil ([&] { return ! ticker.ridesFrames() && ticks >= before + 3; }));
}
} // namespace
