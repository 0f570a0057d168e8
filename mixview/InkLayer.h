#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// Lines and areas drawn once into an image of their own and laid over a
// frame's pixels on every paint. Most of such an image is empty: it keeps,
// row by row, where it has ink, and blends only there.
class InkLayer
{
public:
    // Draws the layer anew, `size` device pixels large, through `paint` in the
    // caller's coordinates, which `toPixels` takes to the layer's pixels.
    void redraw (juce::Rectangle<int> size, const juce::AffineTransform& toPixels,
                 const std::function<void (juce::Graphics&)>& paint);

    // Blends the layer's ink over the pixels, only inside the areas (the
    // layer's pixel (x, y) over the pixels' (x, y)), as an image drawn over them would.
    void blendInto (juce::Image::BitmapData& pixels, const juce::RectangleList<int>& areas) const;

private:
    struct Run
    {
        int start, end;
    };

    template <class Pixel>
    void blendRuns (juce::Image::BitmapData& pixels, const juce::Image::BitmapData& ink, juce::Rectangle<int> area) const;

    juce::Image image;
    std::vector<Run> runs;
    std::vector<size_t> rowStarts;    // row y's runs are runs[rowStarts[y]] up to runs[rowStarts[y + 1]]
};
