#pragma once

#include "processor/Clock.h"
#include "processor/PluginProcessor.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/SetParameter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace edtest
{
// Copies of the plug-in in one process, as a host loads them on its tracks.
class Copies : public ::testing::Test
{
protected:
    ~Copies() override { copies.clear(); }

    PriorityProcessor& add (const juce::String& name = {}, int rank = 4)
    {
        auto& p = *copies.emplace_back (std::make_unique<PriorityProcessor>());
        if (name.isNotEmpty())
            nameTrack (p, name);
        setRank (p, rank);
        return p;
    }

    static void nameTrack (PriorityProcessor& p, const juce::String& name)
    {
        juce::AudioProcessor::TrackProperties properties;
        properties.name = name;
        p.updateTrackProperties (properties);
    }

    // Sets the "rank" parameter and lets the copy publish it, as its timer would.
    static void setRank (PriorityProcessor& p, int rank)
    {
        testing_support::setParameter (p, "rank", (float) (rank - 1));
        p.timerCallback();
    }

    static ql::Slot& slotOf (PriorityProcessor& p) { return p.getNetwork().slots[(size_t) p.getSlotIndex()]; }

    // Makes a copy look as if its audio thread had just published this level and cut.
    static void publishPlaying (PriorityProcessor& p, float levelDb, float cutDb)
    {
        auto& slot = slotOf (p);
        slot.levelDb.store (levelDb);
        slot.cutDb.store (cutDb);
        slot.lastActiveMs.store (ql::Clock::nowMs());
        p.meterBlockMs.store (ql::Clock::nowMs());
    }

    // Delivers what clicks and async updates have posted so far.
    static void dispatchPending() { ASSERT_TRUE (testing_support::dispatchPending()); }

    // "Playing" and "idle" are judged against this clock, not the machine's.
    ql::ScopedHeldClock clock;
    std::vector<std::unique_ptr<PriorityProcessor>> copies;
};
} // namespace edtest
