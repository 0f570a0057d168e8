#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// The default typeface at a pixel height, plain or bold.
juce::Font uiFont (float size, bool bold);

// uiFont with extra letter spacing, for captions engraved into plates.
juce::Font engraved (float size, bool bold, float kerning);

// Width in pixels of text in a font, rounded up to whole pixels.
float textWidth (const juce::Font& font, const juce::String& text);
} // namespace ui
