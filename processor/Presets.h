#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace presets
{
// One setting of a preset, in the parameter's plain units ("rank" as its
// choice index).
struct Value
{
    juce::String id;
    float value = 0.0f;
};

struct Preset
{
    juce::String category;
    juce::String name;
    std::vector<Value> values;
};

// The factory presets and the loading rule: every parameter outside keepIds
// goes back to its default, then the preset's own values apply.
class Bank
{
public:
    // treeLock is the owner's lock around its state tree, held by every load
    // and by anyone comparing against the snapshot off the loading thread.
    Bank (juce::AudioProcessorValueTreeState& state, std::vector<Preset> presetList, juce::StringArray idsToKeep,
          juce::CriticalSection& treeLock);

    // Loads preset `index`; an index outside the table does nothing.
    void load (int index);

    // Normalised values of every parameter outside keepIds, in parameter order.
    std::vector<float> values() const;

    // Index of the preset loaded last, -1 when there is none.
    int current() const;

    // After a state restore: edits count from the values as restored, not
    // from whatever this bank loaded before.
    void restored();

    juce::AudioProcessorValueTreeState& apvts;
    const std::vector<Preset> presets;
    juce::StringArray keepIds;
    std::vector<float> snapshot;
    juce::CriticalSection& lock;

private:
    static void setWithGesture (juce::RangedAudioParameter& parameter, float normalised);
};

std::vector<Preset> factoryPresets();
} // namespace presets
