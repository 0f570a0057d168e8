/*
 * Draws embedded art stored at double resolution: image decodes through JUCE's cache, nine cuts an
 * image into a three-by-three grid whose corners keep their size while the edges and centre
 * stretch, and tile repeats the image at half size.
 */
#include "ui/ArtBlit.h"

namespace art
{
namespace
{
// One column (or row) of a nine-slice: where it lands on screen and where it comes from.
struct Span
{
    float screenStart, screenSize;
    int imageStart, imageSize;
    float overlap;              // the left/top pieces reach 0.75 px under their neighbour
};
} // namespace

juce::Image image (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

void nine (juce::Graphics& g, const juce::Image& img, juce::Rectangle<float> r, int inset)
{
    if (! img.isValid())
        return;

    g.setOpacity (1.0f);
    const auto n = inset;
    const auto d = (float) inset / 2.0f;
    // With inset 8 and a 32-pixel-wide image, d is 4: the columns take image x 0–8, 8–24 and 24–32
    // and land 4, width − 8 and 4 pixels wide.
    const Span columns[] { { r.getX(), d, 0, n, 0.75f },
                           { r.getX() + d, r.getWidth() - 2.0f * d, n, img.getWidth() - 2 * n, 0.75f },
                           { r.getRight() - d, d, img.getWidth() - n, n, 0.0f } };
    const Span rows[] { { r.getY(), d, 0, n, 0.75f },
                        { r.getY() + d, r.getHeight() - 2.0f * d, n, img.getHeight() - 2 * n, 0.75f },
                        { r.getBottom() - d, d, img.getHeight() - n, n, 0.0f } };

    for (const auto& row : rows)
        for (const auto& column : columns)
        {
            // A piece is skipped when r is no wider or taller than inset, or the image is no
            // larger than twice inset.
            if (row.screenSize <= 0.0f || column.screenSize <= 0.0f || row.imageSize <= 0 || column.imageSize <= 0)
                continue;
            const auto piece = img.getClippedImage ({ column.imageStart, row.imageStart, column.imageSize, row.imageSize });
            // A corner in the example scales by (4 + 0.75) / 8 = 0.59375.
            const auto sx = (column.screenSize + column.overlap) / (float) column.imageSize;
            const auto sy = (row.screenSize + row.overlap) / (float) row.imageSize;
            g.drawImageTransformed (piece, juce::AffineTransform::scale (sx, sy).translated (column.screenStart, row.screenStart));
        }
}

void tile (juce::Graphics& g, const juce::Image& img, juce::Rectangle<float> r, juce::Point<float> origin)
{
    g.setFillType (juce::FillType (img, juce::AffineTransform::scale (0.5f).translated (origin)));
    g.fillRect (r);
}
} // namespace art
