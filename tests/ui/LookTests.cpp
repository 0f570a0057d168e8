/*
 * Checks the custom look-and-feel by painting rotary knobs and toggle buttons into images and
 * sampling pixels at spots computed from the look's own static geometry (dotCount, lampSize,
 * lampCentre). Each test uses a fixture derived from uitest::SkinTest that holds one
 * ui::VelketLook and switches the shared ui::rackSkin() state by assigning its fields directly.
 * litDots and expectedLit each reduce a value ring to one boolean per dot, so a test compares
 * whole rings with one EXPECT_EQ. toggleImage paints one toggle state, with the look attached to
 * the button only while it paints.
 */
#include "UiTestSupport.h"

using uitest::colourNear;

namespace
{
class Look : public uitest::SkinTest
{
protected:
    ui::VelketLook look;
};

// The rotary range runs from 1.25π to 2.75π radians, a 1.5π sweep. With the sin/−cos mapping in
// litDots, an angle of 0 points straight up and angles grow clockwise, so kStart points down-left.
// litDots reuses both values to find the dots the look drew with them.
constexpr float kStart = juce::MathConstants<float>::pi * 1.25f;
constexpr float kEnd = juce::MathConstants<float>::pi * 2.75f;

// Which value dots of a knob drawn at sliderPos are lit (in lime, so lit dots are green).
std::vector<bool> litDots (ui::VelketLook& look, int side, float sliderPos, bool bipolar, bool enabled)
{
    juce::Slider slider;
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::lime);
    slider.getProperties().set ("bipolar", bipolar);
    slider.setEnabled (enabled);
    const auto image = uitest::paintImage (side, side, [&] (juce::Graphics& g) {
        look.drawRotarySlider (g, 0, 0, side, side, sliderPos, kStart, kEnd, slider);
    }, juce::Colour (0xff101010));

    // The ring radius is half the side less 3 px. For side 74 this gives 34, the largest radius
    // that still gets 11 dots; side 80 gives 37 and side 100 gives 47, both of which get 21.
    const auto R = (float) side / 2.0f - 3.0f;
    const auto n = ui::VelketLook::dotCount (R);
    const juce::Point<float> c ((float) side / 2.0f, (float) side / 2.0f);
    std::vector<bool> lit;
    for (int i = 0; i < n; ++i)
    {
        // Dots are spaced evenly over n − 1 gaps, so dot 0 sits at kStart and dot n − 1 at kEnd.
        // This needs n ≥ 2.
        const auto a = kStart + (float) i / (float) (n - 1) * (kEnd - kStart);
        // Screen y grows downward, hence −cos. The sample point is 1.5 px inside R.
        const auto p = c + juce::Point<float> (std::sin (a), -std::cos (a)) * (R - 1.5f);
        const auto pixel = image.getPixelAt ((int) p.x, (int) p.y);
        // A dot counts as lit only if its green beats its red by more than 40. The grey 0xff101010
        // background and any grey or unlit dot have equal channels and fail this test; the lime
        // fill passes.
        lit.push_back (pixel.getGreen() - pixel.getRed() > 40);
    }
    return lit;
}

// Dot i sits at fraction t = i/(n−1) of the range and is expected lit when t lies in [from, to].
// The 0.001 slack lets dots that sit exactly on either bound count. For example, n = 21, from 0.5,
// to 0.7 lights dots 10 to 14.
std::vector<bool> expectedLit (int n, float from, float to)
{
    std::vector<bool> lit;
    for (int i = 0; i < n; ++i)
    {
        const auto t = (float) i / (float) (n - 1);
        lit.push_back (t >= from - 0.001f && t <= to + 0.001f);
    }
    return lit;
}

// The button is local and is destroyed on return, so the look is detached before then and no
// destroyed component keeps a pointer to it. The lime tick colour makes a lit lamp show up as
// strong green.
juce::Image toggleImage (ui::VelketLook& look, int w, int h, bool on, bool down, bool highlighted = false)
{
    juce::ToggleButton button ("Gain");
    button.setLookAndFeel (&look);
    button.setColour (juce::ToggleButton::tickColourId, juce::Colours::lime);
    button.setToggleState (on, juce::dontSendNotification);
    button.setSize (w, h);
    auto image = uitest::paintImage (w, h, [&] (juce::Graphics& g) { look.drawToggleButton (g, button, highlighted, down); },
                                     juce::Colour (0xff101010));
    button.setLookAndFeel (nullptr);
    return image;
}
} // namespace

TEST_F (Look, SetsTheTwentyHouseColours)
{
    const std::pair<int, juce::Colour> table[] {
        { juce::Slider::textBoxTextColourId, ui::colours::text },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack },
        { juce::Slider::textBoxHighlightColourId, juce::Colour (0x4cc8925e) },
        { juce::Label::textColourId, ui::colours::text },
        { juce::TextEditor::textColourId, ui::colours::text },
        { juce::TextEditor::backgroundColourId, juce::Colour (0xff0a0a0a) },
        { juce::TextEditor::outlineColourId, juce::Colours::transparentBlack },
        { juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack },
        { juce::CaretComponent::caretColourId, ui::colours::text },
        { juce::ComboBox::backgroundColourId, juce::Colour (0xff111112) },
        { juce::ComboBox::outlineColourId, juce::Colour (0xff000000) },
        { juce::ComboBox::textColourId, ui::colours::text },
        { juce::ComboBox::arrowColourId, juce::Colour (0xffc8925e) },
        { juce::PopupMenu::backgroundColourId, juce::Colour (0xff1a1a1b) },
        { juce::PopupMenu::textColourId, ui::colours::text },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x4cc8925e) },
        { juce::TooltipWindow::backgroundColourId, juce::Colour (0xff1a1a1b) },
        { juce::TooltipWindow::textColourId, ui::colours::text },
        { juce::TooltipWindow::outlineColourId, juce::Colour (0x80c8925e) },
    };
    // The id is printed in hex on failure so the failing colour id can be found in the table.
    for (const auto& [id, colour] : table)
        EXPECT_EQ (look.findColour (id), colour) << std::hex << id;
}

TEST_F (Look, LabelsAndValueBoxesUseTheKitFonts)
{
    juce::Label label;
    const auto font = look.getLabelFont (label);
    EXPECT_FLOAT_EQ (font.getHeight(), 12.5f);
    EXPECT_FALSE (font.isBold());

    // With the skin on, the value box takes the skin's ink at alpha 0xd9 rather than the palette
    // text colour.
    ui::rackSkin().enabled = true;
    ui::rackSkin().ink = juce::Colours::orange;
    juce::Slider slider;
    std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colours::orange.withAlpha ((juce::uint8) 0xd9));
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 11.5f);
}

TEST_F (Look, LampSizeFollowsButtonHeightWithinSevenToEleven)
{
    struct Case { float height, size; };
    // These pairs fit 0.36 × (height − 2) clamped to [7, 11]. For example, 22 gives 7.2, 30 gives
    // 10.08, and 40 would give 13.68, which clamps to 11. The 20 px case sits below the lower
    // clamp.
    for (const auto& c : { Case { 20.0f, 7.0f }, Case { 22.0f, 7.2f }, Case { 30.0f, 10.08f }, Case { 40.0f, 11.0f }, Case { 100.0f, 11.0f } })
        EXPECT_NEAR (ui::VelketLook::lampSize (c.height), c.size, 1.0e-4f) << c.height;
    // In both cases the y of the centre is half the button height.
    EXPECT_EQ (ui::VelketLook::lampCentre (20.0f), juce::Point<float> (13.0f, 10.0f)) << "at least 12 px in";
    EXPECT_EQ (ui::VelketLook::lampCentre (42.0f), juce::Point<float> (23.0f, 21.0f));
}

TEST_F (Look, ToggleLampLightsOnlyWhenOnAndHeldShowsThePressedPlate)
{
    const auto centre = ui::VelketLook::lampCentre (30.0f);
    const auto lampX = (int) centre.x, lampY = (int) centre.y;
    const auto lens = juce::Colour (0xff2b2b2b);

    const auto on = toggleImage (look, 140, 30, true, false);
    // The pixel one step down-right of the centre is sampled, which stays inside the lit lens.
    EXPECT_GT (on.getPixelAt (lampX + 1, lampY + 1).getGreen(), 150) << "lit in the tick colour mixed toward the lamp";

    const auto off = toggleImage (look, 140, 30, false, false);
    EXPECT_TRUE (colourNear (off.getPixelAt (lampX, lampY), lens, 24)) << "dark lens";

    const auto held = toggleImage (look, 140, 30, false, true);
    EXPECT_TRUE (colourNear (held.getPixelAt (lampX, lampY), lens, 24)) << "held while off: lamp stays dark";
    // (125, 20) lies near the right end of the 140 px button, on the plate and away from the lamp
    // and its ring. Held-off matching on there shows that the plate follows the down state as well
    // as the toggle state.
    const auto face = [] (const juce::Image& image) { return image.getPixelAt (125, 20); };
    EXPECT_TRUE (colourNear (face (held), face (on), 2)) << "held uses the pressed plate";
    EXPECT_FALSE (colourNear (face (held), face (off), 2));

    // The lamp's metal ring (13/48 of the art's side from the centre) stays solid under the hover sheen.
    const auto ringX = (int) (centre.x + 13.0f / 48.0f * ui::VelketLook::lampSize (30.0f) * 0.5f / (0.3f * 0.78f));
    // This paint is highlighted, held and off, so the hover sheen covers the lamp while the ring
    // pixel stays bright.
    EXPECT_GT (toggleImage (look, 140, 30, false, true, true).getPixelAt (ringX, lampY).getBrightness(), 0.35f);
}

TEST_F (Look, KnobRingHasElevenDotsUpToRadius34AndTwentyOneAbove)
{
    // 74/2 − 3 = 34 gives 11 dots, and 75/2 − 3 = 34.5 already gives 21, so the switch lies
    // between those radii.
    EXPECT_EQ (ui::VelketLook::dotCount (74.0f / 2.0f - 3.0f), 11);
    EXPECT_EQ (ui::VelketLook::dotCount (75.0f / 2.0f - 3.0f), 21);
    // At sliderPos 1 a unipolar ring lights every dot from the start.
    EXPECT_EQ (litDots (look, 74, 1.0f, false, true), expectedLit (11, 0.0f, 1.0f));
    EXPECT_EQ (litDots (look, 80, 1.0f, false, true), expectedLit (21, 0.0f, 1.0f));
}

TEST_F (Look, ValueRingLightsFromItsAnchorToTheValue)
{
    // from and to give the lit span as fractions of the range, and any = false expects all 21 dots
    // dark. In bipolar mode the anchor is 0.5, so pos 0.2 lights 0.2 to 0.5, the anchor side.
    struct Case { float pos; bool bipolar, enabled; float from, to; bool any; };
    const Case cases[] {
        { 0.7f, false, true, 0.0f, 0.7f, true },
        { 0.7f, true, true, 0.5f, 0.7f, true },
        { 0.2f, true, true, 0.2f, 0.5f, true },
        { 0.5f, true, true, 0, 0, false },       // at the anchor nothing is lit
        { 0.0f, false, true, 0, 0, false },
        { 0.003f, false, true, 0, 0, false },    // within 0.004 of the anchor
        { 0.7f, false, false, 0, 0, false },     // disabled
    };
    // Every case is run with the skin off and with it on; the ring must behave the same under
    // both.
    for (const auto& skinOn : { false, true })
    {
        ui::rackSkin().enabled = skinOn;
        for (const auto& c : cases)
            EXPECT_EQ (litDots (look, 100, c.pos, c.bipolar, c.enabled), c.any ? expectedLit (21, c.from, c.to) : std::vector<bool> (21, false))
                << "pos " << c.pos << " bipolar " << c.bipolar << " enabled " << c.enabled << " skin " << skinOn;
    }
}

TEST_F (Look, DisabledKnobArtIsDrawnAtSixtyPercent)
{
    for (const auto& skinOn : { false, true })
    {
        ui::rackSkin().enabled = skinOn;
        // Each knob has default colours at value 0 on black, so only the enabled flag differs
        // between the two images.
        auto knob = [&] (bool enabled) {
            juce::Slider slider;
            slider.setEnabled (enabled);
            return uitest::paintImage (100, 100, [&] (juce::Graphics& g) {
                look.drawRotarySlider (g, 0, 0, 100, 100, 0.0f, kStart, kEnd, slider);
            }, juce::Colours::black);
        };
        // A point on the cap away from the pointer (which points down-left at 0).
        const auto bright = knob (true).getPixelAt (58, 36), dimmed = knob (false).getPixelAt (58, 36);
        // The dimmed green must lie within 3 levels of 60 % of the enabled green.
        EXPECT_NEAR (dimmed.getGreen(), 0.6 * bright.getGreen(), 3.0) << "skin " << skinOn;
    }
}
