#pragma once

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MixView : public juce::Component
{
public:
    explicit MixView (PriorityProcessor& p) : proc (p) {}
    PriorityProcessor& proc;
};
