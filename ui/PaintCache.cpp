#include "ui/PaintCache.h"

#include <cmath>

namespace ui
{
namespace
{
constexpr int kBandHeight = 24;
}

PaintCache::PaintCache (bool isOpaque) : opaque (isOpaque) {}

void PaintCache::draw (juce::Graphics& g, juce::Rectangle<int> area, int key,
                       const std::function<void (juce::Graphics&)>& paint)
{
    if (area.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (image.isNull() || area != imageArea || scale != imageScale || key != imageKey)
    {
        image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, juce::roundToInt ((float) area.getWidth() * scale),
                             juce::roundToInt ((float) area.getHeight() * scale), true);
        juce::Graphics cache (image);
        cache.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
        paint (cache);
        imageArea = area;
        imageScale = scale;
        imageKey = key;
    }

    const auto visible = g.getClipBounds().getIntersection (area);
    if (visible.isEmpty())
        return;

    // At a whole-numbered scale only the parts the clip reaches are drawn,
    // band by band. JUCE clips an image to a region by cutting every gap
    // between the region's rectangles out of it line by line; within a band
    // only the few rectangles there cost anything.
    if (scale == std::floor (scale))
    {
        for (auto top = visible.getY(); top < visible.getBottom(); top += kBandHeight)
        {
            const auto band = visible.withTop (top).withHeight (juce::jmin (kBandHeight, visible.getBottom() - top));
            if (! g.clipRegionIntersects (band))
                continue;

            const juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (band);
            const auto part = g.getClipBounds();
            const auto pixels = (part - area.getPosition()) * (int) scale;
            g.drawImageTransformed (image.getClippedImage (pixels),
                                    juce::AffineTransform::scale (1.0f / scale).translated (part.getPosition().toFloat()));
        }
        return;
    }

    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated (area.getPosition().toFloat()));
}
} // namespace ui
