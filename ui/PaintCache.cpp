#include "ui/PaintCache.h"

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

    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated (area.getPosition().toFloat()));
}
} // namespace ui
