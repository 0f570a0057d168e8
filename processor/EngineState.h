/*
 * Keeps in one struct the audio thread's band and dip filters with their delay states, the band
 * envelopes and cuts, the designed EQ chain with its state, the scratch buffers and the output
 * smoothers.
 */
#pragma once

#include "Biquad.h"
#include "EqDesign.h"
#include "Registry.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace ql
{
// Everything the audio thread carries from block to block. Touched only by
// prepareToPlay and processBlock, which the host never runs at once.
struct EngineState
{
    using Bands = std::array<double, kNumBands>;

    double sampleRate = 48000.0;
    double envCoef = 0.01;
    double duckDb = 0.0;
    double duckGain = 1.0;
    std::array<Biquad, kNumBands> bandFilters = zeroFilters();
    std::array<Biquad, kNumBands> dipFilters = zeroFilters();
    // Indexed [channel][band][delay], so each channel keeps its own two delay values for every
    // band filter.
    double bandState[2][kNumBands][2] {};
    double dipState[2][kNumBands][2] {};
    Bands env {};
    Bands bandCut {};
    Bands appliedDip {};
    Bands slowEnv {};
    // The EQ array the chain was last built from; runEqStage compares the incoming array with it
    // and rebuilds on any difference.
    std::array<float, kEqSize> lastEq {};
    EqDesign eqDesign;
    double eqState[2][EqDesign::kMaxSections][2] {};
    // Starts true, so the first runEqStage builds the chain even when the incoming array equals
    // the zeroed lastEq.
    bool eqDirty = true;
    juce::AudioBuffer<float> dryBuffer, wetBuffer;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputSmooth, compareSmooth, mixSmooth, listenSmooth;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> gainMatchSmooth { 1.0f };
    double dryPower = 0.0, wetPower = 0.0;
    double powerCoef = 0.0;

private:
    static std::array<Biquad, kNumBands> zeroFilters() noexcept
    {
        std::array<Biquad, kNumBands> filters;
        filters.fill ({ 0.0, 0.0, 0.0, 0.0, 0.0 });
        return filters;
    }
};
} // namespace ql
