/*
 * Draws paintLedWindow once into an ARGB image at the display's physical scale and reuses it until
 * the size, scale, skin flags or LED colour stored in the key differ.
 */
#include "ui/LedWindowImage.h"

#include "ui/Panels.h"
#include "ui/RackSkin.h"

namespace ui
{
bool LedWindowImage::Key::operator== (const Key& other) const
{
    return width == other.width && height == other.height && scale == other.scale && skinOn == other.skinOn
           && lightPlate == other.lightPlate && led == other.led;
}

void LedWindowImage::paint (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const Key now { bounds.getWidth(), bounds.getHeight(), scale, rackSkin().enabled, rackSkin().lightPlate,
                    rackSkin().ledColour };
    // An empty size draws nothing and leaves the cached image and key as they were.
    if (now.width <= 0 || now.height <= 0)
        return;

    if (image.isNull() || ! (now == key))
    {
        // A 40 × 20 window at scale 2 makes an 80 × 40 image.
        image = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) now.width * scale),
                             juce::roundToInt ((float) now.height * scale), true);
        juce::Graphics cache (image);
        // Drawing in logical units scaled up here is undone by the 1 / scale transform when the
        // image is drawn out.
        cache.addTransform (juce::AffineTransform::scale (scale));
        paintLedWindow (cache, { 0.0f, 0.0f, (float) now.width, (float) now.height });
        key = now;
    }
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated (bounds.getPosition().toFloat()));
}
} // namespace ui
