/*
 * Gives callers one spelling for reading a track's name, making a font and measuring a string's
 * width, each chosen at compile time by the JUCE major version.
 */
#pragma once

// The few places where JUCE 7 and JUCE 8 differ, kept in one header.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

namespace compat
{
#if JUCE_MAJOR_VERSION >= 8
inline juce::String trackNameOf (const juce::AudioProcessor::TrackProperties& properties)
{
    // From JUCE 8 the name is optional, and a missing name becomes an empty string.
    return properties.name.value_or (juce::String());
}

inline juce::Font makeFont (float height, int styleFlags = juce::Font::plain)
{
    return juce::Font (juce::FontOptions (height, styleFlags));
}

inline float stringWidth (const juce::Font& font, const juce::String& text)
{
    // Before JUCE 8 the width comes from the font itself.
    return juce::GlyphArrangement::getStringWidth (font, text);
}
#else
inline juce::String trackNameOf (const juce::AudioProcessor::TrackProperties& properties)
{
    return properties.name;
}

inline juce::Font makeFont (float height, int styleFlags = juce::Font::plain)
{
    return juce::Font (height, styleFlags);
}

inline float stringWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}
#endif
} // namespace compat
