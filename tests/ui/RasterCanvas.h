#pragma once

#include "ui/PolylineRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

namespace rastertest
{
// An image to draw into through a raster target: the whole image is writable
// unless a clip is given.
struct Canvas
{
    Canvas (juce::Image::PixelFormat format, int w, int h, juce::Colour background)
        : image (format, w, h, true)
    {
        image.clear (image.getBounds(), background);
    }

    void draw (const std::function<void (ui::raster::Target&)>& paint, juce::AffineTransform toPixels = {},
               juce::RectangleList<int> clip = {})
    {
        if (clip.isEmpty())
            clip = image.getBounds();
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        ui::raster::Target target { pixels, clip, toPixels };
        paint (target);
    }

    // White ink over black: how much of a pixel is covered (0..1).
    double ink (int x, int y) const
    {
        const auto c = image.getPixelAt (x, y);
        return (image.getFormat() == juce::Image::ARGB ? c.getAlpha() : c.getRed()) / 255.0;
    }

    double columnInk (int x) const
    {
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            sum += ink (x, y);
        return sum;
    }

    double rowInk (int y) const
    {
        double sum = 0.0;
        for (int x = 0; x < image.getWidth(); ++x)
            sum += ink (x, y);
        return sum;
    }

    double totalInk() const
    {
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            sum += rowInk (y);
        return sum;
    }

    juce::Image image;
};

inline juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    path.startNewSubPath (*points.begin());
    for (auto p = points.begin() + 1; p != points.end(); ++p)
        path.lineTo (*p);
    return path;
}

// A spectrum's jagged line across an area: slow swells with fast ripples on top.
inline juce::Path spectrumLike (int points, juce::Rectangle<float> area)
{
    juce::Path path;
    for (int i = 0; i < points; ++i)
    {
        const auto t = (double) i;
        const auto v = 0.5 + 0.25 * std::sin (t * 0.37 * 24.0 / points) + 0.12 * std::sin (t * 1.9 + 1.0)
                       + 0.06 * std::sin (t * 5.3);
        const juce::Point<float> p { area.getX() + area.getWidth() * (float) i / (float) (points - 1),
                                     area.getY() + area.getHeight() * (float) v };
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

// What JUCE's own solid fill makes of a colour over a background.
inline juce::Colour solidFillOver (juce::Image::PixelFormat format, juce::Colour background, juce::Colour ink)
{
    juce::Image image (format, 4, 4, true);
    image.clear (image.getBounds(), background);
    juce::Graphics g (image);
    g.setColour (ink);
    g.fillRect (0, 0, 4, 4);
    return image.getPixelAt (1, 1);
}

// How a picture drawn by the raster differs from JUCE's of the same thing.
struct Difference
{
    double inkRatio;    // ours over JUCE's, summed over every channel
    double farShare;    // share of the inked pixels where a channel differs by more than 32 of 255
};

inline Difference compare (const juce::Image& ours, const juce::Image& theirs, juce::Colour background)
{
    double inkOurs = 0.0, inkTheirs = 0.0;
    int inked = 0, far = 0;
    for (int y = 0; y < ours.getHeight(); ++y)
        for (int x = 0; x < ours.getWidth(); ++x)
        {
            const auto a = ours.getPixelAt (x, y), b = theirs.getPixelAt (x, y);
            const auto inkOf = [&] (juce::Colour c) {
                return std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
                       + std::abs (c.getBlue() - background.getBlue());
            };
            inkOurs += inkOf (a);
            inkTheirs += inkOf (b);
            if (a != background || b != background)
            {
                ++inked;
                far += std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                   std::abs (a.getBlue() - b.getBlue()) })
                       > 32;
            }
        }
    return { inkOurs / inkTheirs, (double) far / std::max (1, inked) };
}
} // namespace rastertest
