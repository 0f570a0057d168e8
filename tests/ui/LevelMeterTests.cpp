#include "UiTestSupport.h"

namespace
{
class Meter : public uitest::SkinTest
{
protected:
    // The colour at the centre of each segment of a meter w wide, 16 high, showing level.
    static std::vector<juce::Colour> segments (int w, float level, int count)
    {
        ui::LevelMeter meter ("IN");
        meter.levelDb = level;
        meter.setSize (w, 16);
        const auto image = uitest::paintComponent (meter);
        const auto lw = juce::jmin (w, 28);
        const auto gw = (float) (w - lw) / (float) count;
        std::vector<juce::Colour> result;
        for (int j = 0; j < count; ++j)
            result.push_back (image.getPixelAt ((int) ((float) lw + ((float) j + 0.5f) * gw), 8));
        return result;
    }

    static juce::Colour litColour (int j, int n)
    {
        const auto threshold = ((float) j + 0.5f) * 66.0f / (float) n - 60.0f;
        return juce::Colour (threshold > -0.5f ? 0xffff4b3a : threshold > -6.0f ? 0xffffb84d : 0xff9be06a);
    }

    // Unlit: a quarter of the colour at alpha 0x8c over the bar's near-black.
    static juce::Colour unlitColour (juce::Colour c)
    {
        const auto quarter = juce::Colour ((juce::uint8) (c.getRed() / 4), (juce::uint8) (c.getGreen() / 4),
                                           (juce::uint8) (c.getBlue() / 4), (juce::uint8) 0x8c);
        return juce::Colour (0xff070707).overlaidWith (quarter);
    }
};
} // namespace

TEST_F (Meter, SegmentsLightUpToTheLevel)
{
    struct Case { int width, segments; float level; int litCount; };
    const Case cases[] {
        { 200, 28, -60.0f, 0 },      // the first threshold is above -60
        { 200, 28, 0.0f, 25 },       // all green and amber, no red
        { 200, 28, 6.0f, 28 },
        { 200, 28, -30.0f, 13 },
        { 60, 8, 6.0f, 8 },          // a bar narrower than 54 px still has 8 segments
        { 60, 8, -40.0f, 2 },
    };
    for (const auto& c : cases)
    {
        const auto shown = segments (c.width, c.level, c.segments);
        for (int j = 0; j < c.segments; ++j)
        {
            const auto lit = litColour (j, c.segments);
            const auto expected = j < c.litCount ? lit : unlitColour (lit);
            EXPECT_TRUE (uitest::colourNear (shown[(size_t) j], expected, 2)) << "w " << c.width << " level " << c.level << " segment " << j;
        }
    }
}

TEST_F (Meter, ColoursRunGreenAmberRed)
{
    EXPECT_EQ (litColour (0, 28), juce::Colour (0xff9be06a));
    EXPECT_EQ (litColour (24, 28), juce::Colour (0xffffb84d));    // -2.25 dB
    EXPECT_EQ (litColour (25, 28), juce::Colour (0xffff4b3a));    // +0.11 dB
    EXPECT_TRUE (uitest::colourNear (segments (200, 6.0f, 28)[25], juce::Colour (0xffff4b3a), 2));
}
