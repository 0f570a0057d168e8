#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlui
{
// Makes a knob's value box read what is typed the way the parameters read
// their shown texts ("2.50 kHz" is 2500, "Q 2.00" is 2, "Fast" where the knob
// can show it). A text that names no value here leaves the knob as it was.
// The window's knobs and the mix view's band knobs both read through this.
void readTypedValues (juce::Slider& slider);

// What the knob takes for a typed text: its value as read, or its present
// value when the text names none.
double typedValue (juce::Slider& slider, const juce::String& text);
} // namespace qlui
