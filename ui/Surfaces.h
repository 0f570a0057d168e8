#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// Brushed metal whose darkness follows the colour (the colour itself is never painted).
void paintBrushed (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, int seed);

// A wooden cheek: a band of the wood strip chosen by seed, stretched over r.
void paintWood (juce::Graphics& g, juce::Rectangle<float> r, int seed);

// The window background: wrinkle plate with rails (skin on) or wooden cheeks
// around a brushed panel (skin off). Draws from (0, 0) over bounds' size.
void paintRack (juce::Graphics& g, juce::Rectangle<int> bounds);
} // namespace ui
