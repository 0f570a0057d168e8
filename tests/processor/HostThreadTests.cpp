#include "StateHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <shared_mutex>
#include <thread>

using namespace testing_state;

namespace
{
constexpr int kCopies = 16;
constexpr int kThreads = 16;
constexpr int kBlock = 256;

// Short in the normal suite; the sanitizer scripts run it for minutes.
double stressSeconds()
{
    const auto* text = std::getenv ("QUILLET_STRESS_SECONDS");
    return text != nullptr ? std::atof (text) : 2.0;
}

// A copy as a host holds it: calls may come from any thread at once, but the
// copy is never destroyed while a call is in progress.
struct HostedCopy
{
    std::shared_mutex inUse;
    std::unique_ptr<PriorityProcessor> processor;

    void make()
    {
        processor = std::make_unique<PriorityProcessor>();
        processor->setPlayConfigDetails (2, 2, 48000.0, kBlock);
        processor->prepareToPlay (48000.0, kBlock);
    }
};

enum class Role
{
    audio,
    programs,
    states,
    automation,
    trackNames
};

// What one host thread does to a copy, by its role.
void actOnce (Role role, HostedCopy& copy, std::vector<HostedCopy>& all, std::mt19937& random,
              juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto pick = [&random] (int count) { return (int) (random() % (unsigned) count); };

    if (role == Role::states && pick (40) == 0)
    {
        // The host closes the copy and opens a new one in its place.
        const std::unique_lock lock (copy.inUse);
        copy.processor.reset();
        copy.make();
        return;
    }

    const std::shared_lock lock (copy.inUse);
    auto& p = *copy.processor;

    switch (role)
    {
        case Role::audio:
        {
            const auto n = 1 + pick (kBlock);
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, 0.3f * (float) std::sin (0.05 * i + ch));

            // Parameter changes also arrive on the audio thread.
            if (pick (4) == 0)
                p.getParameters()[pick (p.getParameters().size())]->setValueNotifyingHost ((float) pick (1000) / 1000.0f);

            p.processBlock (buffer, midi);
            break;
        }
        case Role::programs:
            p.setCurrentProgram (pick (p.getNumPrograms()));
            (void) p.getCurrentProgram();
            (void) p.getProgramName (pick (p.getNumPrograms()));
            break;
        case Role::states:
        {
            auto& other = all[(size_t) pick (kCopies)];
            if (&other == &copy)
            {
                restore (p, stateOf (p));
                break;
            }

            // Another copy's state: its lock is only tried, so two threads
            // swapping states never wait for each other.
            std::shared_lock otherLock (other.inUse, std::try_to_lock);
            if (otherLock.owns_lock())
                restore (p, stateOf (*other.processor));
            break;
        }
        case Role::automation:
        {
            auto* parameter = p.getParameters()[pick (p.getParameters().size())];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost ((float) pick (1000) / 1000.0f);
            parameter->endChangeGesture();
            break;
        }
        case Role::trackNames:
            p.updateTrackProperties ({ "Track " + juce::String (pick (100)), {} });
            break;
    }
}

// What the views of every copy do on the message thread. A copy that a host
// thread is replacing is skipped, as a closing copy's window is gone.
void actAsTheViews (std::vector<HostedCopy>& all, std::mt19937& random)
{
    const auto pick = [&random] (int count) { return (int) (random() % (unsigned) count); };
    auto& copy = all[(size_t) pick (kCopies)];
    std::shared_lock lock (copy.inUse, std::try_to_lock);

    if (! lock.owns_lock())
        return;

    auto& p = *copy.processor;
    const auto otherSlot = pick (ql::kNumSlots);
    p.requestRank (otherSlot, 1 + pick (8));
    p.requestEq (otherSlot, pick (ql::kEqSize), (float) pick (100));
    (void) p.eqOf (otherSlot);
    (void) p.nameOf (otherSlot);
    (void) p.currentParams();

    // The room menu writes the targets, then syncs at once.
    p.apvts.state.setProperty ("targets", juce::String (pick (1000)) + "," + juce::String (pick (1000)), nullptr);
    p.timerCallback();

    if (pick (20) == 0)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }
}
} // namespace

// Hosts call programs, states, automation and track names on threads of their
// own, and close and open copies, while the audio threads run and the message
// thread runs every timer: every copy's sync, the parameter trees' flushes
// and open editors. Under ThreadSanitizer and AddressSanitizer
// (scripts/sanitize.sh) this must report nothing.
TEST (HostThreads, SixteenCopiesOnSixteenThreadsWhileTheMessageThreadRunsEveryTimer)
{
    std::vector<HostedCopy> copies (kCopies);
    for (auto& copy : copies)
        copy.make();

    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * stressSeconds();
    std::atomic<int> running { kThreads };
    std::vector<std::thread> hosts;

    for (int t = 0; t < kThreads; ++t)
    {
        hosts.emplace_back ([&, t]
        {
            const auto role = (Role) (t % 5);
            std::mt19937 random ((unsigned) t);
            juce::AudioBuffer<float> buffer (2, kBlock);
            juce::MidiBuffer midi;

            while (juce::Time::getMillisecondCounterHiRes() < end)
            {
                // The audio threads each keep to their own copies, as a host's do.
                const auto index = role == Role::audio ? (t / 5) * 4 + (int) (random() % 4) : (int) (random() % kCopies);
                actOnce (role, copies[(size_t) index], copies, random, buffer, midi);

                if (role != Role::audio)
                    std::this_thread::sleep_for (std::chrono::microseconds (random() % 500));
            }

            --running;
        });
    }

    std::mt19937 random (99);
    while (running.load() > 0)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        actAsTheViews (copies, random);
    }

    for (auto& h : hosts)
        h.join();

    // Every copy still saves a state that another copy takes.
    PriorityProcessor check;
    for (auto& copy : copies)
    {
        setParameter (*copy.processor, "depth", 7.5f);
        restore (check, stateOf (*copy.processor));
        EXPECT_FLOAT_EQ (plainValue (check, "depth"), 7.5f);
    }

    // Every closed copy gave its slot back.
    copies.clear();
    PriorityProcessor fresh;
    EXPECT_EQ (fresh.getSlotIndex(), 0);
}
