#pragma once

#include "BandAnalyser.h"
#include "DipBank.h"
#include "DipResponse.h"
#include "GiveWay.h"
#include "processor/Biquad.h"
#include "processor/Cookbook.h"
#include "processor/EqDesign.h"
#include "processor/Registry.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace ql
{
// How the audio thread hands a value to other threads. Readers take each
// value on its own and never rely on a consistent set, so a release store
// is enough; a full barrier per value would cost more than the dips.
template <typename T, typename V>
void publish (std::atomic<T>& target, V value) noexcept
{
    target.store ((T) value, std::memory_order_release);
}

// Whether two values are the same to the bit (so -0 is not 0, and a NaN is itself).
inline bool sameBits (double a, double b) noexcept
{
    uint64_t bitsA, bitsB;
    std::memcpy (&bitsA, &a, sizeof a);
    std::memcpy (&bitsB, &b, sizeof b);
    return bitsA == bitsB;
}

// Everything the audio thread carries from block to block. Touched only by
// prepareToPlay and processBlock, which the host never runs at once.
struct EngineState
{
    double sampleRate = 48000.0;
    double envCoef = 0.01;
    double duckDb = 0.0;
    double duckGain = 1.0;
    BandAnalyser analyser;          // band-pass filters, their states and the envelopes
    DipBank dips;                   // dip filters, their states and the designed depths
    std::array<double, DipBank::kPiecesPerRun> plannedDuckDb {}; // duck of each planned piece
    BandValues bandCut {};
    BandValues slowEnv {};
    std::array<float, kEqSize> lastEq {};
    EqDesign eqDesign;
    double eqState[2][EqDesign::kMaxSections][2] {};
    bool eqDirty = true;
    juce::AudioBuffer<float> dryBuffer, wetBuffer;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputSmooth, compareSmooth, mixSmooth, listenSmooth;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> gainMatchSmooth { 1.0f };
    double dryPower = 0.0, wetPower = 0.0;
    double powerCoef = 0.0;

    // Per-rate and per-setting constants, kept so a piece does not recompute them.
    std::array<cookbook::Angle, kNumBands> bandAngles {};
    DipResponse dipResponse;
    BandValues inRange {};
    double inRangeLowHz = -1.0, inRangeHighHz = -1.0;

    // Per-piece constants with what they were computed from (a piece's
    // length, the speed, the rate), so that pieces alike skip the exp calls.
    struct PieceConstants
    {
        int length = -1;
        double speed = -1.0, sampleRate = 0.0;
        CutRetention retention {};
        double slowCoef = 0.0; // the 4 s average's step
    } pieceConstants;

    // What the dips of the last piece were designed from besides the cuts,
    // and the published cut estimated from them: while the cuts, the style
    // and the Q stay bit for bit the same, the design and both estimates are
    // skipped. Not known after a prepare.
    struct DipDesignInputs
    {
        bool known = false;
        double style = 0.0, q = 0.0;
    } lastDipDesign;

    struct PublishedCut
    {
        bool known = false;
        double duckDb = 0.0, peakCutDb = 0.0;
    } lastPublishedCut;

    // The linear duck gain of the last duck amount.
    double duckAmountDb = 0.0, duckTarget = 1.0;

    EngineState() noexcept { dips.setFilters ({ 0.0, 0.0, 0.0, 0.0, 0.0 }); }
};
} // namespace ql
