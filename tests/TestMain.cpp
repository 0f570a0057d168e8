#include "processor/Clock.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE's message manager and timers exist for the whole run, as in a host.
// "Playing" and "idle" are judged against a held clock, so no test depends
// on how fast the machine runs; a test that wants time to pass advances it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    const ql::ScopedHeldClock clock;
    return RUN_ALL_TESTS();
}
