/*
 * Tests ui::PaintCache, whose draw(g, area, key, painter) must show what the painter would draw
 * directly into the area. It may call the painter again only when the drawing scale or the key
 * changes, and it must leave every pixel outside the area and the current clip untouched. The
 * fixture paints the LED window over a fixed panel colour, either directly or through one
 * long-lived cache, at a chosen scale, and counts painter calls in paints. largestDifference
 * compares two such images only inside the area, so anti-aliased edges do not count.
 */
#include "UiTestSupport.h"

namespace
{
class PaintCache : public uitest::SkinTest
{
protected:
    static constexpr int kWidth = 120, kHeight = 70;
    const juce::Colour panel { 0xff3a3632 };
    // The area is offset from the origin, so the cache must place its image at the area's position
    // and not at (0, 0).
    const juce::Rectangle<int> area { 10, 6, kWidth, kHeight };

    void paintWindow (juce::Graphics& g) const { ui::paintLedWindow (g, area.toFloat()); }

    // What a paint draws over a panel colour, in an image `scale` times the size.
    juce::Image painted (float scale, const std::function<void (juce::Graphics&)>& paint) const
    {
        // The image covers the area's right and bottom edges plus a 4 px margin, times the scale.
        // At scale 1.5 that is (130 + 4) × 1.5 = 201 by (76 + 4) × 1.5 = 120. The scale transform
        // is added first, so painters work in logical units.
        return uitest::paintImage (juce::roundToInt ((area.getRight() + 4) * scale), juce::roundToInt ((area.getBottom() + 4) * scale),
                                   [&] (juce::Graphics& g) {
                                       g.addTransform (juce::AffineTransform::scale (scale));
                                       paint (g);
                                   }, panel);
    }

    juce::Image direct (float scale) const
    {
        return painted (scale, [this] (juce::Graphics& g) { paintWindow (g); });
    }

    juce::Image cached (float scale, int key = 0)
    {
        return painted (scale, [this, key] (juce::Graphics& g) {
            // The cache member outlives each call, so repeated calls exercise reuse. Only this
            // painter counts calls.
            cache.draw (g, area, key, [this] (juce::Graphics& c) { ++paints; paintWindow (c); });
        });
    }

    // Within the cached area: what a painter draws outside it is clipped, as a component clips its paint.
    int largestDifference (const juce::Image& a, const juce::Image& b) const
    {
        // The scale is recovered from the width that painted() gave the image, for example 201 /
        // 134 = 1.5.
        const auto scale = (float) a.getWidth() / (float) (area.getRight() + 4);
        // The area is converted to pixels and shrunk by 1 px on each side, which skips the partly
        // covered border pixels.
        const auto inside = (area.toFloat() * scale).toNearestInt().reduced (1);
        int most = 0;
        for (int y = inside.getY(); y < inside.getBottom(); ++y)
            for (int x = inside.getX(); x < inside.getRight(); ++x)
                most = std::max (most, uitest::channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)));
        return most;
    }

    ui::PaintCache cache;
    int paints = 0;
};

// A window's repaint is one clip of many small rectangles: inside each the
// cache shows what the painter draws, and it leaves every pixel outside them
// as it was.
TEST_F (PaintCache, ACachedPaintThroughAClipOfScatteredRectanglesTouchesOnlyThem)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Rectangle<int>> rects;
    };
    const Case cases[] {
        { "one small rectangle", { { 40, 30, 12, 7 } } },
        { "a column of cells down the area", { { 20, 8, 9, 6 }, { 20, 32, 9, 6 }, { 20, 56, 9, 6 }, { 60, 20, 30, 15 } } },
        { "cells side by side across lines", { { 12, 23, 50, 3 }, { 70, 24, 20, 30 }, { 100, 7, 29, 68 } } },
        { "reaching past the area", { { 0, 0, 30, 20 }, { 110, 60, 40, 30 } } },
        { "the whole area", { { 10, 6, kWidth, kHeight } } },
    };

    for (const auto scale : { 1.0f, 2.0f })
    {
        // One direct paint per scale serves as the reference for every clip case.
        const auto whole = direct (scale);
        for (const auto& c : cases)
        {
            juce::RectangleList<int> clip;
            for (const auto& r : c.rects)
                clip.add (r);

            const auto shown = painted (scale, [&] (juce::Graphics& g) {
                const juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (clip);
                // This painter does not bump paints; only the pixels are checked here.
                cache.draw (g, area, 0, [this] (juce::Graphics& cached) { paintWindow (cached); });
            });

            int wrongInside = 0, touchedOutside = 0;
            for (int y = 0; y < shown.getHeight(); ++y)
            {
                for (int x = 0; x < shown.getWidth(); ++x)
                {
                    // Each pixel is mapped back to a logical point by truncation. At scale 2 each
                    // logical pixel covers a 2×2 block of device pixels.
                    const auto logical = juce::Point<int> ((int) ((float) x / scale), (int) ((float) y / scale));
                    const auto inArea = area.contains (logical), inClip = clip.containsPoint (logical);
                    // Pixels inside both the area and the clip must match the direct paint within
                    // 1 level. All other pixels must still equal the panel colour exactly.
                    if (inArea && inClip)
                        wrongInside += uitest::channelDistance (shown.getPixelAt (x, y), whole.getPixelAt (x, y)) > 1 ? 1 : 0;
                    else
                        touchedOutside += shown.getPixelAt (x, y) != panel ? 1 : 0;
                }
            }
            EXPECT_EQ (wrongInside, 0) << c.what << ", scale " << scale;
            EXPECT_EQ (touchedOutside, 0) << c.what << ", scale " << scale;
        }
    }
}

TEST_F (PaintCache, ShowsWhatThePainterDrawsAtEveryScale)
{
    // Returning to scale 1 after scale 2 checks that the cache redraws at the earlier scale rather
    // than showing the image it made at 2×.
    for (const auto scale : { 1.0f, 2.0f, 1.0f, 1.5f })
        EXPECT_LE (largestDifference (cached (scale), direct (scale)), 1) << "scale " << scale;
}

TEST_F (PaintCache, PaintsAgainOnlyWhenTheScaleOrTheKeyChanges)
{
    // A second call with the same scale and key reuses the cached image without calling the
    // painter.
    cached (1.0f);
    cached (1.0f);
    EXPECT_EQ (paints, 1);
    cached (2.0f);
    EXPECT_EQ (paints, 2);

    // The skin and LED colour change here, and key 1 forces a new paint. The result must then
    // match a direct paint under the changed skin.
    setSkin (true, false);
    ui::rackSkin().ledColour = juce::Colour (0xff6dff8e);
    const auto tinted = cached (2.0f, 1);
    EXPECT_EQ (paints, 3);
    EXPECT_LE (largestDifference (tinted, direct (2.0f)), 1);
}
} // namespace
