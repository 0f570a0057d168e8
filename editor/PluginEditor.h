#pragma once

#include "processor/PluginProcessor.h"

// The plug-in window. Until the rack editor lands it shows the parameters
// with JUCE's generic controls.
class PriorityEditor : public juce::GenericAudioProcessorEditor
{
public:
    explicit PriorityEditor (PriorityProcessor& p) : juce::GenericAudioProcessorEditor (p) {}
};
