#include "StateHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testing_state;

// Hosts call construction, state, programs and the track name on threads of
// their own while the message thread runs every copy's timers. Run under
// ThreadSanitizer (scripts/tsan.sh) this must report nothing.
TEST (HostThreads, StateProgramsAndNamesOffTheMessageThreadWhileTimersRun)
{
    auto neighbour = std::make_unique<PriorityProcessor>();
    const auto saved = stateOf (*neighbour);
    std::atomic<int> running { 4 };
    std::vector<std::thread> hosts;

    for (int t = 0; t < 4; ++t)
    {
        hosts.emplace_back ([&, t]
        {
            for (int round = 0; round < 15; ++round)
            {
                PriorityProcessor p;
                p.updateTrackProperties ({ "Track on thread " + juce::String (t) });
                p.prepareToPlay (48000.0, 256);
                p.setCurrentProgram ((t + round) % p.getNumPrograms());
                restore (p, saved);
                restore (p, stateOf (p));
                p.apvts.state.setProperty ("targets", juce::String (neighbour->getUid()), nullptr);

                juce::AudioBuffer<float> buffer (2, 256);
                juce::MidiBuffer midi;
                for (int block = 0; block < 8; ++block)
                {
                    buffer.clear();
                    p.processBlock (buffer, midi);
                }

                (void) p.getCurrentProgram();
                juce::Thread::sleep (10);
            }

            --running;
        });
    }

    while (running.load() > 0)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        neighbour->requestRank (neighbour->getSlotIndex(), 3);
    }

    for (auto& h : hosts)
        h.join();

    neighbour.reset();
    PriorityProcessor fresh;
    EXPECT_EQ (fresh.getSlotIndex(), 0);
}
