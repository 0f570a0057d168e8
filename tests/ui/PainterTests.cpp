/*
 * Tests the free painting helpers: the rack skin's defaults and plate inks, embossed plate text,
 * nine-slice and tiled image drawing, brushed metal, the LED window, section frames and header
 * plates. Each test paints into an image with paintImage and either samples chosen pixels or
 * compares whole images with imagesEqual. Before painting, setSkin sets the shared skin's enabled
 * and light-plate flags, and some tests also assign fields of ui::rackSkin() directly, so the skin
 * state in force at paint time decides the expected result.
 */
#include "UiTestSupport.h"

using uitest::colourNear;
using uitest::paintImage;

namespace
{
class Painters : public uitest::SkinTest {};

// The most opaque pixel of an image: where a glyph fully covers it.
juce::Colour mostOpaque (const juce::Image& image)
{
    // The search starts from a fully transparent colour. The strict > keeps the first pixel found
    // at the highest alpha.
    juce::Colour best = juce::Colours::transparentBlack;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

// Three vertical bands (red, green, blue), each `band` pixels wide; full height.
juce::Image threeBands (int band, int height)
{
    // Red, green and blue thirds make it clear from colour alone whether a pixel came from the
    // left corner, the middle or the right corner of a nine-slice.
    return paintImage (band * 3, height, [&] (juce::Graphics& g) {
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, band, height);
        g.setColour (juce::Colours::lime);
        g.fillRect (band, 0, band, height);
        g.setColour (juce::Colours::blue);
        g.fillRect (2 * band, 0, band, height);
    });
}

// Mean green of the bottom rows, where the shading gradient is pure black and only scales.
double bottomMean (const juce::Image& image)
{
    // Only the last two rows are summed, so the divisor is 2 × width.
    double sum = 0;
    for (int y = image.getHeight() - 2; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getGreen();
    return sum / (2.0 * image.getWidth());
}
} // namespace

TEST_F (Painters, AFreshSkinIsOffAndPlateInksFallBackToThePalette)
{
    // A default-constructed skin is compared field by field with its defaults, including an
    // invalid plate image and handle style 0.
    const ui::RackSkin fresh;
    EXPECT_FALSE (fresh.enabled);
    EXPECT_FALSE (fresh.lightPlate);
    EXPECT_EQ (fresh.ink, juce::Colour (0xffeee2c9));
    EXPECT_EQ (fresh.inkDim, juce::Colour (0xffa69a87));
    EXPECT_EQ (fresh.nameInk, juce::Colour (0xff6ec8ff));
    EXPECT_EQ (fresh.ledColour, juce::Colour (0xffff4a2a));
    EXPECT_EQ (fresh.pointerColour, juce::Colour (0xfff2ebdc));
    EXPECT_FALSE (fresh.plate.isValid());
    EXPECT_EQ (fresh.handleStyle, 0);
    EXPECT_FALSE (fresh.headerLamp);
    EXPECT_EQ (fresh.headerLampColour, juce::Colour (0xffff3b2a));

    ui::rackSkin().ink = juce::Colours::red;
    // While the skin is disabled, plateInk and plateInkDim ignore the skin's inks and return the
    // palette colours.
    EXPECT_EQ (ui::plateInk(), ui::colours::text) << "ink is used only while the skin is on";
    EXPECT_EQ (ui::plateInkDim(), ui::colours::dim);
    ui::rackSkin().enabled = true;
    EXPECT_EQ (ui::plateInk(), juce::Colours::red);
}

TEST_F (Painters, PlateTextEmbossesWhiteOnlyOnALightEnabledPlate)
{
    struct Case { bool enabled, light; juce::Colour emboss; };
    // Only the light, enabled plate gets a white emboss at alpha 0x73; every other combination
    // gets black at alpha 0x8c.
    const Case cases[] { { true, true, ui::whiteAt (0x73) }, { true, false, ui::blackAt (0x8c) },
                         { false, true, ui::blackAt (0x8c) }, { false, false, ui::blackAt (0x8c) } };
    for (const auto& c : cases)
    {
        setSkin (c.enabled, c.light);
        // With a transparent ink only the emboss shows.
        const auto image = paintImage (80, 60, [] (juce::Graphics& g) {
            ui::plateText (g, "H", { 0.0f, 0.0f, 80.0f, 60.0f }, juce::Justification::centred,
                           ui::uiFont (48.0f, true), juce::Colours::transparentBlack);
        });
        EXPECT_TRUE (colourNear (mostOpaque (image), c.emboss, 1)) << c.enabled << c.light;
    }
}

TEST_F (Painters, NineSliceStretchesTheMiddleAndKeepsCornersOnNarrowRectangles)
{
    // The red and blue bands are exactly as wide as the 20 px art corners, so any green on screen
    // must come from the stretched middle.
    const auto art = threeBands (20, 60);         // inset 20: corners 10 px on screen
    const auto wide = paintImage (100, 30, [&] (juce::Graphics& g) { art::nine (g, art, { 0.0f, 0.0f, 100.0f, 30.0f }, 20); });
    // x 4 falls in the left corner, x 50 in the stretched middle and x 95 in the right corner.
    EXPECT_TRUE (colourNear (wide.getPixelAt (4, 15), juce::Colours::red, 8));
    EXPECT_TRUE (colourNear (wide.getPixelAt (50, 15), juce::Colours::lime, 8));
    EXPECT_TRUE (colourNear (wide.getPixelAt (95, 15), juce::Colours::blue, 8));

    // 15 px is less than two corners: no middle column, the right corner overlaps the left.
    const auto narrow = paintImage (15, 30, [&] (juce::Graphics& g) { art::nine (g, art, { 0.0f, 0.0f, 15.0f, 30.0f }, 20); });
    EXPECT_TRUE (colourNear (narrow.getPixelAt (2, 15), juce::Colours::red, 8));
    EXPECT_TRUE (colourNear (narrow.getPixelAt (12, 15), juce::Colours::blue, 8));
    // Every pixel of the row is checked, so no stretch of the middle column may appear anywhere.
    for (int x = 0; x < 15; ++x)
        EXPECT_LT (narrow.getPixelAt (x, 15).getGreen(), 40) << "middle drawn at " << x;

    // An invalid image draws nothing, so the pixel stays at alpha 0.
    const auto nothing = paintImage (20, 20, [] (juce::Graphics& g) { art::nine (g, juce::Image(), { 0.0f, 0.0f, 20.0f, 20.0f }, 20); });
    EXPECT_EQ (nothing.getPixelAt (10, 10).getAlpha(), 0);
}

TEST_F (Painters, TileRepeatsTheArtAtHalfSizeFromTheOrigin)
{
    const auto art = paintImage (8, 8, [] (juce::Graphics& g) {
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::blue);
        g.fillRect (4, 0, 4, 8);
    });
    // On screen the tile is 4 px: two red columns, then two blue.
    const auto atZero = paintImage (16, 4, [&] (juce::Graphics& g) { art::tile (g, art, { 0.0f, 0.0f, 16.0f, 4.0f }, { 0.0f, 0.0f }); });
    // x 12 is three 4 px tiles in, so it is back at the red start of a tile.
    EXPECT_TRUE (colourNear (atZero.getPixelAt (0, 2), juce::Colours::red, 30));
    EXPECT_TRUE (colourNear (atZero.getPixelAt (2, 2), juce::Colours::blue, 30));
    EXPECT_TRUE (colourNear (atZero.getPixelAt (12, 2), juce::Colours::red, 30));
    // Moving the origin 2 px right puts x 0 halfway through the tile that starts at −2, which is
    // blue, and x 2 at the red start of the next tile.
    const auto shifted = paintImage (16, 4, [&] (juce::Graphics& g) { art::tile (g, art, { 0.0f, 0.0f, 16.0f, 4.0f }, { 2.0f, 0.0f }); });
    EXPECT_TRUE (colourNear (shifted.getPixelAt (0, 2), juce::Colours::blue, 30));
    EXPECT_TRUE (colourNear (shifted.getPixelAt (2, 2), juce::Colours::red, 30));
}

TEST_F (Painters, BrushedMetalDarkensOnlyBelowTheGrainsOwnBrightness)
{
    // Seed 3 is the default for every paint except the grain check.
    auto brushed = [] (juce::uint32 colour, int seed = 3) {
        return paintImage (200, 120, [&] (juce::Graphics& g) {
            ui::paintBrushed (g, { 0.0f, 0.0f, 200.0f, 120.0f }, juce::Colour (colour), seed);
        });
    };
    const auto reference = brushed (0xff1c1c1e);
    // A base brighter than the reference is expected to give the identical image, so any darkening
    // comes only from a dark base colour.
    EXPECT_TRUE (uitest::imagesEqual (brushed (0xff3a3a3e), reference)) << "brighter colours add no darkening";
    EXPECT_FALSE (uitest::imagesEqual (brushed (0xff1c1c1e, 4), reference)) << "the seed moves the grain";

    // A black layer of alpha a keeps 1 - a of the grain's brightness (within the
    // renderer's 8-bit rounding, in levels).
    struct Case { juce::uint32 colour; double keep; };
    // Each case gives the fraction of the reference's bottom brightness that should remain. Pure
    // black keeps 1 − 0x99/255, and the two greys keep 0.5 and 0.8. The tolerance is 1.2 levels.
    for (const auto& c : { Case { 0xff000000, 1.0 - 0x99 / 255.0 }, Case { 0xff0e0e0f, 0.5 }, Case { 0xff161618, 0.8 } })
        EXPECT_NEAR (bottomMean (brushed (c.colour)), c.keep * bottomMean (reference), 1.2) << std::hex << c.colour;
}

TEST_F (Painters, DisplayWindowBodyRimAndTintFollowTheSkin)
{
    struct Case { bool enabled, light; juce::uint32 body; bool reddish; };
    // Across the cases, the body colour depends on the light flag and the glass tint depends on
    // the enabled flag.
    const Case cases[] { { false, false, 0xff050605, false }, { true, false, 0xff050605, true }, { true, true, 0xff2a2b2e, true } };
    const juce::Rectangle<float> r (20.0f, 20.0f, 160.0f, 60.0f);
    for (const auto& c : cases)
    {
        setSkin (c.enabled, c.light);
        // The window starts at (20, 20), so x 18 is 2 px left of it; y 33 is in the upper glass,
        // and y 83 is 3 px below the window's bottom at 80. The 0x40 grey background is what the
        // rim must exceed.
        const auto image = paintImage (200, 100, [&] (juce::Graphics& g) { ui::paintLedWindow (g, r); }, juce::Colour (0xff404040));
        EXPECT_EQ (image.getPixelAt (18, 50), juce::Colour (c.body)) << "body between glass and rim";
        const auto glass = image.getPixelAt (100, 33);
        EXPECT_EQ (glass.getRed() > glass.getBlue(), c.reddish) << glass.toDisplayString (true);
        const auto rim = image.getPixelAt (100, 83);
        EXPECT_GT (rim.getRed(), 0x40) << "rim lighter than the background below the body";
    }
}

TEST_F (Painters, SectionWithoutTitleDrawsOnlyItsFrame)
{
    setSkin (true, false);
    // An empty title and subtitle leave only the frame to draw.
    const auto outline = paintImage (200, 120, [] (juce::Graphics& g) { ui::paintSection (g, { 10, 10, 180, 100 }, {}, {}, juce::Colours::red); });
    // With the skin on, the centre stays transparent while the top edge at y 10 is drawn.
    EXPECT_EQ (outline.getPixelAt (100, 60).getAlpha(), 0) << "skin on: no fill";
    EXPECT_GT (outline.getPixelAt (100, 10).getAlpha(), 0);

    setSkin (false, false);
    const auto plate = paintImage (200, 120, [] (juce::Graphics& g) { ui::paintSection (g, { 10, 10, 180, 100 }, {}, {}, juce::Colours::red); });
    // With the skin off, the whole inside is opaque, while x 5, left of the section, stays clear.
    EXPECT_EQ (plate.getPixelAt (100, 60).getAlpha(), 255) << "skin off: brushed plate";
    EXPECT_EQ (plate.getPixelAt (5, 60).getAlpha(), 0);
}

TEST_F (Painters, SubtitleThatDoesNotFitIsLeftOut)
{
    auto section = [] (int width, const char* subtitle) {
        return paintImage (width + 20, 60, [&] (juce::Graphics& g) {
            ui::paintSection (g, { 10, 10, width, 40 }, "Output", subtitle, ui::colours::outputAccent);
        });
    };
    setSkin (true, false);
    // On a 200 px section a subtitle too long to fit gives exactly the image of an empty subtitle.
    EXPECT_TRUE (uitest::imagesEqual (section (200, "a subtitle far too long for this narrow panel"), section (200, "")));
    for (const auto enabled : { true, false })
    {
        setSkin (enabled, false);
        // On a 400 px section a short subtitle changes the image under both skin states.
        EXPECT_FALSE (uitest::imagesEqual (section (400, "Level"), section (400, ""))) << "a subtitle that fits shows";
    }
}

TEST_F (Painters, HeaderPlateLampFollowsTheSkin)
{
    setSkin (true, false);
    // The skin is on with a dark plate. Each call repaints, so the lamp fields set below apply to
    // the second image only.
    auto header = [] { return paintImage (600, 70, [] (juce::Graphics& g) { ui::paintHeaderPlate (g, { 0, 0, 600, 70 }, "Quillet", "tag", juce::Colours::red); }); };
    const auto withoutLamp = header();
    ui::rackSkin().headerLamp = true;
    ui::rackSkin().headerLampColour = juce::Colours::lime;
    const auto withLamp = header();

    // The lamp sits after the product name on y = 33: find its greenest pixel.
    int greenest = -1, greenestX = 0;
    // Row 33 is scanned over non-transparent pixels for the largest green minus red. Starting
    // greenest at −1 lets a first difference of 0 still be recorded.
    for (int x = 0; x < 600; ++x)
        if (const auto p = withLamp.getPixelAt (x, 33); p.getAlpha() > 0 && p.getGreen() - p.getRed() > greenest)
            greenest = p.getGreen() - p.getRed(), greenestX = x;
    EXPECT_GT (greenest, 100);
    EXPECT_GT (greenestX, 150) << "after the brand and product";
    // Without the lamp, the same pixel has equal green and red, so the green found at greenestX
    // comes from the lamp.
    EXPECT_EQ (withoutLamp.getPixelAt (greenestX, 33).getGreen() - withoutLamp.getPixelAt (greenestX, 33).getRed(), 0);
}

TEST_F (Painters, HeaderPlateOnANarrowWindowHasNoRoomForText)
{
    for (const auto enabled : { false, true })
    {
        setSkin (enabled, false);
        auto header = [] (int w) {
            return paintImage (w, 70, [&] (juce::Graphics& g) { ui::paintHeaderPlate (g, { 0, 0, w, 70 }, "Quillet", "tag", juce::Colours::red); });
        };
        // At 132 px the header draws nothing at all, matching an empty image under both skin
        // states, while at 300 px it draws something.
        EXPECT_TRUE (uitest::imagesEqual (header (132), paintImage (132, 70, [] (juce::Graphics&) {}))) << "skin " << enabled;
        EXPECT_FALSE (uitest::imagesEqual (header (300), paintImage (300, 70, [] (juce::Graphics&) {}))) << "skin " << enabled;
    }
}
