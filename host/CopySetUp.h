#pragma once

#include "PluginState.h"
#include "Session.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace host
{
// Reads a track's state file, a copy's state saved by an earlier render
// through the same format, and returns what the copy is to be given; empty
// when the track names none. Throws HostError for a file that holds no
// state of this plug-in.
juce::MemoryBlock readStateFile (const TrackSpec& track, PluginState::Wrapper format);

// Sets a fresh copy up for one track the way a DAW restores a project: bus
// layout for the file's channels, track name, saved state, preset, single
// parameters; reads the copy's own state back to check that it holds every
// value as written; and prepares it last, so that it starts at the set
// values instead of gliding toward them. Throws HostError naming the track,
// the parameter, the value and what is allowed.
void setUpCopy (juce::AudioPluginInstance& copy, const TrackSpec& track, const juce::MemoryBlock& savedState,
                int fileChannels, double sampleRate, int blockSize);

// The plug-in's own state inside the copy's saved state.
PluginState stateOf (juce::AudioPluginInstance& copy);
} // namespace host
