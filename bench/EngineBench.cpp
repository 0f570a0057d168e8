// How fast one copy runs when every dip is active, with 1, 8 and 64 copies
// in one process (48 kHz stereo, blocks of 512), once with the masker steady
// (the cuts settle and stay) and once with its level moving from block to
// block (every cut moves all the time). Besides the real-time factor
// it prints the ratio to a bare loop of as many biquad section-steps as the
// engine's per-frame filtering (48 analysis band-passes, 24 dips x 2 channels),
// measured in the same run, so figures from different machines compare.

#include "processor/PluginProcessor.h"
#include "tests/support/SetParameter.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kSectionStepsPerFrame = 96;

using Clock = std::chrono::steady_clock;
using testing_support::setParameter;

// A copy ranked above every benchmarked copy, loud in every band, that
// exists only as its registry slot.
struct FakeMasker
{
    explicit FakeMasker (ql::Network& n) : network (n), slot (ql::claimSlot (n))
    {
        network.slots[(size_t) slot].rank.store (1);
        setLevel (-40.0f);
    }

    ~FakeMasker() { ql::releaseSlot (network, slot); }

    void setLevel (float db)
    {
        auto& s = network.slots[(size_t) slot];
        s.levelDb.store (db);
        ql::Slot::fill (s.fastBandsDb, db);
    }

    void keepPlaying() { network.slots[(size_t) slot].lastActiveMs.store (juce::Time::getMillisecondCounterHiRes()); }

    ql::Network& network;
    int slot;
};

// Block b of a long signal, wrapping around at its end.
void copyBlock (const juce::AudioBuffer<float>& signal, int b, juce::AudioBuffer<float>& block)
{
    const auto blocksInSignal = signal.getNumSamples() / kBlock;
    for (int ch = 0; ch < 2; ++ch)
        block.copyFrom (ch, 0, signal, ch, (b % blocksInSignal) * kBlock, kBlock);
}

// One round of the same number of section-steps per frame as the engine,
// without anything else: seconds per block.
double timeBareLoop (const juce::AudioBuffer<float>& noise, int blocks)
{
    constexpr int sectionsPerChannel = kSectionStepsPerFrame / 2;
    ql::Biquad section { 0.2, 0.1, 0.05, -0.3, 0.1 };
    double state[2][sectionsPerChannel][2] {};
    juce::AudioBuffer<float> buffer (2, kBlock);

    const auto start = Clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        copyBlock (noise, b, buffer);
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* x = buffer.getWritePointer (ch);
            for (int s = 0; s < sectionsPerChannel; ++s)
                for (int i = 0; i < kBlock; ++i)
                    x[i] = (float) section.process (x[i], state[ch][s][0], state[ch][s][1]);
        }
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return elapsed.count() / blocks;
}

struct Result
{
    int copies;
    double secondsPerCopyBlock;
    double bareSecondsPerBlock;
    int activeDips;
};

// The masker takes one of the 64 registry slots, so at most 63 copies can
// give way to it.
Result runCopies (int copies, const juce::AudioBuffer<float>& noise, int blocks, bool moving)
{
    juce::SharedResourcePointer<ql::Network> network;
    FakeMasker masker (*network);

    std::vector<std::unique_ptr<PriorityProcessor>> processors;
    for (int i = 0; i < juce::jmin (copies, ql::kNumSlots - 1); ++i)
    {
        auto p = std::make_unique<PriorityProcessor>();
        setParameter (*p, "rank", 3); // rank 4
        setParameter (*p, "depth", 12.0f);
        setParameter (*p, "sensitivity", 100.0f);
        setParameter (*p, "low", 20.0f);
        setParameter (*p, "high", 20000.0f);
        p->prepareToPlay (kRate, kBlock);
        processors.push_back (std::move (p));
    }

    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;

    const auto processAll = [&] (int count)
    {
        for (int b = 0; b < count; ++b)
        {
            // Between -61 and -53 dB the masker weighs 0.1 to 0.9 at full
            // sensitivity, so every target, and every cut after it, keeps moving.
            if (moving)
                masker.setLevel (-57.0f + 4.0f * std::sin ((float) b * 0.17f));

            masker.keepPlaying();
            for (auto& p : processors)
            {
                copyBlock (noise, b, buffer);
                p->processBlock (buffer, midi);
            }
        }
    };

    processAll (200); // let every cut settle

    // Other work on the machine only ever slows a round down: keep the
    // fastest, and time the bare loop between the rounds so both see the
    // machine alike.
    double fastest = 1e30, bare = 1e30;
    for (int round = 0; round < 9; ++round)
    {
        bare = std::min (bare, timeBareLoop (noise, 40));

        const auto start = Clock::now();
        processAll (blocks);
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        fastest = std::min (fastest, elapsed.count());
    }

    int active = 0;
    for (const auto& cut : processors.front()->meterCutDb)
        active += cut.load() >= 0.02f ? 1 : 0;

    const auto running = (int) processors.size();
    return { running, fastest / (blocks * running), bare, active };
}

} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;

    // A second of noise, so that even the 40 Hz band hears something.
    juce::AudioBuffer<float> noise (2, (int) kRate);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, uniform (random));

    const auto blockSeconds = kBlock / kRate;

    std::printf ("cuts    copies  active dips  x real time per copy  share of one core  ratio to bare loop\n");
    for (bool moving : { false, true })
    {
        for (int copies : { 1, 8, 64 })
        {
            const auto result = runCopies (copies, noise, juce::jmax (20, 1000 / copies), moving);
            const auto realTime = blockSeconds / result.secondsPerCopyBlock;
            std::printf ("%-6s  %6d  %11d  %20.0f  %16.1f%%  %18.2f\n", moving ? "moving" : "steady", result.copies,
                         result.activeDips, realTime, 100.0 * result.copies / realTime,
                         result.secondsPerCopyBlock / result.bareSecondsPerBlock);
        }
    }
    return 0;
}
