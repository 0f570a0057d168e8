/*
 * Draws a layer once into a transparent ARGB image, then scans every row for runs of pixels with
 * any alpha, so that later blends touch only those runs and skip the empty majority. redraw must
 * run before blendInto; until then the image is null and blendInto returns at once. blendInto
 * clips each requested area to both images, picks the pixel type of the destination and blends the
 * ink pixel by pixel, row by row, through the run table.
 */
#include "mixview/InkLayer.h"

#include <algorithm>

void InkLayer::redraw (juce::Rectangle<int> size, const juce::AffineTransform& toPixels,
                       const std::function<void (juce::Graphics&)>& paint)
{
    // Each side is at least one pixel, so a zero-size request still gives a real image; the
    // cleared image leaves every untouched pixel at alpha 0, which the scan below treats as no
    // ink.
    image = juce::Image (juce::Image::ARGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()), true);
    {
        // The Graphics lives only in this block, so its drawing is complete before the pixels are
        // read below.
        juce::Graphics g (image);
        g.addTransform (toPixels);
        paint (g);
    }

    runs.clear();
    // rowStarts begins with one 0 and gains one entry per row, ending with height + 1 entries; a
    // row 0 holding runs [3, 5) and [9, 12) gives rowStarts {0, 2}.
    rowStarts.assign (1, 0);
    const juce::Image::BitmapData ink (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < ink.height; ++y)
    {
        const auto* row = reinterpret_cast<const juce::PixelARGB*> (ink.getLinePointer (y));
        for (int x = 0; x < ink.width;)
        {
            // Only alpha exactly 0 counts as empty; the faintest antialiased edge still goes into
            // a run.
            if (row[x].getAlpha() == 0)
            {
                ++x;
                continue;
            }
            const auto start = x;
            while (x < ink.width && row[x].getAlpha() != 0)
                ++x;
            // A run's end is exclusive: the first transparent column, or the row's width.
            runs.push_back ({ start, x });
        }
        rowStarts.push_back (runs.size());
    }
}

template <class Pixel>
void InkLayer::blendRuns (juce::Image::BitmapData& pixels, const juce::Image::BitmapData& ink, juce::Rectangle<int> area) const
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // Rows come from an area blendInto has already clipped to the image, so both y and y + 1
        // stay inside rowStarts.
        for (auto i = rowStarts[(size_t) y]; i < rowStarts[(size_t) y + 1]; ++i)
        {
            // A run lying wholly outside the area's columns gets start >= end and blends nothing.
            const auto end = juce::jmin (runs[i].end, area.getRight());
            for (auto x = juce::jmax (runs[i].start, area.getX()); x < end; ++x)
                reinterpret_cast<Pixel*> (pixels.getPixelPointer (x, y))
                    ->blend (*reinterpret_cast<const juce::PixelARGB*> (ink.getPixelPointer (x, y)));
        }
    }
}

void InkLayer::blendInto (juce::Image::BitmapData& pixels, const juce::RectangleList<int>& areas) const
{
    if (image.isNull())
        return;

    const juce::Image::BitmapData ink (image, juce::Image::BitmapData::readOnly);
    // Both images share their origin, so only the overlap of the two sizes can receive ink.
    const auto bounds = image.getBounds().getIntersection ({ pixels.width, pixels.height });
    for (const auto& r : areas)
    {
        const auto area = r.getIntersection (bounds);
        if (area.isEmpty())
            continue;
        // Destinations in any other pixel format are left untouched.
        if (pixels.pixelFormat == juce::Image::RGB)
            blendRuns<juce::PixelRGB> (pixels, ink, area);
        else if (pixels.pixelFormat == juce::Image::ARGB)
            blendRuns<juce::PixelARGB> (pixels, ink, area);
    }
}
