#pragma once

#include <juce_graphics/juce_graphics.h>

// The house palette. Each source file that includes this gets its own
// constant copies (namespace-scope const has internal linkage).
namespace ui::colours
{
const juce::Colour text { 0xffeee2c9 };
const juce::Colour dim { 0xffa69a87 };
const juce::Colour border { 0xff38332d };
const juce::Colour well { 0xff0a0a0a };
const juce::Colour track { 0xff2d2924 };
const juce::Colour copper { 0xffc8925e };
const juce::Colour lamp { 0xffffb84d };
const juce::Colour dryAccent { 0xffff6b5b };
const juce::Colour outputAccent { 0xffd9b98c };
const juce::Colour ledTint { 0xff6ec8ff };
const juce::Colour soloAccent { 0xffffd166 };
} // namespace ui::colours

namespace ui
{
// Black or white with the given alpha byte: the shadows and sheens of the rack look.
inline juce::Colour blackAt (int alpha) { return juce::Colours::black.withAlpha ((juce::uint8) alpha); }
inline juce::Colour whiteAt (int alpha) { return juce::Colours::white.withAlpha ((juce::uint8) alpha); }
} // namespace ui
