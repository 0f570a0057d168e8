#pragma once

#include "Session.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace host
{
struct TrackAudio
{
    juce::AudioBuffer<float> samples;   // one or two channels
    double sampleRate = 0.0;
};

// Reads every track's file. All must share one sample rate; mono and stereo
// mix freely; more than two channels are refused.
std::vector<TrackAudio> readTrackAudio (const std::vector<TrackSpec>& tracks);
} // namespace host
