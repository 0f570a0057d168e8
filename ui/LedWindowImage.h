#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// paintLedWindow kept as an image for views that repaint at the editor's
// frame rate: drawn again only when the size, the display scale or the
// skin's glass changes.
class LedWindowImage
{
public:
    void paint (juce::Graphics& g, juce::Rectangle<int> bounds);

private:
    struct Key
    {
        int width = 0, height = 0;
        float scale = 0.0f;
        bool skinOn = false, lightPlate = false;
        juce::Colour led;

        bool operator== (const Key& other) const;
    };

    juce::Image image;
    Key key;
};
} // namespace ui
