#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ui
{
// What a paint draws the same way every time, kept as an image at the
// display's scale and redrawn only when the area, the scale or the caller's
// key changes. The views repaint every 33 ms; their fixed parts need not.
class PaintCache
{
public:
    // An opaque cache covers its whole area and blits faster.
    explicit PaintCache (bool opaque = false);

    void draw (juce::Graphics& g, juce::Rectangle<int> area, int key,
               const std::function<void (juce::Graphics&)>& paint);

private:
    bool opaque;
    juce::Image image;
    juce::Rectangle<int> imageArea;
    float imageScale = 0.0f;
    int imageKey = 0;
};
} // namespace ui
