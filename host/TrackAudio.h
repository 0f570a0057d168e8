#pragma once

#include "Session.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace host
{
struct TrackAudio
{
    juce::AudioBuffer<float> samples;   // one or two channels
    double sampleRate = 0.0;
};

// Reads every track's file, checking each before the render starts: a format
// and sample depth this build reads, mono or stereo, a rate the plug-in is
// made for, the same rate for all. Stops early (fewer results) once `stop`
// says so.
std::vector<TrackAudio> readTrackAudio (const std::vector<TrackSpec>& tracks, const std::function<bool()>& stop);
} // namespace host
