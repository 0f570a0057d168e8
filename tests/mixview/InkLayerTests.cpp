/*
 * An InkLayer is drawn once with redraw, from a size, a transform to pixels and a paint function.
 * blendInto then lays that ink over a frame's pixels, only inside a list of rectangles. The first
 * test compares the result with painting the same ink straight onto a copy of the frame through
 * the same clip and transform. It covers an opaque frame, a translucent frame and a scaled,
 * shifted transform. The second test checks that a later redraw replaces the earlier ink rather
 * than adding to it.
 */
#include "mixview/InkLayer.h"
#include "tests/ui/UiTestSupport.h"

namespace
{
// Thin lines, a translucent area and an opaque disc, as the plot's layer holds them.
void paintInk (juce::Graphics& g)
{
    // The colours are ARGB. The line is translucent at alpha 0xbf, the rectangle faint at 0x21
    // with fractional edges, and the disc opaque, so partial coverage and blending are all
    // exercised.
    juce::Path line;
    line.startNewSubPath (2.0f, 30.0f);
    line.lineTo (40.0f, 4.0f);
    line.lineTo (78.0f, 50.0f);
    g.setColour (juce::Colour (0xbf6fd3f5));
    g.strokePath (line, juce::PathStrokeType (1.4f));
    g.setColour (juce::Colour (0x21ffc857));
    g.fillRect (juce::Rectangle<float> (10.3f, 35.0f, 50.0f, 12.6f));
    g.setColour (juce::Colour (0xffff7a6b));
    g.fillEllipse (juce::Rectangle<float> (50.0f, 20.0f, 16.0f, 16.0f));
}

struct LayerCase
{
    const char* what;
    juce::Image::PixelFormat format;
    juce::AffineTransform toPixels;
};
} // namespace

// Laid over a frame, the layer shows what drawing its ink straight onto the
// frame shows, inside the areas asked for, and leaves every other pixel be.
TEST (InkLayer, BlendsItsInkOnlyInsideTheAreas)
{
    // The third transform shifts by (-3, 2) and then scales by 1.5, so the disc's left edge at x =
    // 50 lands at (50 - 3) * 1.5 = 70.5 pixels.
    const LayerCase cases[] {
        { "an opaque frame", juce::Image::RGB, {} },
        { "a translucent frame", juce::Image::ARGB, {} },
        { "a frame at a scale of 1.5, the layer shifted", juce::Image::RGB,
          juce::AffineTransform::translation (-3.0f, 2.0f).scaled (1.5f) },
    };
    const auto backdrop = juce::Colour (0xff0a0a0a);
    const juce::Rectangle<int> size { 0, 0, 120, 90 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The areas are a left column 60 px wide and a box from x 70 to 120 and y 10 to 40;
        // columns 60 to 69 and the rest of the right side are outside.
        juce::RectangleList<int> areas;
        areas.add ({ 0, 0, 60, 90 });
        areas.add ({ 70, 10, 50, 30 });

        InkLayer layer;
        layer.redraw (size, c.toPixels, paintInk);

        juce::Image frame (c.format, size.getWidth(), size.getHeight(), true);
        juce::Graphics (frame).fillAll (backdrop);
        // The copy is made before blending, so both paths start from the same backdrop.
        auto direct = frame.createCopy();
        {
            // The bitmap access is scoped so that it ends before the frame is read back.
            juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
            layer.blendInto (pixels, areas);
        }
        {
            juce::Graphics g (direct);
            // The clip is set before the transform, so the areas are in frame pixels, as they are
            // for blendInto.
            g.reduceClipRegion (areas);
            g.addTransform (c.toPixels);
            paintInk (g);
        }

        auto inked = 0, worst = 0, outside = 0;
        for (int y = 0; y < size.getHeight(); ++y)
            for (int x = 0; x < size.getWidth(); ++x)
            {
                const auto shown = frame.getPixelAt (x, y);
                if (! areas.containsPoint ({ x, y }))
                {
                    outside += shown != backdrop ? 1 : 0;
                    continue;
                }
                inked += shown != backdrop ? 1 : 0;
                worst = juce::jmax (worst, uitest::channelDistance (shown, direct.getPixelAt (x, y)));
            }

        // At least 200 inked pixels make sure the comparison covered real ink, not only the
        // backdrop.
        EXPECT_GT (inked, 200);
        EXPECT_LE (worst, 2) << "rounding of the two steps apart";
        EXPECT_EQ (outside, 0);
    }
}

TEST (InkLayer, DrawnAgainShowsOnlyTheNewInk)
{
    InkLayer layer;
    // The first drawing fills everything white. If any of it survived, black pixels of the frame
    // would show white.
    layer.redraw ({ 0, 0, 40, 40 }, {}, [] (juce::Graphics& g) { g.fillAll (juce::Colours::white); });
    layer.redraw ({ 0, 0, 40, 40 }, {}, [] (juce::Graphics& g) {
        g.setColour (juce::Colours::red);
        // The rectangle covers x and y from 10 to 14, so (14, 14) is its last pixel and (15, 12)
        // falls just outside it.
        g.fillRect (10, 10, 5, 5);
    });

    juce::Image frame (juce::Image::RGB, 40, 40, true);
    juce::Graphics (frame).fillAll (juce::Colours::black);
    {
        juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
        layer.blendInto (pixels, juce::RectangleList<int> ({ 0, 0, 40, 40 }));
    }
    EXPECT_EQ (frame.getPixelAt (12, 12), juce::Colours::red);
    EXPECT_EQ (frame.getPixelAt (14, 14), juce::Colours::red) << "a run's last pixel";
    EXPECT_EQ (frame.getPixelAt (15, 12), juce::Colours::black);
    EXPECT_EQ (frame.getPixelAt (30, 30), juce::Colours::black);
}
