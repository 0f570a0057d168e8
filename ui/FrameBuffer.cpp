#include "ui/FrameBuffer.h"

namespace ui
{
void FrameBuffer::draw (juce::Graphics& g, juce::Rectangle<int> area, const juce::RectangleList<int>& changed,
                        const std::function<void (juce::Graphics&)>& paint)
{
    if (area.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    auto redraw = changed;
    if (image.isNull() || area != imageArea || scale != imageScale)
    {
        image = juce::Image (juce::Image::RGB, juce::roundToInt ((float) area.getWidth() * scale),
                             juce::roundToInt ((float) area.getHeight() * scale), true);
        imageArea = area;
        imageScale = scale;
        redraw = area;
    }

    redraw.clipTo (area);
    if (! redraw.isEmpty())
    {
        juce::Graphics frame (image);
        frame.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
        if (frame.reduceClipRegion (redraw))
            paint (frame);
    }

    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated (area.getPosition().toFloat()));
}
} // namespace ui
