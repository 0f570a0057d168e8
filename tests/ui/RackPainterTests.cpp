/*
 * Tests the rack background painters by painting them into images with `uitest::paintImage` and
 * checking chosen pixels. Each test of the `RackBackground` fixture calls `setSkin` before
 * `ui::paintRack`, so the skin settings shape the next painting. `slotCount` probes six points
 * where rail slots may sit. The tests cover slot count by height and handle style, screw and
 * handle brightness, the look with the skin off, and `ui::paintWood`'s dependence on its seed.
 */
#include "UiTestSupport.h"

namespace
{
class RackBackground : public uitest::SkinTest
{
protected:
    static juce::Image rack (int w, int h)
    {
        // Paints the rack over the whole image.
        return uitest::paintImage (w, h, [&] (juce::Graphics& g) { ui::paintRack (g, { 0, 0, w, h }); });
    }

    // A slot's hole shows its own colour 9 px above its centre (above the screw).
    static bool slotAt (const juce::Image& image, float x, float y)
    {
        // Requires an exact colour match, so any tint or blending at that pixel counts as no slot.
        return image.getPixelAt ((int) x, (int) (y - 9.0f)) == juce::Colour (0xff060607);
    }

    static int slotCount (const juce::Image& image)
    {
        const auto w = (float) image.getWidth(), h = (float) image.getHeight();
        int count = 0;
        // Six probes, 18 px in from both sides, at 30 px from the top, at mid-height and at 30 px
        // from the bottom, so the count is at most 6.
        for (const auto x : { 18.0f, w - 18.0f })
            for (const auto y : { 30.0f, h / 2.0f, h - 30.0f })
                count += slotAt (image, x, y) ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F (RackBackground, RailSlotsDependOnHeightAndHandles)
{
    struct Case { int handleStyle, height, slots; };
    // With handle style 0, 641 px gives 6 slots and 640 gives 4. Styles 1 and 2 give 4 even at 660
    // and 700, and style -1 gives 6 at 700.
    const Case cases[] { { 1, 660, 4 }, { 2, 700, 4 }, { 0, 700, 6 }, { 0, 641, 6 }, { 0, 640, 4 }, { -1, 700, 6 } };
    for (const auto& c : cases)
    {
        setSkin (true, false, c.handleStyle);
        EXPECT_EQ (slotCount (rack (400, c.height)), c.slots) << "style " << c.handleStyle << ", H " << c.height;
    }
}

TEST_F (RackBackground, SlotScrewsAndPanelScrewsAreSolidMetal)
{
    setSkin (true, false);
    const auto on = rack (400, 300);
    // Two pixels below the top-left probe point at (18, 30).
    EXPECT_GT (on.getPixelAt (18, 32).getBrightness(), 0.35f) << "screw in the top-left slot";

    setSkin (false, false);
    const auto off = rack (400, 300);
    for (const auto& [x, y] : { std::pair { 18, 34 }, std::pair { 50, 14 }, std::pair { 350, 286 } })
        EXPECT_GT (off.getPixelAt (x, y).getBrightness(), 0.35f) << "screw at " << x << "," << y;
}

TEST_F (RackBackground, HandlesAreDrawnBesideBothRailsInTheirMetal)
{
    setSkin (true, false, 0);
    const auto bare = rack (400, 660);
    setSkin (true, false, 1);
    const auto light = rack (400, 660);
    setSkin (true, false, 2);
    const auto dark = rack (400, 660);

    // Columns 18 and 382, the same distance in from each side as the slot probes.
    for (const auto x : { 18, 400 - 18 })
    {
        // The bar's middle: light metal is bright, dark metal stays dark.
        EXPECT_GT (light.getPixelAt (x, 330).getBrightness(), 0.5f);
        EXPECT_LT (dark.getPixelAt (x, 330).getBrightness(), 0.3f);
        // Dark metal must differ from the handle-less rack, not just be dark.
        EXPECT_NE (dark.getPixelAt (x, 330), bare.getPixelAt (x, 330));
        EXPECT_GT (light.getPixelAt (x, 70).getBrightness(), bare.getPixelAt (x, 70).getBrightness() + 0.2f) << "top bracket";
    }
}

TEST_F (RackBackground, SkinOffIsWoodenCheeksAroundABrushedPanel)
{
    // No `setSkin` call, so this uses the state the fixture starts in.
    const auto image = rack (400, 300);
    for (const auto x : { 10, 390 })
    {
        const auto wood = image.getPixelAt (x, 150);
        EXPECT_GT (wood.getRed(), wood.getBlue() + 12) << "reddish wood at x " << x;
    }
    const auto panel = image.getPixelAt (200, 150);
    EXPECT_LT (std::abs (panel.getRed() - panel.getBlue()), 8) << "neutral metal";
    // None of the six probes finds a slot colour.
    EXPECT_EQ (slotCount (image), 0);
}

TEST_F (RackBackground, WoodBandIsChosenBySeed)
{
    auto wood = [] (int seed) {
        return uitest::paintImage (36, 300, [&] (juce::Graphics& g) { ui::paintWood (g, { 0.0f, 0.0f, 36.0f, 300.0f }, seed); });
    };
    // The same seed must paint identical pixels, and a different seed a different band.
    EXPECT_TRUE (uitest::imagesEqual (wood (11), wood (11)));
    EXPECT_FALSE (uitest::imagesEqual (wood (11), wood (29)));
    // The top-left pixel is fully transparent.
    EXPECT_EQ (wood (11).getPixelAt (0, 0).getAlpha(), 0) << "rounded corner clipped";
}
