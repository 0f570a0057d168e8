#pragma once

#include "GiveWay.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace host
{
struct TrackReport
{
    juce::String name;
    juce::String preset;
    int rank = 0;   // 0: the plug-in does not carry one
    GiveWay giveWay;
};

struct RenderReport
{
    juce::String plugin;
    double sampleRate = 0.0;
    double lengthSeconds = 0.0;
    int blockSize = 0;
    bool varyBlockSize = false;
    int audioThreads = 1;
    double renderSeconds = 0.0;          // printed and given to --timing, never in the JSON, so that a repeated render writes the same bytes
    juce::StringArray runsAlone;         // tracks whose copies found no room in the plug-in's registry
    std::vector<TrackReport> tracks;
};

// Tracks by rank (unranked last), then in session order.
std::vector<const TrackReport*> byRank (const RenderReport& report);

juce::String reportTable (const RenderReport& report);
juce::String reportJson (const RenderReport& report);
} // namespace host
