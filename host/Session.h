#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace host
{
// One track of a session: its audio and how its copy of the plug-in is set up
// (state first, then the preset, then single parameters).
struct TrackSpec
{
    juce::String name;
    juce::File audioFile;
    juce::File stateFile;                          // empty path: none
    juce::String preset;                           // host program name; empty: none
    std::vector<std::pair<juce::String, juce::var>> params;
};

struct Session
{
    juce::File file;
    juce::String plugin;       // VST3 path, LV2 bundle path or LV2 URI
    int blockSize = 512;
    bool varyBlockSize = false;
    int audioThreads = 1;
    juce::File outputFolder;
    std::vector<TrackSpec> tracks;
};

// LV2 plug-ins are named by URI; everything else is a path.
inline bool isPluginUri (const juce::String& plugin)
{
    return plugin.contains ("://") || plugin.startsWith ("urn:");
}

// Reads and checks a session file; relative paths are taken from the
// session file's folder. Throws HostError naming the first problem.
Session readSession (const juce::File& sessionFile);
} // namespace host
