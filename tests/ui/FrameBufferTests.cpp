#include "UiTestSupport.h"

#include "ui/FrameBuffer.h"

namespace
{
// A view's frame at twice the size, drawn by a Graphics painter and then
// straight into its pixels by a raster painter.
class FrameBufferRaster : public ::testing::Test
{
protected:
    static constexpr float kScale = 2.0f;
    const juce::Rectangle<int> area { 10, 6, 40, 30 };
    const juce::Colour backdropInk { 0xff102040 }, paintInk { 0xff808080 }, rasterInk { 0xffe03020 };

    // Draws the frame into a fresh screen image with `changed` drawn again;
    // the raster painter fills the device pixels of `ink` that it may write.
    juce::Image draw (const juce::RectangleList<int>& changed, juce::Rectangle<float> ink)
    {
        juce::Image screen (juce::Image::ARGB, 120, 90, true);
        juce::Graphics g (screen);
        g.addTransform (juce::AffineTransform::scale (kScale));
        frame.draw (g, area, changed, changed, 0,
                    [this] (juce::Graphics& b) { b.fillAll (backdropInk); },
                    [this, ink] (juce::Graphics& p) {
                        p.setColour (paintInk);
                        p.fillRect (ink.expanded (1.0f));
                    },
                    [this, ink] (juce::Image::BitmapData& pixels, const juce::RectangleList<int>& areas,
                                 const juce::AffineTransform& toPixels) {
                        given = areas;
                        const auto box = ink.transformedBy (toPixels).getSmallestIntegerContainer();
                        for (const auto& r : areas)
                        {
                            const auto part = r.getIntersection (box);
                            for (int y = part.getY(); y < part.getBottom(); ++y)
                                for (int x = part.getX(); x < part.getRight(); ++x)
                                    pixels.setPixelColour (x, y, rasterInk);
                        }
                    });
        return screen;
    }

    // The screen pixel at the centre of a view point's device pixel.
    static juce::Colour at (const juce::Image& screen, float x, float y)
    {
        return screen.getPixelAt ((int) (x * kScale), (int) (y * kScale));
    }

    ui::FrameBuffer frame;
    juce::RectangleList<int> given;
};

TEST_F (FrameBufferRaster, DrawsOverThePaintOnlyWhereTheFrameIsDrawnAgain)
{
    // The first draw is whole: the raster painter may write every pixel of the frame.
    auto screen = draw (area, { 20.0f, 10.0f, 4.0f, 3.0f });
    EXPECT_EQ (given.getBounds(), juce::Rectangle<int> (0, 0, 80, 60));
    EXPECT_EQ (given.getNumRectangles(), 1);
    EXPECT_EQ (at (screen, 21.0f, 11.0f), rasterInk);
    EXPECT_EQ (at (screen, 23.5f, 12.5f), rasterInk);
    EXPECT_EQ (at (screen, 24.25f, 11.0f), paintInk) << "the paint below shows beside the raster's ink";
    EXPECT_EQ (at (screen, 30.0f, 20.0f), backdropInk);

    // Then only the right half: the areas in device pixels, the ink moved
    // there; what the left half showed stays.
    screen = draw (juce::Rectangle<int> (30, 6, 20, 30), { 40.0f, 20.0f, 4.0f, 3.0f });
    EXPECT_EQ (given.getBounds(), juce::Rectangle<int> (40, 0, 40, 60));
    EXPECT_EQ (given.getNumRectangles(), 1);
    EXPECT_EQ (at (screen, 41.0f, 21.0f), rasterInk);
    EXPECT_EQ (at (screen, 35.0f, 12.0f), backdropInk);
}

TEST_F (FrameBufferRaster, LeavesThePixelsOutsideTheChangeAlone)
{
    draw (area, { 20.0f, 10.0f, 4.0f, 3.0f });

    // The ink reaches across the change's left edge: only the part inside is written.
    draw (juce::Rectangle<int> (30, 6, 20, 30), { 26.0f, 20.0f, 8.0f, 3.0f });
    const auto screen = draw (juce::RectangleList<int>(), {});
    EXPECT_EQ (at (screen, 21.0f, 11.0f), rasterInk) << "the frame keeps what the first draw left";
    EXPECT_EQ (at (screen, 31.0f, 21.0f), rasterInk);
    EXPECT_EQ (at (screen, 29.5f, 21.0f), backdropInk);
}
} // namespace
