/*
 * Tests ui::Knob built on the processor's parameter tree. It covers binding to a parameter and
 * returning to its default on a double click, and the free slider left when the parameter ID is
 * unknown. It also covers the rotary drag settings, the caption strip above the slider, and
 * caption dimming when the knob draws from a cached image.
 */
#include "UiTestSupport.h"

#include "processor/PluginProcessor.h"

namespace
{
class KnobTest : public uitest::SkinTest
{
protected:
    // Each test gets a fresh processor, so every parameter starts at its default.
    PriorityProcessor processor;
};
} // namespace

TEST_F (KnobTest, BindsToItsParameterAndReturnsToItsDefaultOnDoubleClick)
{
    ui::Knob knob (processor.apvts, "depth", "Depth", ui::colours::copper, false);
    auto* depth = processor.apvts.getParameter ("depth");
    ASSERT_NE (knob.attachment, nullptr);
    EXPECT_EQ (knob.slider.getMinimum(), depth->getNormalisableRange().start);
    EXPECT_EQ (knob.slider.getMaximum(), depth->getNormalisableRange().end);

    // getDefaultValue is normalised to 0..1, while the slider works in the parameter's own range,
    // hence the conversion.
    const auto defaultValue = depth->convertFrom0to1 (depth->getDefaultValue());
    EXPECT_TRUE (knob.slider.isDoubleClickReturnEnabled());
    EXPECT_NEAR (knob.slider.getDoubleClickReturnValue(), defaultValue, 1.0e-6);

    knob.setSize (80, 100);
    // A synchronous notification makes the attachment pass the value to the parameter before the
    // next line checks it, in normalised form.
    knob.slider.setValue (depth->convertFrom0to1 (0.9f), juce::sendNotificationSync);
    EXPECT_NEAR (depth->getValue(), 0.9f, 1.0e-3f);
    knob.slider.mouseDoubleClick (uitest::mouseAt (knob.slider, { 40.0f, 30.0f }, 2));
    EXPECT_NEAR (knob.slider.getValue(), defaultValue, 1.0e-4);
    EXPECT_NEAR (depth->getValue(), depth->getDefaultValue(), 1.0e-4f) << "the parameter follows";
}

TEST_F (KnobTest, UnknownParameterIdGivesAFreeSliderWithoutDoubleClickDefault)
{
    ui::Knob knob (processor.apvts, "no_such_parameter", "Ghost", ui::colours::copper, false);
    EXPECT_EQ (knob.attachment, nullptr);
    EXPECT_FALSE (knob.slider.isDoubleClickReturnEnabled());
    EXPECT_EQ (knob.label, "Ghost");
    EXPECT_TRUE (knob.slider.isVisible());
    EXPECT_EQ (knob.slider.getParentComponent(), &knob);

    knob.setSize (80, 100);
    const auto image = uitest::paintComponent (knob);
    int inked = 0;
    for (int x = 0; x < 80; ++x)
        inked += image.getPixelAt (x, 8) != juce::Colour (0xff202020) ? 1 : 0;
    EXPECT_GT (inked, 5) << "the caption still paints";
}

TEST_F (KnobTest, SetsUpTheRotaryDrag)
{
    ui::Knob knob (processor.apvts, "output", "Output", ui::colours::outputAccent, true);
    const auto rotary = knob.slider.getRotaryParameters();
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, juce::MathConstants<float>::pi * 1.25f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, juce::MathConstants<float>::pi * 2.75f);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_EQ (knob.slider.getMouseDragSensitivity(), 220);
    EXPECT_FALSE (knob.slider.getVelocityBasedMode());
    EXPECT_EQ (knob.slider.findColour (juce::Slider::rotarySliderFillColourId), ui::colours::outputAccent);
    EXPECT_TRUE ((bool) knob.slider.getProperties()["bipolar"]);
}

TEST_F (KnobTest, SliderSitsBelowAnEighteenPixelStrip)
{
    ui::Knob knob (processor.apvts, "mix", "Mix", ui::colours::copper, false);
    struct Case { int height; juce::Rectangle<int> slider; };
    // At height 10 the strip cannot fit its 18 pixels, so the slider starts at 10 with height 0
    // and is never given a negative size.
    for (const auto& c : { Case { 100, { 0, 18, 80, 82 } }, Case { 20, { 0, 18, 80, 2 } }, Case { 10, { 0, 10, 80, 0 } } })
    {
        knob.setSize (80, c.height);
        EXPECT_EQ (knob.slider.getBounds(), c.slider) << "height " << c.height;
        EXPECT_EQ (knob.slider.getTextBoxHeight(), 18);
        EXPECT_EQ (knob.slider.getTextBoxWidth(), 80);
        EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    }
}

TEST_F (KnobTest, ADisabledKnobDimsItsCaptionAlsoFromItsCachedImage)
{
    ui::Knob knob (processor.apvts, "depth", "Depth", ui::colours::copper, false);
    juce::Component panel;    // a knob draws from its cached image inside its parent
    panel.setSize (80, 100);
    panel.addAndMakeVisible (knob);
    knob.setBounds (panel.getLocalBounds());
    // With buffering on, disabling the knob must also refresh its cached image; otherwise the old
    // bright caption would still show.
    knob.setBufferedToImage (true);

    const auto background = uitest::paintImage (80, 100, [] (juce::Graphics&) {}, juce::Colour (0xff202020));
    const juce::Rectangle<int> caption { 0, 0, 80, 16 };
    // Half-alpha dim plate ink is the limit: the enabled caption must go past it, and the disabled
    // caption must stay within it.
    const auto dimInk = ui::plateInkDim().withAlpha ((juce::uint8) 0x80);

    EXPECT_FALSE (uitest::inkedNoMoreThan (uitest::paintComponent (panel), background, caption, dimInk));
    knob.setEnabled (false);
    EXPECT_TRUE (uitest::inkedNoMoreThan (uitest::paintComponent (panel), background, caption, dimInk));
    // The dimmed caption must still be visible, not erased.
    EXPECT_GT (uitest::strongestInk (uitest::paintComponent (panel), background, caption), 8) << "the caption is still there";
    knob.setEnabled (true);
    EXPECT_FALSE (uitest::inkedNoMoreThan (uitest::paintComponent (panel), background, caption, dimInk));
}
