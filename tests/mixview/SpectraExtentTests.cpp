/*
 * Checks SpectraExtent, which collects per-band line heights and, given band centre x positions, a
 * pad and bounds, returns an area of at most a given number of rectangles. Each case adds one
 * extent per line and merges them. It then checks that the rectangles never overlap and that they
 * cover sampled segment points moved almost a pad diagonally.
 */
#include "mixview/SpectraExtent.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Band k sits at x = 20 + 23.5k, so band 10, for example, sits at 255.
std::array<float, ql::kNumBands> centres()
{
    std::array<float, ql::kNumBands> xs {};
    for (size_t k = 0; k < xs.size(); ++k)
        xs[k] = 20.0f + 23.5f * (float) k;
    return xs;
}

struct ExtentCase
{
    const char* what;
    std::function<float (int band, int line)> y;
};
} // namespace

// Every pixel within reach of every line between two band centres lies in
// the area, which is a few rectangles that never overlap.
TEST (SpectraExtent, HoldsEveryLineInAFewRectangles)
{
    // Flat lines at 40 and 90; zigzags whose every segment spans nearly the full 300 px height;
    // and two lines that rise and fall across each other.
    const ExtentCase cases[] {
        { "flat lines", [] (int, int line) { return 40.0f + 50.0f * (float) line; } },
        { "steep zigzags", [] (int band, int line) { return band % 2 == 0 ? 10.0f + (float) line : 280.0f - (float) line; } },
        { "lines that cross", [] (int band, int line) { return 30.0f + (float) (line == 0 ? band : 23 - band) * 10.0f; } },
    };
    const auto xs = centres();
    const juce::Rectangle<int> within { 0, 0, 600, 300 };
    constexpr float pad = 2.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SpectraExtent extent;
        for (int line = 0; line < 2; ++line)
        {
            // Each line is collected apart and then merged, so add(extent) is tested for keeping
            // both.
            SpectraExtent one;
            for (int k = 0; k < ql::kNumBands; ++k)
                one.add (k, c.y (k, line));
            extent.add (one);
        }

        const auto area = extent.area (xs, pad, within, 6);
        EXPECT_LE (area.getNumRectangles(), 6);
        for (int i = 0; i < area.getNumRectangles(); ++i)
            for (int j = i + 1; j < area.getNumRectangles(); ++j)
                EXPECT_FALSE (area.getRectangle (i).intersects (area.getRectangle (j)));

        for (int line = 0; line < 2; ++line)
            for (int k = 0; k + 1 < ql::kNumBands; ++k)
                for (float t = 0.0f; t <= 1.0f; t += 0.05f)
                {
                    const juce::Point<float> p { xs[(size_t) k] + t * (xs[(size_t) k + 1] - xs[(size_t) k]),
                                                 c.y (k, line) + t * (c.y (k + 1, line) - c.y (k, line)) };
                    // The two diagonal corners of a square reaching 0.99 of the pad around the
                    // point, just inside the pad.
                    for (const auto& d : { juce::Point<float> (-0.99f * pad, -0.99f * pad), juce::Point<float> (0.99f * pad, 0.99f * pad) })
                    {
                        const auto q = (p + d).toInt();
                        // Pixels outside the bounds are skipped, as the area is not expected to
                        // reach them.
                        if (within.contains (q))
                        {
                            EXPECT_TRUE (area.containsPoint (q)) << q.toString() << " at band " << k;
                        }
                    }
                }
    }
}

TEST (SpectraExtent, NothingDrawnReachesNothing)
{
    EXPECT_TRUE (SpectraExtent().area (centres(), 2.0f, { 0, 0, 600, 300 }, 6).isEmpty());
}
