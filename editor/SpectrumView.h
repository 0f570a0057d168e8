#pragma once

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SpectrumView : public juce::Component
{
public:
    explicit SpectrumView (PriorityProcessor& p) : proc (p) {}
    PriorityProcessor& proc;
};
