#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace host
{
// How much a track gave way, seen from outside the plug-in: in each window
// the deepest cut (input band level minus output band level, dB, positive =
// cut) over the 24 bands of the plug-in's grid where the track has sound.
// Each band is measured through band-passes on the grid, over a window long
// enough for that band: two hops for most, longer for the narrow low bands
// (about 0.4 s for the lowest), so that a figure is steady in every band.
struct GiveWay
{
    static constexpr float kGivesWayDb = 1.0f;   // a window counts as giving way from here

    double windowSeconds = 0.0;
    std::vector<float> cutDb;   // per window; NaN where the input is silent

    double activeSeconds() const;
    double givesWayPercent() const;   // of the active time
    double meanCutDb() const;         // over the active time
    double peakCutDb() const;
    double typicalTopCutDb() const;   // the 95th percentile of the active windows: a peak that one spike does not set
};

// Stops early, with an incomplete result, once `cancel` is set.
GiveWay measureGiveWay (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, double sampleRate,
                        const std::atomic<bool>* cancel = nullptr);
} // namespace host
