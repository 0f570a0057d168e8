#pragma once

#include "PluginState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace host
{
// Finds a plug-in binary once and makes copies of it, the way a DAW does:
// a VST3 bundle path, an LV2 bundle path or an LV2 URI. LV2 URIs are looked
// up in the user's and the system's LV2 folders, those in LV2_PATH, and the
// folder of the LV2 bundle built with this host.
class PluginLoader
{
public:
    explicit PluginLoader (const juce::String& plugin);

    std::unique_ptr<juce::AudioPluginInstance> makeCopy (double sampleRate, int blockSize);
    juce::String name() const { return description.name; }
    PluginState::Wrapper wrapper() const { return lv2 ? PluginState::Wrapper::lv2 : PluginState::Wrapper::vst3; }

private:
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    bool lv2 = false;
};

bool isLv2Plugin (const juce::String& plugin);
} // namespace host
