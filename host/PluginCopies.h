#pragma once

#include "Session.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace host
{
// Finds a plug-in binary once and makes copies of it, the way a DAW does:
// a VST3 bundle path, an LV2 bundle path or an LV2 URI.
class PluginLoader
{
public:
    explicit PluginLoader (const juce::String& plugin);

    std::unique_ptr<juce::AudioPluginInstance> makeCopy (double sampleRate, int blockSize);
    juce::String name() const { return description.name; }

private:
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
};

// Sets a fresh copy up for one track: bus layout for the file's channels,
// the track name, then the saved state, the preset and single parameters,
// then prepares it. Throws HostError for an unknown preset or parameter.
void setUpCopy (juce::AudioPluginInstance& copy, const TrackSpec& track, int fileChannels,
                double sampleRate, int blockSize);

// The priority (1..8) in the copy's own saved state; 0 when the plug-in
// does not carry one.
int rankOf (juce::AudioPluginInstance& copy);
} // namespace host
