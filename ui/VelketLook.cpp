/*
 * Draws the window's controls and sets the house colours on the stock widgets. Toggle buttons get
 * a lamp and an engraved caption. Knobs are drawn as the rack knob or as the bronze knob,
 * depending on rackSkin().enabled, and both sit inside a ring of value dots. The static helpers
 * lampSize, lampCentre and dotCount are public and give the geometry the painters use.
 */
#include "ui/VelketLook.h"

#include "ui/ArtBlit.h"
#include "ui/Fonts.h"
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

// Angles run clockwise from twelve o'clock: angle 0 lands straight above centre, and pi/2 lands to
// its right.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
}

void paintValueRing (juce::Graphics& g, juce::Point<float> c, float R, float sliderPos, float start, float end,
                     juce::Colour fill, bool bipolar, bool enabled)
{
    const auto N = VelketLook::dotCount (R);
    const auto anchor = bipolar ? 0.5f : 0.0f;
    // The 0.001 margin keeps a dot that lies exactly on either end lit despite rounding in t.
    const auto litFrom = juce::jmin (sliderPos, anchor) - 0.001f, litTo = juce::jmax (sliderPos, anchor) + 0.001f;
    // Within 0.004 of the anchor nothing is lit, so a knob at rest shows no lone lit dot.
    const auto moved = std::abs (sliderPos - anchor) > 0.004f;
    const auto lit = fill.interpolatedWith (colours::lamp, 0.55f);
    const auto unlit = plateInk().withAlpha ((juce::uint8) (rackSkin().enabled ? 0x73 : 0x8c));

    for (int i = 0; i < N; ++i)
    {
        const auto t = (float) i / (float) (N - 1);
        const auto p = onCircle (c, R - 1.5f, start + t * (end - start));
        const auto d = (i == 0 || i == N - 1 || i == N / 2) ? 2.8f : 2.0f;
        if (enabled && moved && t >= litFrom && t <= litTo)
        {
            g.setColour (lit.withAlpha ((juce::uint8) 0x59));
            g.fillEllipse (squareAround (p, 2.6f * d));
            g.setColour (lit);
        }
        else
        {
            g.setColour (unlit);
        }
        g.fillEllipse (squareAround (p, d));
    }
}
} // namespace

VelketLook::VelketLook()
{
    const auto transparent = juce::Colours::transparentBlack;
    const auto copperWash = colours::copper.withAlpha ((juce::uint8) 0x4c);
    setColour (juce::Slider::textBoxTextColourId, colours::text);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxHighlightColourId, copperWash);
    setColour (juce::Label::textColourId, colours::text);
    setColour (juce::TextEditor::textColourId, colours::text);
    setColour (juce::TextEditor::backgroundColourId, colours::well);
    setColour (juce::TextEditor::outlineColourId, transparent);
    setColour (juce::TextEditor::focusedOutlineColourId, transparent);
    setColour (juce::CaretComponent::caretColourId, colours::text);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff111112));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff000000));
    setColour (juce::ComboBox::textColourId, colours::text);
    setColour (juce::ComboBox::arrowColourId, colours::copper);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff1a1a1b));
    setColour (juce::PopupMenu::textColourId, colours::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, copperWash);
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff1a1a1b));
    setColour (juce::TooltipWindow::textColourId, colours::text);
    setColour (juce::TooltipWindow::outlineColourId, colours::copper.withAlpha ((juce::uint8) 0x80));
}

VelketLook::~VelketLook() = default;

// A 24 px button gives (24 - 2) * 0.36 = 7.92. The size is held at 7 below about 21.4 px and at 11
// above about 32.6 px.
float VelketLook::lampSize (float buttonHeight)
{
    return juce::jlimit (7.0f, 11.0f, (buttonHeight - 2.0f) * 0.36f);
}

// For a 24 px button aH is 22, so the centre is (1 + max(12.1, 12), 12) = (13.1, 12); x never
// falls below 13.
juce::Point<float> VelketLook::lampCentre (float buttonHeight)
{
    const auto aH = buttonHeight - 2.0f;
    return { 1.0f + juce::jmax (aH * 0.55f, 12.0f), 1.0f + aH * 0.5f };
}

int VelketLook::dotCount (float knobRadius)
{
    return knobRadius > 34.0f ? 21 : 11;
}

void VelketLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                   bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto tick = button.findColour (juce::ToggleButton::tickColourId);
    const auto on = button.getToggleState();

    // The pressed art is used while the button is on or held down; the nine-slice is drawn half a
    // pixel past each edge.
    const auto plate = (on || shouldDrawButtonAsDown) ? art::image (VothArt::button_down_png, VothArt::button_down_pngSize)
                                                      : art::image (VothArt::button_up_png, VothArt::button_up_pngSize);
    art::nine (g, plate, { -0.5f, -0.5f, w + 1.0f, h + 1.0f }, 22);

    if (shouldDrawButtonAsHighlighted && ! on)
    {
        g.setColour (whiteAt (0x0a));
        g.fillRoundedRectangle (2.5f, 2.5f, w - 5.0f, h - 5.0f, 5.0f);
    }

    const auto L = lampSize (h);
    const auto centre = lampCentre (h);
    const auto lampColour = tick.interpolatedWith (colours::lamp, 0.55f);
    const auto s = L * 0.5f / (0.3f * 0.78f);     // the lens fills L when the art is s wide
    g.setOpacity (1.0f);                            // not the hover sheen's alpha
    g.drawImage (art::image (VothArt::lamp_off_png, VothArt::lamp_off_pngSize), squareAround (centre, s),
                 juce::RectanglePlacement::stretchToFit);

    if (on)
    {
        // Passing true fills the glow art's alpha with the current colour, so the lamp takes the
        // tick colour. A wide halo at alpha 0x73 comes first, then the full core, then a white
        // highlight up and to the left.
        const auto glow = art::image (VothArt::lamp_glow_png, VothArt::lamp_glow_pngSize);
        g.setColour (lampColour.withAlpha ((juce::uint8) 0x73));
        g.drawImage (glow, squareAround (centre, 1.7f * s), juce::RectanglePlacement::stretchToFit, true);
        g.setColour (lampColour);
        g.drawImage (glow, squareAround (centre, s), juce::RectanglePlacement::stretchToFit, true);
        g.setColour (whiteAt (0xb2));
        g.fillEllipse (squareAround (centre.translated (-0.08f * L, -0.10f * L), 0.28f * L));
    }

    // The caption starts 4 px past the lamp, and its box stops 7 px short of the right side, never
    // at negative width. For a 24 px button the text starts at 13.1 + 3.96 + 4 = 21.06.
    const auto tx = centre.x + L / 2.0f + 4.0f;
    const auto boxWidth = juce::jmax (juce::jmax (w - 1.0f - tx, 0.0f) - 6.0f, 0.0f);
    const auto caption = button.getButtonText().toUpperCase();
    g.setFont (engraved (10.5f, true, 0.14f));
    // A dark copy 1 px lower is drawn first, so the caption looks engraved.
    g.setColour (blackAt (0x8c));
    g.drawText (caption, juce::Rectangle<float> (tx, 2.0f, boxWidth, h - 2.0f), juce::Justification::centred, false);
    g.setColour (on ? colours::text : colours::dim);
    g.drawText (caption, juce::Rectangle<float> (tx, 1.0f, boxWidth, h - 2.0f), juce::Justification::centred, false);
}

juce::Font VelketLook::getLabelFont (juce::Label&)
{
    return uiFont (12.5f, false);
}

void VelketLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                   float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto c = juce::Rectangle<int> (x, y, width, height).toFloat().getCentre();
    const auto R = (float) juce::jmin (width, height) / 2.0f - 3.0f;
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    // Without the "bipolar" property, the lit ring grows from the start of the travel.
    const auto bipolar = (bool) slider.getProperties().getWithDefault ("bipolar", false);
    const auto enabled = slider.isEnabled();

    paintValueRing (g, c, R, sliderPos, rotaryStartAngle, rotaryEndAngle, fill, bipolar, enabled);

    const auto a = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto& skin = rackSkin();

    if (skin.enabled)
    {
        const auto r = 0.62f * R;
        // Opacity is reset after the knob image so the pointer is not faded along with a disabled
        // knob.
        g.setOpacity (enabled ? 1.0f : 0.6f);
        g.drawImage (art::image (VothArt::rack_knob_png, VothArt::rack_knob_pngSize), squareAround (c, 3.2f * r),
                     juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);

        const auto t = juce::jmax (0.07f * r, 1.8f);
        g.setColour (enabled ? skin.pointerColour : colours::dim);
        // The pointer runs from 0.14 r to 0.90 r on the face, and a shorter tick from 1.04 r to
        // 1.24 r marks the value just outside the knob.
        g.drawLine ({ onCircle (c, 0.14f * r, a), onCircle (c, 0.90f * r, a) }, t);
        g.drawLine ({ onCircle (c, 1.04f * r, a), onCircle (c, 1.24f * r, a) }, 0.85f * t);
        return;
    }

    // The bronze knob is seen slightly from above: its face sits 10.22 art pixels
    // high and is foreshortened vertically, so the pointer follows that ellipse.
    const auto r = 0.74f * R;
    // s maps art pixels to screen pixels: r spans 128 of them and the image spans 400. For
    // example, R = 40 gives r = 29.6, s = 0.23125 and a 92.5 px image.
    const auto s = r / 128.0f;
    g.setOpacity (enabled ? 1.0f : 0.6f);
    g.drawImage (art::image (VothArt::knob3d_png, VothArt::knob3d_pngSize), squareAround (c, 400.0f * s),
                 juce::RectanglePlacement::stretchToFit);
    g.setOpacity (1.0f);

    const auto reach = 109.44f * s;
    // q(f) is the point a fraction f along the pointer. x follows the circle, while y is lifted by
    // the face height and its swing is scaled by 0.9744 to match the foreshortened face.
    auto q = [&] (float f) {
        return juce::Point<float> (c.x + f * reach * std::sin (a), c.y - 10.22f * s - 0.9744f * f * reach * std::cos (a));
    };
    g.setColour (blackAt (0x8c));
    g.drawLine ({ q (0.08f).translated (0.0f, 1.0f), q (0.93f).translated (0.0f, 1.0f) }, juce::jmax (0.075f * r, 2.2f));
    g.setColour (enabled ? juce::Colour (0xfff2ebdc) : colours::dim);
    g.drawLine ({ q (0.08f), q (0.93f) }, juce::jmax (0.06f * r, 1.8f));
}

juce::Label* VelketLook::createSliderTextBox (juce::Slider& slider)
{
    // The base class creates the box; only its font, text colour and centring are changed here.
    auto* box = juce::LookAndFeel_V4::createSliderTextBox (slider);
    box->setFont (engraved (11.5f, false, 0.06f));
    box->setColour (juce::Label::textColourId, plateInk().withAlpha ((juce::uint8) 0xd9));
    box->setJustificationType (juce::Justification::centred);
    return box;
}
} // namespace ui
