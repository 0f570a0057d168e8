#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ui
{
// A view's last frame, kept as an opaque image at the display's scale. A
// paint draws into it only where the view says the picture changed (all of
// it after a change of size or scale), then copies the frame out whole, so
// what lies outside the change keeps the pixels of the paints before.
class FrameBuffer
{
public:
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const juce::RectangleList<int>& changed,
               const std::function<void (juce::Graphics&)>& paint);

private:
    juce::Image image;
    juce::Rectangle<int> imageArea;
    float imageScale = 0.0f;
};
} // namespace ui
