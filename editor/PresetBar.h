#pragma once

#include "processor/Presets.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace presets
{
class PresetBar : public juce::Component
{
public:
    PresetBar (Bank& b, juce::Colour c) : bank (b), accent (c) {}
    Bank& bank;
    juce::Colour accent;
};
} // namespace presets
