/*
 * Tests the raster polyline drawing functions `ui::raster::stroke`, `strokeDashed` and
 * `fillToLevel` by drawing through `rastertest::Canvas` and measuring the pixels. Some checks
 * measure the stroke itself: each column's ink sums to the stroke's width and is centred on the
 * line, joints blend once, and full coverage matches JUCE's solid fill. Dashes are checked against
 * the coverage `dashedShare` works out per pixel, including across a corner. Drawing must stay
 * inside any clip and image, must not depend on the direction a line was built in (`reversed`
 * supplies the opposite direction), and must come close to JUCE's own stroke of the same line.
 */
#include "RasterCanvas.h"
#include "UiTestSupport.h"

#include <vector>

using rastertest::Canvas;
using rastertest::polyline;
using rastertest::solidFillOver;

namespace
{
const juce::Colour kWhite { 0xffffffff };
const juce::Colour kBlack { 0xff000000 };

// Scales first, then translates, so the offset is in pixels. With scale 2 and offset (3, 5), the
// point (10, 10.25) lands at (23, 25.5).
juce::AffineTransform scaledBy (float scale, juce::Point<float> offset)
{
    return juce::AffineTransform::scale (scale).translated (offset);
}

struct InkCase
{
    const char* name;
    juce::Point<float> from, to;
    float width, scale;
    juce::Point<float> offset;
};

// Across the line, away from its ends, the ink adds up to the line's width
// (divided by the cosine of its slope), centred on the line, in every column
// whatever the phase of the line across the pixels.
TEST (PolylineStroke, InkAcrossTheLineIsItsWidthCentredOnIt)
{
    const InkCase cases[] {
        { "horizontal on a row boundary", { 10.0f, 20.0f }, { 90.0f, 20.0f }, 1.2f, 1.0f, {} },
        { "horizontal mid-row", { 10.0f, 20.5f }, { 90.0f, 20.5f }, 1.4f, 1.0f, {} },
        { "horizontal, 2 wide", { 10.0f, 20.3f }, { 90.0f, 20.3f }, 2.0f, 1.0f, {} },
        { "diagonal", { 10.0f, 10.0f }, { 90.0f, 45.0f }, 1.4f, 1.0f, {} },
        { "falling diagonal", { 10.0f, 60.0f }, { 90.0f, 12.0f }, 1.2f, 1.0f, {} },
        { "steep", { 30.0f, 5.0f }, { 45.0f, 75.0f }, 1.2f, 1.0f, {} },
        { "scaled by 2 and moved", { 10.0f, 10.25f }, { 80.0f, 30.0f }, 1.4f, 2.0f, { 3.0f, 5.0f } },
        { "steep, scaled by 2 and moved", { 20.0f, 5.0f }, { 30.0f, 70.0f }, 1.2f, 2.0f, { 1.5f, 0.0f } },
        { "nearly upright", { 40.0f, 5.0f }, { 40.03f, 75.0f }, 1.4f, 1.0f, {} },
        { "upright", { 40.3f, 75.0f }, { 40.3f, 5.0f }, 1.2f, 1.0f, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Canvas canvas (juce::Image::RGB, 200, 160, kBlack);
        const auto toPixels = scaledBy (c.scale, c.offset);
        // The line is given in logical units and reaches pixels through `toPixels`.
        canvas.draw ([&] (auto& t) { ui::raster::stroke (t, polyline ({ c.from, c.to }), c.width, kWhite); }, toPixels);

        // The endpoints in pixels; every measurement below is made in pixel space.
        const auto a = c.from.transformedBy (toPixels), b = c.to.transformedBy (toPixels);
        const auto dir = (b - a) / a.getDistanceFrom (b);
        // Sums are taken across whichever axis the line runs less along, so each sum crosses the
        // stroke once.
        const auto alongX = std::abs (dir.x) >= std::abs (dir.y);
        // A cross-section of a slanted line is longer than its width by 1 / |cosine|. For the
        // diagonal from (10, 10) to (90, 45), dir.x ≈ 80 / 87.3 ≈ 0.916, so the expected ink is
        // 1.4 / 0.916 ≈ 1.53.
        const auto expected = c.width * c.scale / (alongX ? std::abs (dir.x) : std::abs (dir.y));
        // Skips the ends by more than the stroke width, so caps and the line's ends do not affect
        // any sum.
        const auto margin = c.width * c.scale + 2.0f;
        const auto start = (int) std::min (alongX ? a.x : a.y, alongX ? b.x : b.y) + (int) margin;
        const auto end = (int) std::max (alongX ? a.x : a.y, alongX ? b.x : b.y) - (int) margin;
        // At least ten columns or rows must remain between the margins, or the case would test
        // almost nothing.
        ASSERT_LT (start + 10, end);
        for (int i = start; i < end; ++i)
        {
            double sum = 0.0, moment = 0.0;
            // 160 and 200 are the canvas height and width, so each sum runs across the whole
            // canvas.
            for (int j = 0; j < (alongX ? 160 : 200); ++j)
            {
                const auto ink = alongX ? canvas.ink (i, j) : canvas.ink (j, i);
                sum += ink;
                // Weighting ink by pixel centres (j + 0.5) lets moment / sum give the centre of
                // the ink.
                moment += ink * (j + 0.5);
            }
            const auto centre = (float) i + 0.5f;
            // Where the line crosses the centre of this column or row, found by following the
            // direction from `a`.
            const auto onLine = alongX ? a.y + (centre - a.x) * dir.y / dir.x : a.x + (centre - a.y) * dir.x / dir.y;
            // The ink may differ from the expected width by 2%, and its centre may be off the line
            // by 0.1 px.
            EXPECT_NEAR (sum, expected, 0.02 * expected) << "at " << i;
            EXPECT_NEAR (moment / sum, onLine, 0.1) << "at " << i;
        }
    }
}

// Where segments meet, a pixel near both takes the ink once: a translucent
// colour never inks a pixel more than one solid fill of it would.
TEST (PolylineStroke, JointsAreNotDarkerThanTheSegments)
{
    std::vector<juce::Point<float>> arc;
    // 201 points on a circle of radius 40 around (60, 60), 0.0075 rad apart, so segments are about
    // 0.3 px long.
    for (int i = 0; i <= 200; ++i)
        arc.push_back ({ 60.0f + 40.0f * std::cos ((float) i * 0.0075f), 60.0f + 40.0f * std::sin ((float) i * 0.0075f) });
    juce::Path fine;
    fine.startNewSubPath (arc.front());
    for (const auto& p : arc)
        fine.lineTo (p);

    const std::pair<const char*, juce::Path> lines[] {
        { "sharp turn", polyline ({ { 10.0f, 70.0f }, { 50.0f, 10.0f }, { 90.0f, 70.0f } }) },
        { "turning back", polyline ({ { 10.0f, 30.0f }, { 90.0f, 32.0f }, { 12.0f, 34.0f } }) },
        { "zigzag", polyline ({ { 10.0f, 40.0f }, { 14.0f, 10.0f }, { 18.0f, 70.0f }, { 22.0f, 12.0f }, { 26.0f, 68.0f } }) },
        { "short segments on an arc", fine },
        { "a spectrum", rastertest::spectrumLike (160, { 0.0f, 0.0f, 120.0f, 80.0f }) },
        { "a step", polyline ({ { 10.0f, 20.5f }, { 50.5f, 20.5f }, { 50.5f, 60.5f }, { 90.0f, 60.5f } }) },
        { "turns inside one column", polyline ({ { 10.0f, 40.0f }, { 30.2f, 20.0f }, { 30.5f, 60.0f }, { 30.8f, 22.0f }, { 60.0f, 40.0f } }) },
    };
    // Half-transparent white; `once` is what one solid fill of it makes over black.
    const auto ink = juce::Colour (0x80ffffff);
    const auto once = solidFillOver (juce::Image::RGB, kBlack, ink);
    for (const auto& [name, path] : lines)
        for (const auto width : { 1.2f, 2.0f })
        {
            SCOPED_TRACE (juce::String (name) + ", width " + juce::String (width));
            Canvas canvas (juce::Image::RGB, 130, 110, kBlack);
            canvas.draw ([&] (auto& t) { ui::raster::stroke (t, path, width, ink); });
            // The brightest red found must equal one fill exactly. Any pixel inked twice would be
            // brighter, and a stroke that never reached full coverage would be darker.
            int brightest = 0;
            for (int y = 0; y < 110; ++y)
                for (int x = 0; x < 130; ++x)
                    brightest = std::max (brightest, (int) canvas.image.getPixelAt (x, y).getRed());
            EXPECT_EQ (brightest, once.getRed());
        }
}

// Nothing outside the clip or the image changes; inside the clip the picture
// is the one drawn without a clip.
TEST (PolylineRaster, WritesOnlyInsideTheClip)
{
    const auto background = juce::Colour (0xff405060);
    const auto toPixels = scaledBy (2.0f, { 3.0f, 5.0f });
    const auto line = rastertest::spectrumLike (40, { -10.0f, -5.0f, 110.0f, 70.0f });
    const float dashes[] { 5.0f, 3.0f };
    const auto paint = [&] (ui::raster::Target& t) {
        // A fill, a stroke, a dashed stroke and a second stroke that runs off the top edge, all in
        // translucent colours so overlaps show.
        ui::raster::fillToLevel (t, line, 52.0f, juce::Colour (0x80ff8000), 0.0f, juce::Colour (0x2000ff80), 50.0f);
        ui::raster::stroke (t, line, 1.4f, juce::Colour (0xccffffff));
        ui::raster::strokeDashed (t, line, 1.6f, dashes, 2, juce::Colour (0xff20ff20));
        ui::raster::stroke (t, polyline ({ { 80.0f, -3.0f }, { 2.0f, 30.0f }, { 40.0f, 28.0f }, { 95.0f, 60.0f } }), 1.2f,
                            juce::Colour (0xb0ff4040));
    };

    // However the clip's rectangles share the columns and rows.
    const std::vector<std::pair<const char*, std::vector<juce::Rectangle<int>>>> clips {
        { "apart", { { 10, 10, 40, 30 }, { 60, 50, 30, 50 }, { 120, 0, 50, 40 }, { 150, 80, 60, 60 } } },
        { "stacked in the same columns", { { 20, 0, 60, 12 }, { 20, 30, 60, 9 }, { 20, 55, 60, 30 }, { 20, 95, 60, 15 } } },
        { "overlapping in x", { { 5, 10, 50, 30 }, { 40, 45, 50, 40 }, { 70, 5, 60, 20 }, { 100, 60, 45, 50 } } },
        { "thin strips", [] {
              std::vector<juce::Rectangle<int>> strips;
              for (int i = 0; i < 20; ++i)
                  strips.push_back ({ 3 + i * 8, (i * 13) % 60, 1 + i % 3, 30 + (i * 7) % 50 });
              return strips;
          }() },
    };

    for (const auto& [name, rectangles] : clips)
    {
        SCOPED_TRACE (name);
        // `add` may merge or split the rectangles, but `containsPoint` answers for their union,
        // which is all the check below needs.
        juce::RectangleList<int> clip;
        for (const auto& r : rectangles)
            clip.add (r);
        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        {
            // Identical canvases: `whole` is drawn unclipped, `clipped` with the clip; pixels
            // inside the clip must match `whole` and pixels outside must stay background.
            Canvas whole (format, 170, 110, background), clipped (format, 170, 110, background);
            whole.draw (paint, toPixels);
            clipped.draw (paint, toPixels, clip);
            int drawnOutside = 0, drawnInside = 0;
            for (int y = 0; y < 110; ++y)
                for (int x = 0; x < 170; ++x)
                {
                    const auto inside = clip.containsPoint ({ x, y });
                    const auto expected = inside ? whole.image.getPixelAt (x, y) : background;
                    // ASSERT stops at the first wrong pixel instead of reporting thousands.
                    ASSERT_EQ (clipped.image.getPixelAt (x, y), expected) << x << "," << y << (inside ? " inside" : " outside");
                    drawnOutside += ! inside && whole.image.getPixelAt (x, y) != background;
                    drawnInside += inside && whole.image.getPixelAt (x, y) != background;
                }
            // Without these counts the test could pass with a drawing that misses the clip or lies
            // only inside it.
            EXPECT_GT (drawnOutside, 1000) << "the drawing reaches beyond the clip";
            EXPECT_GT (drawnInside, 100) << "the drawing reaches into the clip";
        }
    }
}

// A clip reaching past the image writes only the image: drawn into a part of
// a larger image, the picture is the one drawn into an image of its own and
// the pixels around the part stay as they were.
TEST (PolylineRaster, WritesOnlyInsideTheImageWhateverTheClip)
{
    const auto background = juce::Colour (0xff405060);
    const float dashes[] { 5.0f, 3.0f };
    const auto paint = [&] (ui::raster::Target& t) {
        // Lines running off every side of the image, along x and turning back.
        const auto along = rastertest::spectrumLike (40, { -15.0f, -35.0f, 200.0f, 170.0f });
        ui::raster::fillToLevel (t, along, 120.0f, juce::Colour (0x80ff8000), 0.0f, juce::Colour (0x2000ff80), 100.0f);
        ui::raster::stroke (t, along, 2.0f, juce::Colour (0xccffffff));
        ui::raster::strokeDashed (t, along, 1.6f, dashes, 2, juce::Colour (0xff20ff20));
        ui::raster::stroke (t, polyline ({ { 170.0f, -5.0f }, { -8.0f, 50.0f }, { 30.0f, 105.0f } }), 1.4f, juce::Colour (0xb0ff4040));
    };
    const juce::Rectangle<int> part (20, 20, 160, 100);
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        Canvas larger (format, 200, 140, background), alone (format, part.getWidth(), part.getHeight(), background);
        // Reference drawing into an image exactly the size of the part.
        alone.draw (paint);
        {
            // `getClippedImage` shares pixels with `larger`, so writing through `pixels` changes
            // `larger` in place. The braces end the BitmapData's lifetime before `larger` is read
            // below.
            auto inside = larger.image.getClippedImage (part);
            juce::Image::BitmapData pixels (inside, juce::Image::BitmapData::readWrite);
            // The clip runs from (-30, -30) to (210, 150), past every edge of the 160 × 100 image
            // it is used with.
            const juce::RectangleList<int> clip (juce::Rectangle<int> (-30, -30, 240, 180));
            // The Target is built directly with this clip and a default third member, so the clip
            // is not cut down to the image first.
            ui::raster::Target target { pixels, clip, {} };
            paint (target);
        }
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 200; ++x)
            {
                // Pixels inside the part must match the reference at the shifted position; all
                // other pixels must stay background.
                const auto expected = part.contains (x, y) ? alone.image.getPixelAt (x - part.getX(), y - part.getY()) : background;
                ASSERT_EQ (larger.image.getPixelAt (x, y), expected) << x << "," << y;
            }
    }
}

// A fully covered pixel blends exactly as JUCE's solid fill of the colour does.
TEST (PolylineStroke, FullCoverageBlendsAsASolidFill)
{
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto background : { juce::Colour (0xff304050), juce::Colour (0x80304050) })
            for (const auto ink : { juce::Colour (0x99e0c040), juce::Colour (0xff20a0f0) })
            {
                // An RGB image cannot hold a translucent background, so those combinations are
                // skipped.
                if (format == juce::Image::RGB && ! background.isOpaque())
                    continue;
                SCOPED_TRACE ((format == juce::Image::RGB ? "RGB " : "ARGB ") + background.toDisplayString (true) + " "
                              + ink.toDisplayString (true));
                Canvas canvas (format, 100, 40, background);
                // A 6-wide stroke along y = 20 spans y = 17 to 23, so rows 18 to 21 are wholly
                // covered at x = 50, far from the ends.
                canvas.draw ([&] (auto& t) { ui::raster::stroke (t, polyline ({ { 10.0f, 20.0f }, { 90.0f, 20.0f } }), 6.0f, ink); });
                const auto solid = solidFillOver (format, background, ink);
                for (int y = 18; y < 22; ++y)
                    EXPECT_EQ (canvas.image.getPixelAt (50, y), solid) << "row " << y;
                // Row 10 lies outside the stroke and must equal the background under a fully
                // transparent fill.
                EXPECT_EQ (canvas.image.getPixelAt (50, 10), solidFillOver (format, background, {}));
            }
}

// Fraction of the pixel [x, x + 1) inside the dashes that start at `from`.
double dashedShare (double x, double from, double to, double on, double off)
{
    // Adds, for each dash from `from` up to `to`, the length of its overlap with the pixel. For
    // example, with from 10.3, on 5 and off 3, pixel 15 gets min(16, 15.3) − 15 = 0.3.
    double share = 0.0;
    // Dashes start every on + off; any dash that begins before `to` is cut to it through the
    // `min`.
    for (auto start = from; start < to; start += on + off)
        share += std::max (0.0, std::min ({ x + 1.0, start + on, to }) - std::max (x, start));
    return share;
}

TEST (PolylineStroke, DashesTakeTheirLengthsAlongTheLine)
{
    const float dashes[] { 5.0f, 3.0f };
    for (const auto start : { 10.0f, 10.3f, 10.75f })
        for (const auto scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE ("from " + juce::String (start) + ", scale " + juce::String (scale));
            Canvas canvas (juce::Image::RGB, 240, 60, kBlack);
            canvas.draw ([&] (auto& t) {
                ui::raster::strokeDashed (t, polyline ({ { start, 20.5f }, { 110.0f, 20.5f } }), 2.0f, dashes, 2, kWhite);
            }, juce::AffineTransform::scale (scale));
            // The row whose pixel lies wholly inside the 2-wide line. At scale 1 that is row 20;
            // at scale 2 the line spans y 39 to 43 and row 40 is chosen.
            const auto row = (int) std::floor (20.5f * scale - 0.5f);
            for (int x = 0; x < 240; ++x)
                EXPECT_NEAR (canvas.ink (x, row), dashedShare (x, start * scale, 110.0 * scale, 5.0 * scale, 3.0 * scale), 0.02)
                    << "at " << x;
        }
}

// The pattern runs on around a corner: a dash that starts before the corner
// ends after it, and the next ones keep their places along the line.
TEST (PolylineStroke, DashPatternRunsOnAroundACorner)
{
    const float dashes[] { 5.0f, 3.0f };
    Canvas canvas (juce::Image::RGB, 60, 100, kBlack);
    canvas.draw ([&] (auto& t) {
        ui::raster::strokeDashed (t, polyline ({ { 10.0f, 20.5f }, { 30.5f, 20.5f }, { 30.5f, 80.5f } }), 2.0f, dashes, 2, kWhite);
    });
    // Along the second segment the distance along the line equals y.
    for (int y = 23; y < 80; ++y)
        EXPECT_NEAR (canvas.ink (30, y), dashedShare (y, 0.0, 80.5, 5.0, 3.0), 0.02) << "row " << y;
    // Dashes on the first segment cover distances 0–5, 8–13 and 16–21, that is x 10–15, 18–23 and
    // 26–31. The corner is at distance 20.5, so the third dash covers x 26 to 30.5 on row 20 and
    // carries on downward.
    for (const auto x : { 26, 29, 30 })
        EXPECT_NEAR (canvas.ink (x, 20), 1.0, 0.02) << "the dash across the corner at " << x;
}

// Builds a path through the same points in the opposite order, taking each element's end point. It
// handles one subpath of straight lines.
juce::Path reversed (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        points.push_back ({ it.x1, it.y1 });
    juce::Path back;
    back.startNewSubPath (points.back());
    for (auto p = points.rbegin() + 1; p != points.rend(); ++p)
        back.lineTo (*p);
    return back;
}

// A line that runs along x is drawn column by column, one that turns back
// piece by piece: both give the same picture, so a line's look does not hang
// on the way it was built (joints in one column, upright pieces and lines
// crossing the clip's edge included).
TEST (PolylineStroke, ALineLooksTheSameDrawnEitherWay)
{
    // An L-shaped clip: the left 70 columns at full height, plus rows 30 to 70 for the next 60
    // columns.
    juce::RectangleList<int> clip;
    clip.add ({ 0, 0, 70, 110 });
    clip.add ({ 70, 30, 60, 40 });
    const std::pair<const char*, juce::Path> lines[] {
        { "a spectrum", rastertest::spectrumLike (160, { 0.0f, 0.0f, 120.0f, 80.0f }) },
        { "a sparse spectrum", rastertest::spectrumLike (24, { 3.3f, 10.0f, 118.0f, 90.0f }) },
        { "a step", polyline ({ { 10.0f, 20.5f }, { 50.5f, 20.5f }, { 50.5f, 60.5f }, { 90.0f, 60.5f } }) },
        { "turns inside one column", polyline ({ { 10.0f, 40.0f }, { 30.2f, 20.0f }, { 30.5f, 60.0f }, { 30.8f, 22.0f }, { 60.0f, 40.0f } }) },
        { "nearly upright", polyline ({ { 10.0f, 90.0f }, { 40.0f, 80.0f }, { 40.05f, 10.0f }, { 100.0f, 20.0f } }) },
        { "leaving the clip", polyline ({ { 20.0f, 50.0f }, { 75.0f, 45.0f }, { 110.0f, 100.0f } }) },
    };
    for (const auto& [name, path] : lines)
        for (const auto width : { 1.2f, 2.0f })
            for (const auto scale : { 1.0f, 1.5f })
            {
                SCOPED_TRACE (juce::String (name) + ", width " + juce::String (width) + ", scale " + juce::String (scale));
                const auto toPixels = juce::AffineTransform::scale (scale);
                Canvas along (juce::Image::RGB, 200, 170, kBlack), back (juce::Image::RGB, 200, 170, kBlack);
                along.draw ([&] (auto& t) { ui::raster::stroke (t, path, width, kWhite); }, toPixels, clip);
                back.draw ([&] (auto& t) { ui::raster::stroke (t, reversed (path), width, kWhite); }, toPixels, clip);
                // The largest red difference over the canvas may be 1, allowing only rounding
                // apart.
                int largest = 0;
                for (int y = 0; y < 170; ++y)
                    for (int x = 0; x < 200; ++x)
                        largest = std::max (largest, std::abs (along.image.getPixelAt (x, y).getRed() - back.image.getPixelAt (x, y).getRed()));
                EXPECT_LE (largest, 1);
                // Ensures something was drawn, so equal blank images cannot pass.
                EXPECT_GT (along.totalInk(), 20.0);
            }
}

// The same spectrum line stroked by JUCE and by the raster looks the same:
// about the same ink in about the same pixels.
TEST (PolylineStroke, LooksLikeJuceStrokingTheSameLine)
{
    const auto background = juce::Colour (0xff101418);
    const auto ink = juce::Colour (0xcc60c0ff);
    for (const auto points : { 24, 160 })
        for (const auto width : { 1.2f, 1.4f, 2.0f })
            for (const auto scale : { 1.0f, 2.0f })
            {
                SCOPED_TRACE (juce::String (points) + " points, width " + juce::String (width) + ", scale " + juce::String (scale));
                const auto line = rastertest::spectrumLike (points, { 10.0f, 10.0f, 700.0f, 180.0f });
                // The canvas grows with the scale, so the 700 × 180 line area fits at both scales.
                const auto w = (int) (720 * scale), h = (int) (200 * scale);
                Canvas ours (juce::Image::RGB, w, h, background);
                ours.draw ([&] (auto& t) { ui::raster::stroke (t, line, width, ink); }, juce::AffineTransform::scale (scale));

                juce::Image theirs (juce::Image::RGB, w, h, true);
                theirs.clear (theirs.getBounds(), background);
                {
                    juce::Graphics g (theirs);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.setColour (ink);
                    // JUCE's stroke with curved joins and butt caps is the reference.
                    g.strokePath (line, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
                }
                const auto d = rastertest::compare (ours.image, theirs, background);
                // The ink ratio may be 4% from 1, and the far share must stay under 2%.
                EXPECT_NEAR (d.inkRatio, 1.0, 0.04);
                EXPECT_LT (d.farShare, 0.02);
            }
}
} // namespace
