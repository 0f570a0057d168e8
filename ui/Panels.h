#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// An engraved caption: an emboss 1 px lower, then the text.
void plateText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r,
                juce::Justification j, const juce::Font& f, juce::Colour c);

// Brand, product name, tagline and (optionally) a lamp across the top of the window.
void paintHeaderPlate (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& product,
                       const juce::String& tagline, juce::Colour accent);

// A titled panel: an engraved outline (skin on) or a brushed plate with a recessed well (skin off).
void paintSection (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                   const juce::String& subtitle, juce::Colour accent);

// What a section panel holds below its title band: 14 px in at the sides,
// 44 px from the top and 12 px from the bottom (never a negative size).
juce::Rectangle<int> sectionBody (juce::Rectangle<int> panel);

// A dark display window with a rim, tinted glass and an inner shadow.
void paintLedWindow (juce::Graphics& g, juce::Rectangle<float> r);
} // namespace ui
