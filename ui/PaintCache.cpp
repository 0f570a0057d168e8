#include "ui/PaintCache.h"

#include <cmath>

namespace ui
{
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

    // At a whole-numbered scale only the part the clip reaches is drawn: the
    // clip then cuts a small image, not the whole area.
    const auto visible = g.getClipBounds().getIntersection (area);
    if (visible.isEmpty())
        return;

    if (scale == std::floor (scale))
    {
        const auto pixels = (visible - area.getPosition()) * (int) scale;
        g.drawImageTransformed (image.getClippedImage (pixels),
                                juce::AffineTransform::scale (1.0f / scale).translated (visible.getPosition().toFloat()));
        return;
    }

    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated (area.getPosition().toFloat()));
}
} // namespace ui
