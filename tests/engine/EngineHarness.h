/*
 * Drives PriorityProcessor copies with synthetic input and fakes other copies in a ql::Network for
 * engine tests. A Signal maps a channel and a sample index to a value, and tone, noise, silence
 * and sum build them. Player prepares one processor once; each playBlock then fills the next
 * stretch of the signal, keeping a running position so blocks join without a gap, and processes a
 * copy of it in place. playTogether interleaves several players block by block, FakeCopy claims a
 * registry slot and writes its fields directly until destruction, and amplitudeAt and maxCut read
 * results back.
 */
#pragma once

#include "processor/engine/MaskerScan.h"
#include "processor/PluginProcessor.h"
#include "tests/support/SetParameter.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>

namespace testing_support
{
// The stored value is rank minus one: rank 1 is written as 0.0, rank 3 as 2.0.
inline void setRank (PriorityProcessor& p, int rank) { setParameter (p, "rank", (float) (rank - 1)); }

// A signal as a function of the sample index, the same on every input channel
// unless it says otherwise.
using Signal = std::function<float (int channel, long long index)>;

inline Signal tone (double hz, float amplitude, double rate)
{
    // The phase comes from the absolute index, so the tone keeps no state and blocks of any size
    // join seamlessly; e.g. 1000 Hz at 48000 Hz repeats every 48 samples.
    return [=] (int, long long i) { return amplitude * (float) std::sin (2.0 * M_PI * hz * (double) i / rate); };
}

inline Signal sum (Signal a, Signal b)
{
    return [=] (int ch, long long i) { return a (ch, i) + b (ch, i); };
}

inline Signal noise (float amplitude, unsigned seed = 1)
{
    // The generator sits behind a shared_ptr so the const lambda and every copy of it draw from
    // one stream; values follow call order, not the index, so each channel and each block gets
    // fresh draws.
    auto random = std::make_shared<std::mt19937> (seed);
    return [=] (int, long long) { return amplitude * std::uniform_real_distribution<float> (-1.0f, 1.0f) (*random); };
}

inline Signal silence()
{
    return [] (int, long long) { return 0.0f; };
}

// Feeds one copy block by block and keeps its last output block.
struct Player
{
    Player (PriorityProcessor& p, Signal s, double r, int block, int ins = 2, int outs = 2)
        : processor (p), signal (std::move (s)), rate (r), blockSize (block), numIns (ins), numOuts (outs)
    {
        processor.setPlayConfigDetails (numIns, numOuts, rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        // Both buffers get max(numIns, numOuts) channels so in-place processing has room for every
        // output channel.
        input.setSize (juce::jmax (numIns, numOuts), blockSize);
        output.setSize (juce::jmax (numIns, numOuts), blockSize);
    }

    void playBlock (int length = -1)
    {
        const auto n = length < 0 ? blockSize : length;
        // Resizes to the block length without reallocating, then clear zeroes every channel, so
        // channels past numIns reach the processor silent.
        input.setSize (input.getNumChannels(), n, false, false, true);
        input.clear();
        for (int ch = 0; ch < numIns; ++ch)
            for (int i = 0; i < n; ++i)
                input.setSample (ch, i, signal (ch, position + i));
        position += n;

        // The processor works on a copy in place, leaving input as the dry block.
        output.makeCopyOf (input, true);
        processor.processBlock (output, midi);
    }

    void playSeconds (double seconds)
    {
        // Rounds up to whole blocks: 1 s at 48000 Hz in 512-sample blocks is 93.75, so 94 blocks.
        const auto blocks = (int) std::ceil (seconds * rate / blockSize);
        for (int b = 0; b < blocks; ++b)
            playBlock();
    }

    PriorityProcessor& processor;
    Signal signal;
    double rate;
    int blockSize, numIns, numOuts;
    long long position = 0;
    juce::AudioBuffer<float> input, output;
    juce::MidiBuffer midi;
};

// Plays several copies side by side, block by block, as one host would.
inline void playTogether (std::initializer_list<Player*> players, double seconds)
{
    const auto* first = *players.begin();
    // The block count uses the first player's rate and block size for all players.
    const auto blocks = (int) std::ceil (seconds * first->rate / first->blockSize);
    for (int b = 0; b < blocks; ++b)
        for (auto* p : players)
            p->playBlock();
}

// Amplitude of one frequency in a block (Goertzel).
inline double amplitudeAt (const float* x, int n, double hz, double rate)
{
    const auto w = 2.0 * M_PI * hz / rate;
    double re = 0.0, im = 0.0;
    for (int i = 0; i < n; ++i)
    {
        re += x[i] * std::cos (w * i);
        im -= x[i] * std::sin (w * i);
    }
    // Scaled by 2/n so a sine spanning whole periods reads back its amplitude: 0.5 gives a sum
    // magnitude of 0.25 n, and 0.25 n times 2/n is 0.5.
    return 2.0 * std::sqrt (re * re + im * im) / n;
}

// A copy that exists only as a registry slot whose fields a test writes.
struct FakeCopy
{
    explicit FakeCopy (ql::Network& n, int rank = 1, float bandsDb = -20.0f) : network (n), index (ql::claimSlot (n))
    {
        slot().rank.store (rank);
        slot().uid.store (0x5eed0000 + index);
        setBands (bandsDb);
        playNow();
    }

    ~FakeCopy() { ql::releaseSlot (network, index); }

    ql::Slot& slot() { return network.slots[(size_t) index]; }

    void setBands (float db)
    {
        std::array<float, ql::kNumBands> bands;
        bands.fill (db);
        ql::publishFastBands (slot(), bands.data());
        slot().levelDb.store (db);
    }

    // lastActiveMs is set ageMs before the clock's now, so the copy looks as if it last played
    // that long ago; stop writes 0.0 instead.
    void playNow (double ageMs = 0.0) { slot().lastActiveMs.store (ql::Clock::nowMs() - ageMs); }
    void stop() { slot().lastActiveMs.store (0.0); }

    ql::Network& network;
    int index;
};

inline float maxCut (const PriorityProcessor& p, int fromBand = 0, int toBand = ql::kNumBands - 1)
{
    // Starting at 0 means the result never falls below 0 dB, even if every meter is negative.
    float m = 0.0f;
    for (int k = fromBand; k <= toBand; ++k)
        m = juce::jmax (m, p.meterCutDb[(size_t) k].load());
    return m;
}
} // namespace testing_support
