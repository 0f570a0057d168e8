/*
 * Paints the window's fixed chrome: the header plate, titled section panels and the dark LED
 * window. Each painter has two looks, chosen on every call by rackSkin(). With the skin on it
 * draws engraved outlines and plateText captions, whose emboss colour follows lightPlate. With the
 * skin off it draws a brushed plate with recessed art and text with a black shadow. The functions
 * keep no state of their own; sectionBody gives the rectangle that sits under a section's title
 * band.
 */
#include "ui/Panels.h"

#include "ui/ArtBlit.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/RackSkin.h"
#include "ui/Surfaces.h"

#include <VothArt.h>

namespace ui
{
namespace
{
constexpr auto kBrand = "VOTH6";

// A lightPlate flag on its own changes nothing: the skin must also be enabled.
bool lightPlateOn() { return rackSkin().enabled && rackSkin().lightPlate; }

// Text with a black shadow 1 px lower, for the skin-off plates.
void shadowedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r,
                   juce::Justification j, juce::Colour c)
{
    g.setColour (blackAt (0x8c));
    g.drawText (text, r.translated (0.0f, 1.0f), j, false);
    g.setColour (c);
    g.drawText (text, r, j, false);
}

void paintHeaderLamp (juce::Graphics& g, float lx, juce::Colour lamp)
{
    g.setGradientFill (juce::ColourGradient (lamp.withAlpha ((juce::uint8) 0x8c), lx, 33.0f,
                                             lamp.withAlpha ((juce::uint8) 0), lx + 16.0f, 33.0f, true));
    g.fillEllipse (lx - 16.0f, 17.0f, 32.0f, 32.0f);
    g.setColour (blackAt (0x99));
    g.fillEllipse (lx - 6.0f, 27.3f, 13.0f, 13.0f);
    // Each colour channel is divided by 1.3 and the alpha is kept, so a channel of 255 becomes
    // 196.
    const juce::Colour deep ((juce::uint8) (lamp.getRed() / 1.3), (juce::uint8) (lamp.getGreen() / 1.3),
                             (juce::uint8) (lamp.getBlue() / 1.3), lamp.getAlpha());
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffd9cc), lx - 2.0f, 30.5f, deep, lx + 5.0f, 38.0f, true));
    g.fillEllipse (lx - 5.0f, 28.0f, 10.0f, 10.0f);
}
} // namespace

void plateText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r,
                juce::Justification j, const juce::Font& f, juce::Colour c)
{
    g.setFont (f);
    // The emboss sits 1 px below the text. It is a white highlight on a light plate and a black
    // shadow on a dark one.
    g.setColour (lightPlateOn() ? whiteAt (0x73) : blackAt (0x8c));
    g.drawText (text, r.translated (0.0f, 1.0f), j, false);
    g.setColour (c);
    g.drawText (text, r, j, false);
}

void paintHeaderPlate (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& product,
                       const juce::String& tagline, juce::Colour accent)
{
    // Text boxes start at x 66 and leave 132 px of the width unused. A 500 px wide header gives A
    // = 368, and a very narrow one gives 0, not a negative width.
    const auto A = (float) juce::jmax (bounds.getWidth() - 132, 0);
    const auto name = product.toUpperCase();
    const auto& skin = rackSkin();

    if (skin.enabled)
    {
        const auto brandFont = engraved (28.0f, true, 0.14f);
        plateText (g, kBrand, { 66.0f, 10.0f, A, 32.0f }, juce::Justification::bottomLeft, brandFont, plateInk());

        // The product name follows the brand after a 14 px gap. Its box shrinks to whatever is
        // left before 66 + A, and never goes below zero.
        const auto px = 66.0f + textWidth (brandFont, kBrand) + 14.0f;
        const auto productFont = engraved (17.0f, true, 0.42f);
        plateText (g, name, { px, 10.0f, juce::jmax (66.0f + A - px, 0.0f), 30.0f },
                   juce::Justification::bottomLeft, productFont, skin.nameInk);

        plateText (g, tagline.toUpperCase(), { 66.0f, 46.0f, A, 14.0f }, juce::Justification::centredLeft,
                   engraved (9.5f, true, 0.3f), plateInkDim());

        // The lamp's centre sits 22 px past the end of the product name, measured with the product
        // font.
        if (skin.headerLamp)
            paintHeaderLamp (g, px + textWidth (productFont, name) + 22.0f, skin.headerLampColour);
        return;
    }

    const auto brandFont = engraved (27.0f, false, 0.22f);
    g.setFont (brandFont);
    shadowedText (g, kBrand, { 66.0f, 8.0f, A, 34.0f }, juce::Justification::bottomLeft, colours::text);

    // Only the skin-off look skips an empty product name. The skin-on look still measures it and
    // places the lamp after it.
    if (product.isNotEmpty())
    {
        const auto px = 66.0f + textWidth (brandFont, kBrand) + 16.0f;
        g.setFont (engraved (27.0f, false, 0.18f));
        shadowedText (g, name, { px, 8.0f, juce::jmax (66.0f + A - px, 0.0f), 34.0f },
                      juce::Justification::bottomLeft, accent.interpolatedWith (colours::text, 0.35f));
    }

    g.setFont (engraved (10.0f, false, 0.32f));
    shadowedText (g, tagline.toUpperCase(), { 66.0f, 44.0f, A, 14.0f }, juce::Justification::centredLeft, colours::dim);
}

void paintSection (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                   const juce::String& subtitle, juce::Colour accent)
{
    const auto r = area.toFloat();
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const auto upperTitle = title.toUpperCase(), upperSubtitle = subtitle.toUpperCase();

    if (rackSkin().enabled)
    {
        const auto light = rackSkin().lightPlate;
        const auto ow = juce::jmax (w - 1.0f, 0.0f), oh = juce::jmax (h - 1.0f, 0.0f);
        g.setColour (whiteAt (light ? 0x8c : 0x1a));
        g.drawRoundedRectangle (x + 0.5f, y + 1.5f, ow, oh, 6.0f, 1.0f);
        g.setColour (blackAt (light ? 0x4c : 0x8c));
        g.drawRoundedRectangle (x + 0.5f, y + 0.5f, ow, oh, 6.0f, 1.0f);
        if (title.isEmpty())
            return;

        const auto room = juce::jmax (w - 36.0f, 0.0f);
        auto titleFont = engraved (14.0f, true, 0.30f);
        // If the title does not fit with the wide tracking, it is redrawn with tighter tracking.
        // Its width is not checked a second time.
        if (textWidth (titleFont, upperTitle) > room - 14.0f)
            titleFont = engraved (14.0f, true, 0.08f);

        g.setColour (accent.interpolatedWith (plateInk(), light ? 0.35f : 0.15f));
        g.fillRoundedRectangle (x + 18.0f, y + 17.5f, 4.0f, 13.0f, 1.5f);

        const auto titleRoom = juce::jmax (room - 12.0f, 0.0f);
        plateText (g, upperTitle, { x + 30.0f, y + 12.0f, titleRoom, 24.0f }, juce::Justification::centredLeft, titleFont, plateInk());

        if (subtitle.isNotEmpty())
        {
            const auto subtitleFont = engraved (9.0f, true, 0.22f);
            const auto sx = x + 30.0f + textWidth (titleFont, upperTitle) + 12.0f;
            const auto limit = x + 30.0f + titleRoom;
            // The subtitle is drawn only if it fits whole before the limit. Otherwise it is
            // dropped rather than clipped.
            if (limit >= sx + textWidth (subtitleFont, upperSubtitle))
                plateText (g, upperSubtitle, { sx, y + 12.0f, juce::jmax (limit - sx, 0.0f), 24.0f },
                           juce::Justification::centredLeft, subtitleFont, plateInkDim());
        }
        return;
    }

    paintBrushed (g, r, juce::Colour (0xff17171a), 7 * area.getX() + area.getY());
    art::nine (g, art::image (VothArt::recess2_png, VothArt::recess2_pngSize), r, 28);
    if (title.isEmpty())
        return;

    const auto room = juce::jmax (w - 36.0f, 0.0f);
    const auto titleFont = engraved (17.0f, false, 0.2f);
    g.setFont (titleFont);
    shadowedText (g, upperTitle, { x + 18.0f, y + 12.0f, room, 24.0f }, juce::Justification::centredLeft, colours::text);

    const auto sx = x + 18.0f + textWidth (titleFont, upperTitle) + 12.0f;
    const auto limit = x + 18.0f + room;
    auto ruleStart = sx;
    if (subtitle.isNotEmpty())
    {
        const auto subtitleFont = engraved (9.5f, false, 0.22f);
        const auto subtitleWidth = textWidth (subtitleFont, upperSubtitle);
        if (limit >= sx + subtitleWidth)
        {
            g.setFont (subtitleFont);
            shadowedText (g, upperSubtitle, { sx, y + 12.0f, juce::jmax (limit - sx, 0.0f), 24.0f },
                          juce::Justification::centredLeft, colours::dim);
        }
        // The rule starts after the subtitle's width even when the subtitle was too wide to draw.
        // In that case ruleStart is past the limit and no rule is drawn.
        ruleStart = sx + subtitleWidth + 12.0f;
    }

    // The rule is drawn only where more than 20 px remain. A dark row below a dim row gives an
    // engraved line.
    if (limit - 20.0f > ruleStart)
    {
        g.setColour (blackAt (0x99));
        g.fillRect (ruleStart, y + 25.0f, limit - ruleStart, 1.0f);
        g.setColour (colours::dim.withAlpha ((juce::uint8) 0x73));
        g.fillRect (ruleStart, y + 24.0f, limit - ruleStart, 1.0f);
    }
}

juce::Rectangle<int> sectionBody (juce::Rectangle<int> panel)
{
    // For example, a 300 × 200 panel gives a body of 272 × 144 placed at (14, 44).
    return panel.withTrimmedLeft (14).withTrimmedRight (14).withTrimmedTop (44).withTrimmedBottom (12);
}

void paintLedWindow (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto light = lightPlateOn();
    // The rim reaches 3 px outside r. Its highlight, drawn first 1 px lower, shows only along the
    // bottom edge.
    const auto e = r.expanded (3.0f);

    g.setColour (whiteAt (light ? 0x99 : 0x1a));
    g.fillRoundedRectangle (e.translated (0.0f, 1.0f), 8.0f);
    g.setColour (juce::Colour (light ? 0xff2a2b2e : 0xff050605));
    g.fillRoundedRectangle (e, 8.0f);

    const auto tint = rackSkin().enabled ? rackSkin().ledColour : colours::ledTint;
    // Both points of the gradient share x = 0, so it varies only with y, from the top of the glass
    // to its bottom.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b0807).interpolatedWith (tint, 0.05f), 0.0f, r.getY(),
                                             juce::Colour (0xff030303), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 6.0f);

    // The inner shadow fades from dark to clear over the top 12 px of the glass.
    g.setGradientFill (juce::ColourGradient (blackAt (0xb2), 0.0f, r.getY(), blackAt (0), 0.0f, r.getY() + 12.0f, false));
    g.fillRoundedRectangle (r.withHeight (12.0f), 6.0f);
}
} // namespace ui
