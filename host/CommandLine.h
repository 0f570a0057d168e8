#pragma once

#include <juce_core/juce_core.h>

namespace host
{
extern const char* const kUsage;

struct Options
{
    juce::File session;
    juce::String plugin, outputFolder;
    juce::File timingFile;    // where the render time goes; none when empty
    bool quiet = false;       // no progress lines
    bool overwrite = false;   // replace an output folder this host did not write
};

// Throws HostError for an unknown or incomplete argument.
Options parseArguments (const juce::StringArray& args);
} // namespace host
