/*
 * Paints the window background and the surface textures it is built from. paintRack chooses by
 * rackSkin().enabled. With the skin on, it paints a tiled plate with edge light and a rail on each
 * side carrying slots, screws and optional handles. With it off, it paints two wooden cheeks
 * around a brushed panel. paintBrushed and paintWood take a seed, so a given surface draws the
 * same way on every repaint, and the skin is read afresh on each paint.
 */
#include "ui/Surfaces.h"

#include "ui/ArtBlit.h"
#include "ui/Palette.h"
#include "ui/RackSkin.h"

#include <VothArt.h>

namespace ui
{
namespace
{
juce::Rectangle<float> squareAround (juce::Point<float> centre, float side)
{
    return juce::Rectangle<float> (side, side).withCentre (centre);
}

// Images take the alpha of the current colour; screws follow translucent fills, so
// they reset it to stay solid.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float side)
{
    g.setOpacity (1.0f);
    g.drawImage (art::image (VothArt::screw_png, VothArt::screw_pngSize), squareAround (centre, side),
                 juce::RectanglePlacement::stretchToFit);
}

// A 15 by 24 pill centred on centre: a shadow copy 1 px higher, the dark slot, a highlight 0.5 px
// under its bottom edge, then a screw 2 px below the centre; a light plate gets a softer shadow
// and brighter highlight.
void rackSlot (juce::Graphics& g, juce::Point<float> centre)
{
    const auto light = rackSkin().lightPlate;
    const juce::Rectangle<float> s (centre.x - 7.5f, centre.y - 12.0f, 15.0f, 24.0f);
    g.setColour (blackAt (light ? 0x59 : 0x80));
    g.fillRoundedRectangle (s.translated (0.0f, -1.0f), 7.5f);
    g.setColour (juce::Colour (0xff060607));
    g.fillRoundedRectangle (s, 7.5f);
    g.setColour (whiteAt (light ? 0x8c : 0x1f));
    g.drawLine (centre.x - 4.5f, centre.y + 12.5f, centre.x + 4.5f, centre.y + 12.5f, 1.0f);
    drawScrew (g, centre.translated (0.0f, 2.0f), 6.0f / 0.33f);
}

// A 20 by 16 bracket with its top-left at (x, y): a shadow offset by (1.5, 2.5), a diagonal metal
// gradient, and an outline inset half a pixel so the 0.8 px stroke stays inside.
void fillBracket (juce::Graphics& g, float x, float y, bool light)
{
    g.setColour (blackAt (0x80));
    g.fillRoundedRectangle (x + 1.5f, y + 2.5f, 20.0f, 16.0f, 4.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (light ? 0xffd9dce0 : 0xff3a3b3e), x, y,
                                             juce::Colour (light ? 0xff6d7177 : 0xff0d0d0e), x + 20.0f, y + 16.0f, false));
    g.fillRoundedRectangle (x, y, 20.0f, 16.0f, 4.0f);
    g.setColour (whiteAt (light ? 0x80 : 0x1f));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, 19.0f, 15.0f, 4.0f, 0.8f);
}

void paintHandle (juce::Graphics& g, float X, float H, bool light)
{
    g.setColour (blackAt (0x73));
    g.fillRoundedRectangle (X - 4.5f, 71.0f, 15.0f, juce::jmax (H - 132.0f, 0.0f), 6.0f);
    g.setColour (blackAt (0x33));
    g.fillRoundedRectangle (X - 4.0f, 73.0f, 18.0f, juce::jmax (H - 128.0f, 0.0f), 8.0f);

    // The brackets cap the bar's ends. For H = 600 the bar runs from 66 to 534, the top bracket
    // spans 62 to 78 and the bottom one spans 522 to 538.
    fillBracket (g, X - 10.0f, 62.0f, light);
    fillBracket (g, X - 10.0f, H - 78.0f, light);

    const juce::Rectangle<float> bar (X - 6.0f, 66.0f, 12.0f, H - 132.0f);
    // Only x matters for these stops, which run across the bar's 12 px width; the vertical
    // gradient painted after it lays a sheen over the same bar.
    juce::ColourGradient across (juce::Colour (light ? 0xff5d6168 : 0xff060607), X - 6.0f, 0.0f,
                                 juce::Colour (light ? 0xff2c2f33 : 0xff050505), X + 6.0f, 0.0f, false);
    if (light)
    {
        across.addColour (0.18, juce::Colour (0xffe9ecef));
        across.addColour (0.32, juce::Colour (0xffffffff));
        across.addColour (0.5, juce::Colour (0xff9aa0a7));
        across.addColour (0.72, juce::Colour (0xffd2d6db));
        across.addColour (0.88, juce::Colour (0xff6c7178));
    }
    else
    {
        across.addColour (0.25, juce::Colour (0xff2e2f32));
        across.addColour (0.38, juce::Colour (0xff4a4c50));
        across.addColour (0.62, juce::Colour (0xff141416));
    }
    g.setGradientFill (across);
    g.fillRoundedRectangle (bar, 6.0f);
    g.setGradientFill (juce::ColourGradient (whiteAt (light ? 0x40 : 0x0f), 0.0f, 66.0f,
                                             blackAt (light ? 0x2e : 0x1a), 0.0f, H - 66.0f, false));
    g.fillRoundedRectangle (bar, 6.0f);
}

void paintRackSkinOn (juce::Graphics& g, float W, float H)
{
    const auto& skin = rackSkin();
    const auto light = skin.lightPlate;
    const auto plate = skin.plate.isValid() ? skin.plate : art::image (VothArt::rack_plate_png, VothArt::rack_plate_pngSize);
    art::tile (g, plate, { 0.0f, 0.0f, W, H }, { -137.0f, -61.0f });

    g.setGradientFill (juce::ColourGradient (whiteAt (light ? 0x1a : 0x0d), 0.0f, 0.0f,
                                             blackAt (light ? 0x29 : 0x4c), 0.3f * W, H, false));
    g.fillRect (0.0f, 0.0f, W, H);

    g.setColour (whiteAt (light ? 0xb2 : 0x2e));
    g.fillRect (0.0f, 0.0f, W, 1.5f);
    g.setColour (blackAt (0x8c));
    g.fillRect (0.0f, H - 2.0f, W, 2.0f);
    g.setColour (blackAt (0x59));
    g.fillRect (0.0f, 0.0f, 1.0f, H);
    g.fillRect (W - 1.0f, 0.0f, 1.0f, H);

    // There is one rail 18 px in from each side, with slots 30 px from top and bottom. Without a
    // handle, windows taller than 640 px get a third slot at mid-height, for example at y 350 when
    // H = 700. Handle style 1 is drawn light whatever the plate is.
    for (const auto X : { 18.0f, W - 18.0f })
    {
        rackSlot (g, { X, 30.0f });
        rackSlot (g, { X, H - 30.0f });
        if (skin.handleStyle > 0)
            paintHandle (g, X, H, skin.handleStyle == 1);
        else if (H > 640.0f)
            rackSlot (g, { X, H / 2.0f });
    }
}

void paintRackSkinOff (juce::Graphics& g, float W, float H)
{
    g.fillAll (juce::Colour (0xff0c0b0a));
    paintWood (g, { 0.0f, 0.0f, 36.0f, H }, 11);
    paintWood (g, { W - 36.0f, 0.0f, 36.0f, H }, 29);
    for (const auto X : { 18.0f, W - 18.0f })
        for (const auto Y : { 34.0f, H - 34.0f })
            drawScrew (g, { X, Y }, 5.5f / 0.33f);

    // P is the panel width between the 36 px cheeks, clamped to zero for narrow windows; R is its
    // right edge, which is W - 36 when W is at least 72.
    const auto P = juce::jmax (W - 72.0f, 0.0f);
    const auto R = 36.0f + P;
    paintBrushed (g, { 36.0f, 0.0f, P, H }, juce::Colour (0xff1c1c1e), 5);
    g.setColour (blackAt (0xb2));
    g.fillRect (36.0f, 0.0f, 2.0f, H);
    g.fillRect (R - 2.0f, 0.0f, 2.0f, H);
    g.setColour (whiteAt (0x12));
    g.fillRect (36.0f, 0.0f, P, 1.0f);
    for (const auto X : { 50.0f, R - 14.0f })
        for (const auto Y : { 14.0f, H - 14.0f })
            drawScrew (g, { X, Y }, 5.0f / 0.33f);
}
} // namespace

void paintBrushed (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, int seed)
{
    // A fixed seed gives a fixed grain offset, with ox from 0 to 511 and oy from 0 to 255, so the
    // texture holds still between repaints.
    juce::Random random (seed);
    const auto ox = (float) random.nextInt (512);
    const auto oy = (float) random.nextInt (256);
    art::tile (g, art::image (VothArt::powder_png, VothArt::powder_pngSize), r, { r.getX() - ox, r.getY() - oy });

    // Perceived brightness; ff1c1c1e is the brightness the grain art is drawn for.
    const auto red = c.getFloatRed(), green = c.getFloatGreen(), blue = c.getFloatBlue();
    const auto brightness = std::sqrt (0.241f * red * red + 0.691f * green * green + 0.068f * blue * blue);
    // For ff1c1c1e the brightness is about 0.110, so there is no darkening. Black gives 1, which
    // is clamped to 0.6, an alpha of 153. Colours brighter than the reference clamp to 0 and never
    // lighten the grain.
    const auto darkening = juce::jlimit (0.0f, 0.6f, 1.0f - brightness / 0.110355f);
    g.setColour (blackAt (juce::roundToInt (darkening * 255.0f)));
    g.fillRect (r);

    g.setGradientFill (juce::ColourGradient (whiteAt (0x09), 0.0f, r.getY(), blackAt (0x38), 0.0f, r.getBottom(), false));
    g.fillRect (r);
}

void paintWood (juce::Graphics& g, juce::Rectangle<float> r, int seed)
{
    if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;

    const auto wood = art::image (VothArt::wood2_png, VothArt::wood2_pngSize);
    // The band keeps r's aspect ratio at the strip's 96 px width, capped at 1600 rows: a 36 by 300
    // cheek takes 800 rows, and a 36 by 600 cheek takes 1600.
    const auto bandHeight = juce::jmin (1600, juce::roundToInt (96.0f * r.getHeight() / r.getWidth()));
    // Unsigned arithmetic keeps the remainder non-negative. With an 800-row band, seed 11 starts
    // at 1067 % 800 = 267 and seed 29 at 2813 % 800 = 413; a 1600-row band starts at 0.
    const auto bandTop = (int) (((juce::uint32) seed * 97u) % (juce::uint32) juce::jmax (1600 - bandHeight, 1));

    // Restores the clip on return, so later painting is not held inside the rounded cheek.
    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path outline;
    outline.addRoundedRectangle (r, 4.0f);
    g.reduceClipRegion (outline);
    g.drawImageTransformed (wood.getClippedImage ({ 0, bandTop, 96, bandHeight }),
                            juce::AffineTransform::scale (r.getWidth() / 96.0f, r.getHeight() / (float) bandHeight)
                                .translated (r.getX(), r.getY()));
    g.setGradientFill (juce::ColourGradient (blackAt (0), 0.0f, r.getY(), blackAt (0x59), 0.0f, r.getBottom(), false));
    g.fillRect (r);
    g.setColour (blackAt (0x80));
    g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
}

void paintRack (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto W = (float) bounds.getWidth(), H = (float) bounds.getHeight();
    if (rackSkin().enabled)
        paintRackSkinOn (g, W, H);
    else
        paintRackSkinOff (g, W, H);
}
} // namespace ui
