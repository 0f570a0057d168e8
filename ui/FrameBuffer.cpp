/*
 * Keeps a view's frame between paints. draw rebuilds both images, repaints the backdrop and marks
 * the whole area changed whenever the area, display scale or backdrop key differs. It then puts
 * the backdrop's pixels back over the changed areas, converted to whole device pixels, and lets
 * paint and then raster draw there. Last, the frame goes to the screen: as one scaled image, or
 * band by band through copyOut. The working lists are members that each paint clears and fills
 * again.
 */
#include "ui/FrameBuffer.h"

#include <cmath>
#include <cstring>

namespace ui
{
namespace
{
// Copies a rectangle of pixels between two images of one format and size.
void copyPixels (juce::Image& from, juce::Image& to, juce::Rectangle<int> r)
{
    // Both images come from makeImage at the same size, and r must lie inside them; each line
    // copies width × pixelStride bytes.
    const juce::Image::BitmapData source (from, r.getX(), r.getY(), r.getWidth(), r.getHeight(), juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dest (to, r.getX(), r.getY(), r.getWidth(), r.getHeight(), juce::Image::BitmapData::writeOnly);
    const auto bytes = (size_t) (r.getWidth() * source.pixelStride);
    for (int y = 0; y < r.getHeight(); ++y)
        std::memcpy (dest.getLinePointer (y), source.getLinePointer (y), bytes);
}
} // namespace

// Whether the clip reaches outside the areas.
bool FrameBuffer::clipLeaves (const juce::Graphics& g, juce::Rectangle<int> bounds, const juce::RectangleList<int>& areas)
{
    // Whatever of bounds is not covered by areas; the first of those rectangles that meets the
    // clip answers true.
    outside.clear();
    outside.add (bounds);
    outside.subtract (areas);
    for (const auto& r : outside)
        if (g.clipRegionIntersects (r))
            return true;
    return false;
}

juce::Image FrameBuffer::makeImage (juce::Rectangle<int> area, float scale)
{
    // Cleared to zero; a 101-pixel width at scale 1.5 becomes round(151.5) = 152 pixels.
    return juce::Image (juce::Image::RGB, juce::roundToInt ((float) area.getWidth() * scale),
                        juce::roundToInt ((float) area.getHeight() * scale), true);
}

// The frame's whole pixels that the areas touch.
void FrameBuffer::devicePixels (const juce::RectangleList<int>& areas, juce::RectangleList<int>& into) const
{
    into.clear();
    for (const auto& r : areas)
        into.add (((r - imageArea.getPosition()).toFloat() * imageScale).getSmallestIntegerContainer());
    into.clipTo (image.getBounds());
}

void FrameBuffer::draw (juce::Graphics& g, juce::Rectangle<int> area, const juce::RectangleList<int>& changed,
                        const juce::RectangleList<int>& shown, int backdropKey, const Painter& backdrop,
                        const Painter& paint, const RasterPainter& raster)
{
    if (area.isEmpty())
        return;

    // With the area at (100, 50) and scale 2, the view's point (110, 60) lands on frame pixel (20,
    // 20).
    const auto toFrame = [&area] (float scale) {
        return juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale);
    };

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    redraw.clear();
    for (const auto& r : changed)
        redraw.addWithoutMerging (r);
    // Any of these leaves the old pixels unusable: both images start again, version moves on, and
    // the changed areas give way to the whole area.
    if (image.isNull() || area != imageArea || scale != imageScale || backdropKey != imageKey)
    {
        image = makeImage (area, scale);
        backdropImage = makeImage (area, scale);
        imageArea = area;
        imageScale = scale;
        imageKey = backdropKey;
        ++version;
        redraw.clear();
        redraw.add (area);

        // The backdrop is drawn only here, so afterwards backdropImage serves each repaint as the
        // pixels to put back.
        juce::Graphics b (backdropImage);
        b.addTransform (toFrame (scale));
        backdrop (b);
    }

    // Changed areas outside the frame are dropped.
    redraw.clipTo (area);
    if (! redraw.isEmpty())
    {
        // Whole pixels, so that the backdrop put back and the drawing over it meet exactly.
        devicePixels (redraw, redrawPixels);
        for (const auto& r : redrawPixels)
            copyPixels (backdropImage, image, r);

        if (paint != nullptr)
        {
            juce::Graphics frame (image);
            // False when the clip ends up empty, and then paint is not called.
            if (frame.reduceClipRegion (redrawPixels))
            {
                frame.addTransform (toFrame (scale));
                paint (frame);
            }
        }
        // raster sees the pixels after paint has drawn, with the same device areas that were put
        // back.
        if (raster != nullptr && ! redrawPixels.isEmpty())
        {
            juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);
            raster (bitmap, redrawPixels, toFrame (scale));
        }
    }

    // copyOut scales pixel offsets by (int) imageScale, so it is used only at a whole-numbered
    // scale, with shown areas, and with the clip inside them; otherwise the whole frame is drawn.
    if (scale != std::floor (scale) || shown.isEmpty() || clipLeaves (g, area, shown))
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated (area.getPosition().toFloat()));
    else
        copyOut (g, shown);
}

// At a whole-numbered scale, band by band: each band of the frame copies
// the box around the areas in it, with the clip cut down to that box, so
// that neither the clip's rectangles nor the copied pixels add up.
void FrameBuffer::copyOut (juce::Graphics& g, const juce::RectangleList<int>& areas) const
{
    // Bands split the frame by x: a 600-pixel-wide frame gives six bands of 100.
    constexpr int kBands = 6;
    for (int b = 0; b < kBands; ++b)
    {
        const auto band = imageArea.withLeft (imageArea.getX() + imageArea.getWidth() * b / kBands)
                              .withRight (imageArea.getX() + imageArea.getWidth() * (b + 1) / kBands);
        juce::Rectangle<int> box;
        for (const auto& r : areas)
            if (const auto part = r.getIntersection (band); ! part.isEmpty())
                box = box.isEmpty() ? part : box.getUnion (part);

        if (box.isEmpty() || ! g.clipRegionIntersects (box))
            continue;

        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (box);
        // A box at (130, 20, 10, 10) with the frame at (100, 0) and scale 2 takes frame pixels
        // (60, 40, 20, 20).
        const auto pixels = (box - imageArea.getPosition()) * (int) imageScale;
        g.drawImageTransformed (image.getClippedImage (pixels),
                                juce::AffineTransform::scale (1.0f / imageScale).translated (box.getPosition().toFloat()));
    }
}
} // namespace ui
