/*
 * Checks that ui::LedWindowImage, which paints from its own image, matches a direct call to
 * ui::paintLedWindow. This must hold at each display scale and after the skin's glass colour
 * changes. largestDifference takes the greatest channel distance over all pixels, and one unit is
 * allowed for rounding.
 */
#include "UiTestSupport.h"

namespace
{
class LedWindowImage : public uitest::SkinTest
{
protected:
    static constexpr int kWidth = 120, kHeight = 70;
    const juce::Colour panel { 0xff3a3632 };

    // The window over a panel colour, in an image `scale` times the size.
    juce::Image painted (float scale, const std::function<void (juce::Graphics&)>& paint) const
    {
        // The image is the window's size times the scale, rounded, over the panel colour: at 1.5
        // that is 180 by 105.
        return uitest::paintImage (juce::roundToInt (kWidth * scale), juce::roundToInt (kHeight * scale), [&] (juce::Graphics& g) {
            g.addTransform (juce::AffineTransform::scale (scale));
            paint (g);
        }, panel);
    }

    juce::Image direct (float scale) const
    {
        return painted (scale, [] (juce::Graphics& g) { ui::paintLedWindow (g, { 0.0f, 0.0f, (float) kWidth, (float) kHeight }); });
    }

    juce::Image cached (float scale)
    {
        return painted (scale, [this] (juce::Graphics& g) { window.paint (g, { 0, 0, kWidth, kHeight }); });
    }

    static int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        int most = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                most = std::max (most, uitest::channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)));
        return most;
    }

    ui::LedWindowImage window;
};
} // namespace

TEST_F (LedWindowImage, ShowsWhatThePainterDrawsAtEveryScale)
{
    // Returning to 1.0 after 2.0 checks that the window does not keep pixels painted at the larger
    // scale.
    for (const auto scale : { 1.0f, 2.0f, 1.0f, 1.5f })
        EXPECT_LE (largestDifference (cached (scale), direct (scale)), 1) << "scale " << scale;
}

TEST_F (LedWindowImage, FollowsTheSkinsGlass)
{
    const auto before = cached (1.0f);

    setSkin (true, false);
    ui::rackSkin().ledColour = juce::Colour (0xff6dff8e);
    const auto tinted = cached (1.0f);
    // Changing the LED colour must change the window's look, yet it must still match direct
    // painting.
    EXPECT_GT (largestDifference (tinted, before), 1);
    EXPECT_LE (largestDifference (tinted, direct (1.0f)), 1);

    setSkin (true, true);
    EXPECT_LE (largestDifference (cached (1.0f), direct (1.0f)), 1);
}
