/*
 * Builds the editor's fonts from the default typeface through compat wrappers, and measures text
 * widths rounded up to whole pixels.
 */
#include "ui/Fonts.h"

#include "compat/JuceCompat.h"

namespace ui
{
juce::Font uiFont (float size, bool bold)
{
    return compat::makeFont (size, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font engraved (float size, bool bold, float kerning)
{
    return uiFont (size, bold).withExtraKerningFactor (kerning);
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    return std::ceil (compat::stringWidth (font, text));
}
} // namespace ui
