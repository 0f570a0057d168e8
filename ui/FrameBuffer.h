#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ui
{
// A view's last frame, kept as an opaque image at the display's scale, over
// a backdrop drawn once per size, scale and the caller's key. A paint draws into the frame
// only where the view says the picture changed (all of it after a change of
// size or scale): those pixels take the backdrop's again and the view draws
// over them, through a Graphics or straight into the pixels, or both. Then
// the frame is copied out; what lies outside the change keeps the pixels of
// the paints before.
class FrameBuffer
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    // Draws into the frame's pixels, only inside the device-pixel areas being
    // drawn again, with the transform from the view's coordinates to them.
    using RasterPainter = std::function<void (juce::Image::BitmapData& pixels, const juce::RectangleList<int>& areas,
                                              const juce::AffineTransform& toPixels)>;

    // `shown` names the areas the view asked the screen to repaint: while the
    // paint's clip lies inside them, only they are copied out, each on its
    // own (a clip of many small areas makes one whole copy dear). `paint`
    // draws first, then `raster`; either may be empty.
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const juce::RectangleList<int>& changed,
               const juce::RectangleList<int>& shown, int backdropKey, const Painter& backdrop, const Painter& paint,
               const RasterPainter& raster = {});

    // The backdrop as the frame's pixels take it, and a count that changes
    // whenever it is drawn again.
    const juce::Image& backdrop() const { return backdropImage; }
    int backdropVersion() const { return version; }

private:
    static juce::Image makeImage (juce::Rectangle<int> area, float scale);
    void devicePixels (const juce::RectangleList<int>& areas, juce::RectangleList<int>& pixels) const;
    bool clipLeaves (const juce::Graphics& g, juce::Rectangle<int> bounds, const juce::RectangleList<int>& areas);
    void copyOut (juce::Graphics& g, const juce::RectangleList<int>& shown) const;

    juce::Image image, backdropImage;
    juce::Rectangle<int> imageArea;
    float imageScale = 0.0f;
    int imageKey = 0;
    int version = 0;
    // Kept between paints, so that a paint allocates no lists.
    juce::RectangleList<int> redraw, redrawPixels, outside;
};
} // namespace ui
