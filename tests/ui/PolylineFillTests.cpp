/*
 * Tests ui::raster::fillToLevel, which fills between a polyline and a horizontal level with a
 * vertical gradient from a top colour at topY to a bottom colour at bottomY, and can optionally
 * copy fully covered pixels from a prefilled bitmap. Each case draws through rastertest::Canvas
 * with a logical-to-device transform and an optional clip. The results are checked against an
 * exact per-column coverage model, against JUCE's solid-fill blend, against the blend path itself
 * when the copy path is used, and against JUCE filling the same area with a gradient.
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

// points and level are in logical units; toPixels maps them to device pixels and is the identity
// when left empty.
struct FillCase
{
    const char* name;
    std::vector<juce::Point<float>> points;
    float level;
    juce::AffineTransform toPixels;
};

// The curve's y at a device column centre, or nothing outside its x-span.
std::optional<float> curveAt (const std::vector<juce::Point<float>>& device, float x)
{
    // Segments are taken in order, and each has its ends sorted left to right, so right-to-left
    // polylines work too. The first segment whose span holds x gives the linearly interpolated y;
    // zero-width segments are skipped. For example, on (10,20)–(50,40) at x 30.5: 20 + 20.5 ×
    // 20/40 = 30.25.
    for (size_t i = 1; i < device.size(); ++i)
    {
        const auto [l, r] = device[i - 1].x < device[i].x ? std::pair (device[i - 1], device[i]) : std::pair (device[i], device[i - 1]);
        if (x >= l.x && x <= r.x && l.x < r.x)
            return l.y + (x - l.x) * (r.y - l.y) / (r.x - l.x);
    }
    return std::nullopt;
}

// Each column within the curve's span is filled from the curve's y at its
// centre to the level, the end pixels by the part of them inside; a pixel is
// filled once even on a corner; nothing outside the span is touched.
TEST (PolylineFill, FillsEachColumnFromTheCurveToTheLevel)
{
    // The point (5, 10.2) maps to (13, 21.9), so both corners and the level land off whole pixels.
    const auto scaled = juce::AffineTransform::scale (2.0f).translated (3.0f, 1.5f);
    const FillCase cases[] {
        { "flat, level below", { { 10.0f, 20.25f }, { 50.0f, 20.25f } }, 60.0f, {} },
        { "flat, level above", { { 10.0f, 20.25f }, { 50.0f, 20.25f } }, 5.5f, {} },
        { "flat, level off the rows", { { 10.3f, 20.25f }, { 50.7f, 20.25f } }, 40.75f, {} },
        { "sloped", { { 10.0f, 20.0f }, { 50.0f, 40.0f } }, 60.0f, {} },
        { "level at both ends", { { 10.0f, 20.0f }, { 30.0f, 20.0f }, { 50.0f, 35.0f }, { 70.0f, 35.0f } }, 60.0f, {} },
        { "corner on a column centre", { { 10.0f, 30.0f }, { 30.5f, 12.0f }, { 70.0f, 44.0f } }, 58.0f, {} },
        { "right to left", { { 70.0f, 30.0f }, { 40.0f, 12.0f }, { 10.0f, 44.0f } }, 58.0f, {} },
        { "crossing the level", { { 10.0f, 10.0f }, { 70.0f, 50.0f } }, 30.0f, {} },
        { "scaled by 2 and moved", { { 5.0f, 10.2f }, { 20.0f, 4.0f }, { 40.0f, 22.0f } }, 28.0f, scaled },
        { "scaled, level above", { { 5.0f, 10.2f }, { 20.0f, 14.0f }, { 40.0f, 22.0f } }, 2.0f, scaled },
    };
    const auto translucent = juce::Colour (0x80ffffff);
    // once is the red level left by one half-white blend over black. A pixel above it was blended
    // twice, which would show a double fill at a corner.
    const auto once = solidFillOver (juce::Image::RGB, kBlack, translucent).getRed();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Path path;
        std::vector<juce::Point<float>> device;
        for (const auto& p : c.points)
        {
            // The path stays in logical units for the fill, while device points are kept alongside
            // for the reference model.
            device.empty() ? path.startNewSubPath (p) : path.lineTo (p);
            device.push_back (p.transformedBy (c.toPixels));
        }
        // Only the level's y matters, so it is mapped through the same transform as the points.
        const auto level = juce::Point<float> (0.0f, c.level).transformedBy (c.toPixels).y;

        Canvas solid (juce::Image::RGB, 160, 130, kBlack), faint (juce::Image::RGB, 160, 130, kBlack);
        // Equal top and bottom colours make the gradient flat, so coverage alone decides each
        // pixel.
        solid.draw ([&] (auto& t) { ui::raster::fillToLevel (t, path, c.level, kWhite, 0.0f, kWhite, 100.0f); }, c.toPixels);
        faint.draw ([&] (auto& t) { ui::raster::fillToLevel (t, path, c.level, translucent, 0.0f, translucent, 100.0f); },
                    c.toPixels);

        for (int x = 0; x < 160; ++x)
        {
            const auto curve = curveAt (device, (float) x + 0.5f);
            for (int y = 0; y < 130; ++y)
            {
                // Outside the curve's span lo and hi are both 0, which gives zero coverage in
                // every row.
                const auto lo = curve ? std::min (*curve, level) : 0.0f, hi = curve ? std::max (*curve, level) : 0.0f;
                // This is the overlap of pixel row [y, y+1) with [lo, hi]. For example, with lo
                // 20.25 and hi 60, row 20 gets 0.75, row 30 gets 1 and row 60 gets 0.
                const auto inside = std::max (0.0f, std::min (hi, (float) y + 1.0f) - std::max (lo, (float) y));
                ASSERT_NEAR (solid.ink (x, y), inside, 0.01) << "at " << x << "," << y;
                ASSERT_LE (faint.image.getPixelAt (x, y).getRed(), once) << "at " << x << "," << y;
            }
        }
    }
}

// The colour runs from the top colour at topY to the bottom one at bottomY,
// and stays at each beyond them.
TEST (PolylineFill, GradientRunsFromTopToBottomAndStaysBeyond)
{
    const auto top = juce::Colour (0xffff2000), bottom = juce::Colour (0xff0040ff);
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        Canvas canvas (juce::Image::RGB, (int) (80 * scale), (int) (70 * scale), kBlack);
        canvas.draw ([&] (auto& t) {
            // A flat line at y 0 filled down to 70 covers the whole canvas. The colour is top
            // above y 10 and bottom below y 50.
            ui::raster::fillToLevel (t, polyline ({ { 0.0f, 0.0f }, { 80.0f, 0.0f } }), 70.0f, top, 10.0f, bottom, 50.0f);
        }, juce::AffineTransform::scale (scale));
        const auto x = (int) (40 * scale);
        for (const auto y : { 0.0f, 5.0f, 9.0f })
            EXPECT_EQ (canvas.image.getPixelAt (x, (int) (y * scale)), top) << "row " << y;
        for (const auto y : { 51.0f, 60.0f, 69.5f })
            EXPECT_EQ (canvas.image.getPixelAt (x, (int) (y * scale)), bottom) << "row " << y;
        for (const auto y : { 20.0f, 30.0f, 40.0f })
        {
            const auto row = (int) (y * scale);
            // The gradient is sampled at the row centre in logical units. Row 40 at scale 1 gives
            // (40.5 − 10)/40 = 0.7625; row 80 at scale 2 gives (40.25 − 10)/40 = 0.75625.
            const auto expected = top.interpolatedWith (bottom, (((float) row + 0.5f) / scale - 10.0f) / 40.0f);
            EXPECT_TRUE (uitest::colourNear (canvas.image.getPixelAt (x, row), expected, 2)) << "row " << y;
        }
    }
}

// A fully covered pixel blends exactly as JUCE's solid fill of the colour does.
TEST (PolylineFill, FullCoverageBlendsAsASolidFill)
{
    const auto curve = polyline ({ { 10.0f, 20.0f }, { 90.0f, 20.0f } });
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto ink : { juce::Colour (0x99e0c040), juce::Colour (0xff20a0f0) })
        {
            SCOPED_TRACE ((format == juce::Image::RGB ? "RGB " : "ARGB ") + ink.toDisplayString (true));
            const auto background = juce::Colour (0xff304050);
            Canvas canvas (format, 100, 40, background);
            canvas.draw ([&] (auto& t) { ui::raster::fillToLevel (t, curve, 30.0f, ink, 0.0f, ink, 40.0f); });
            // (50, 25) is fully covered, (50, 35) is below the level and (95, 25) is right of the
            // curve's span, so the last two must be untouched.
            EXPECT_EQ (canvas.image.getPixelAt (50, 25), solidFillOver (format, background, ink));
            EXPECT_EQ (canvas.image.getPixelAt (50, 35), background);
            EXPECT_EQ (canvas.image.getPixelAt (95, 25), background);
        }
}

// Given an image that holds every pixel filled whole, the fill copies its
// fully covered pixels from it: the picture is the same as blending them, over a
// backdrop that differs from pixel to pixel, in any format, scale and clip.
TEST (PolylineFill, CopyingFromAFilledImageGivesTheSamePixels)
{
    // Both gradient colours are translucent, so every result depends on the backdrop under it.
    const auto top = juce::Colour (0x5960c0ff), bottom = juce::Colour (0x0a60c0ff);
    const juce::Rectangle<float> plot { 10.0f, 10.0f, 300.0f, 100.0f };
    struct Case
    {
        const char* name;
        juce::Path line;
        float level;
    };
    const Case cases[] {
        { "spectrum, 24 points", rastertest::spectrumLike (24, plot), plot.getBottom() },
        { "spectrum, 160 points", rastertest::spectrumLike (160, plot), plot.getBottom() },
        { "level above the line", polyline ({ { 10.0f, 60.3f }, { 150.0f, 90.0f }, { 310.0f, 40.0f } }), plot.getY() + 2.5f },
    };
    juce::RectangleList<int> strips;
    // The strips are 40 px wide, start every 70 px and step down by x/10. addWithoutMerging keeps
    // them as separate rectangles in one clip.
    for (int x = 0; x < 640; x += 70)
        strips.addWithoutMerging ({ x, 5 + x / 10, 40, 150 });

    for (const auto& c : cases)
        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
            for (const auto scale : { 1.0f, 2.0f })
                for (const auto& clip : { juce::RectangleList<int>(), strips })
                {
                    SCOPED_TRACE (juce::String (c.name) + (format == juce::Image::RGB ? ", RGB" : ", ARGB") + ", scale "
                                  + juce::String (scale) + (clip.isEmpty() ? "" : ", strips"));
                    const auto toPixels = juce::AffineTransform::scale (scale);
                    Canvas backdrop (format, (int) (320 * scale), (int) (120 * scale), juce::Colour (0xff101418));
                    {
                        juce::Graphics g (backdrop.image);
                        // Forty lines of differing hue, with x wrapped mod 640, make the backdrop
                        // vary from pixel to pixel.
                        for (int i = 0; i < 40; ++i)
                        {
                            g.setColour (juce::Colour::fromHSV ((float) i / 40.0f, 0.6f, 0.5f, 1.0f));
                            g.drawLine ((float) (i * 17 % 640), 0.0f, (float) (i * 29 % 640), 240.0f, 1.3f);
                        }
                    }
                    // Copying a Canvas shares the juce::Image pixel data, so each copy gets its
                    // own deep copy before it is drawn into.
                    auto filled = backdrop, blended = backdrop, copied = backdrop;
                    filled.image = backdrop.image.createCopy();
                    blended.image = backdrop.image.createCopy();
                    copied.image = backdrop.image.createCopy();
                    // A flat line at y 0 filled down to 120, with no clip, fills every pixel
                    // whole, which is what the copy path reads from.
                    filled.draw ([&] (auto& t) {
                        ui::raster::fillToLevel (t, polyline ({ { 0.0f, 0.0f }, { 320.0f, 0.0f } }), 120.0f, top, plot.getY(),
                                                 bottom, plot.getBottom());
                    }, toPixels);
                    blended.draw ([&] (auto& t) { ui::raster::fillToLevel (t, c.line, c.level, top, plot.getY(), bottom, plot.getBottom()); },
                                  toPixels, clip);
                    // The read-only bitmap of the filled image is passed as the source from which
                    // fully covered pixels are copied.
                    const juce::Image::BitmapData source (filled.image, juce::Image::BitmapData::readOnly);
                    copied.draw ([&] (auto& t) {
                        ui::raster::fillToLevel (t, c.line, c.level, top, plot.getY(), bottom, plot.getBottom(), source);
                    }, toPixels, clip);

                    auto differing = 0, filledPixels = 0;
                    for (int y = 0; y < blended.image.getHeight(); ++y)
                        for (int x = 0; x < blended.image.getWidth(); ++x)
                        {
                            differing += blended.image.getPixelAt (x, y) != copied.image.getPixelAt (x, y) ? 1 : 0;
                            // Counting pixels that changed from the backdrop makes sure the
                            // comparison covers a real fill; more than 1000 are required.
                            filledPixels += blended.image.getPixelAt (x, y) != backdrop.image.getPixelAt (x, y) ? 1 : 0;
                        }
                    EXPECT_EQ (differing, 0);
                    EXPECT_GT (filledPixels, 1000);
                }
}

// The area under a spectrum filled by the raster looks like JUCE's gradient
// fill of the same area.
TEST (PolylineFill, LooksLikeJuceFillingTheSameArea)
{
    const auto background = juce::Colour (0xff101418);
    const auto top = juce::Colour (0x5960c0ff), bottom = juce::Colour (0x0a60c0ff);
    const juce::Rectangle<float> plot { 10.0f, 10.0f, 700.0f, 180.0f };
    for (const auto points : { 24, 160 })
        for (const auto scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (points) + " points, scale " + juce::String (scale));
            const auto line = rastertest::spectrumLike (points, plot);
            const auto w = (int) (720 * scale), h = (int) (200 * scale);
            Canvas ours (juce::Image::RGB, w, h, background);
            ours.draw ([&] (auto& t) { ui::raster::fillToLevel (t, line, plot.getBottom(), top, plot.getY(), bottom, plot.getBottom()); },
                       juce::AffineTransform::scale (scale));

            // The area is closed along the plot's bottom edge, so JUCE fills the same region
            // between the line and the level.
            juce::Path area;
            area.startNewSubPath (plot.getBottomLeft());
            for (juce::Path::Iterator it (line); it.next();)
                area.lineTo (it.x1, it.y1);
            area.lineTo (plot.getBottomRight());
            area.closeSubPath();
            juce::Image theirs (juce::Image::RGB, w, h, true);
            theirs.clear (theirs.getBounds(), background);
            {
                juce::Graphics g (theirs);
                g.addTransform (juce::AffineTransform::scale (scale));
                // The gradient runs vertically from plot top to plot bottom, the same span given
                // to fillToLevel.
                g.setGradientFill (juce::ColourGradient (top, 0.0f, plot.getY(), bottom, 0.0f, plot.getBottom(), false));
                g.fillPath (area);
            }
            // The images are compared through rastertest::compare against the shared background,
            // which yields the two measures checked below.
            const auto d = rastertest::compare (ours.image, theirs, background);
            EXPECT_NEAR (d.inkRatio, 1.0, 0.03);
            EXPECT_LT (d.farShare, 0.01);
        }
}
} // namespace
