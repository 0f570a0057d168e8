/*
 * Collects, for each band centre, the lowest and highest y of the spectra drawn there, and turns
 * these ranges into a few rectangles to repaint. add grows each band's range. area builds one box
 * per line segment between neighbouring centres and joins the boxes column by column.
 */
#include "mixview/SpectraExtent.h"

void SpectraExtent::add (int band, float y)
{
    const auto k = (size_t) band;
    top[k] = has[k] ? juce::jmin (top[k], y) : y;
    bottom[k] = has[k] ? juce::jmax (bottom[k], y) : y;
    has[k] = true;
    any = true;
}

void SpectraExtent::add (const SpectraExtent& other)
{
    for (size_t k = 0; k < has.size(); ++k)
        if (other.has[k])
        {
            add ((int) k, other.top[k]);
            add ((int) k, other.bottom[k]);
        }
}

juce::RectangleList<int> SpectraExtent::area (const std::array<float, ql::kNumBands>& xs, float pad,
                                              juce::Rectangle<int> within, int columns) const
{
    juce::RectangleList<int> result;
    if (! any || within.isEmpty())
        return result;

    // Each line between two centres drawn, and a lone point where only one is.
    std::array<juce::Rectangle<float>, ql::kNumBands> boxes;
    for (size_t k = 0; k < has.size(); ++k)
    {
        if (! has[k])
            continue;
        // (Built by hand: a union skips a box of no width or height.)
        const auto next = k + 1 < has.size() && has[k + 1] ? k + 1 : k;
        // A band whose right neighbour has no points gets a box of zero width at its own x, which
        // the padding turns into a square around the point.
        boxes[k] = juce::Rectangle<float>::leftTopRightBottom (xs[k], juce::jmin (top[k], top[next]), xs[next],
                                                               juce::jmax (bottom[k], bottom[next]))
                       .expanded (pad);
    }

    for (int c = 0; c < columns; ++c)
    {
        // Integer edges from width times c over columns, so the columns tile within with no gap or
        // overlap; e.g. width 100 in 3 columns gives 0–33, 33–66 and 66–100.
        const auto column = within.withLeft (within.getX() + within.getWidth() * c / columns)
                                .withRight (within.getX() + within.getWidth() * (c + 1) / columns);
        juce::Rectangle<int> joined;
        for (size_t k = 0; k < has.size(); ++k)
        {
            if (! has[k])
                continue;
            const auto part = boxes[k].getSmallestIntegerContainer().getIntersection (column);
            if (! part.isEmpty())
                joined = joined.isEmpty() ? part : joined.getUnion (part);
        }
        if (! joined.isEmpty())
            result.addWithoutMerging (joined);
    }
    return result;
}
