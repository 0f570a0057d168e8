/*
 * Binds a rotary slider to a tree parameter when the id exists, sets its drag feel and default,
 * and paints an engraved caption in a strip above it.
 */
#include "ui/Knob.h"

#include "ui/Fonts.h"
#include "ui/Panels.h"
#include "ui/RackSkin.h"

namespace ui
{
Knob::Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& paramId, const juce::String& caption,
            juce::Colour colour, bool bipolar)
    : label (caption)
{
    auto* parameter = tree.getParameter (paramId);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, nullptr);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // A 270-degree sweep from 1.25π to 2.75π, stopping at both ends.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    slider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    slider.setVelocityBasedMode (false);
    slider.setMouseDragSensitivity (220);
    slider.getProperties().set ("bipolar", bipolar);

    if (parameter != nullptr)
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));

    addAndMakeVisible (slider);
}

Knob::~Knob()
{
    // Detaches in the body, while the slider still exists.
    attachment.reset();
}

void Knob::paint (juce::Graphics& g)
{
    // The caption strip is at most 16 pixels; resized starts the slider at 18, leaving a 2-pixel
    // gap, and both clamp to the height of a short knob.
    const auto strip = (float) juce::jmin (getHeight(), 16);
    // Enabled ink at alpha 0xe6, disabled dim ink at about half.
    const auto ink = isEnabled() ? plateInk().withAlpha ((juce::uint8) 0xe6) : plateInkDim().withAlpha ((juce::uint8) 0x80);
    plateText (g, label.toUpperCase(), { 0.0f, 0.0f, (float) getWidth(), strip }, juce::Justification::centred,
               engraved (10.0f, rackSkin().enabled, 0.2f), ink);
}

void Knob::resized()
{
    const auto top = juce::jmin (getHeight(), 18);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, getWidth(), 18);
    slider.setBounds (0, top, getWidth(), getHeight() - top);
}
} // namespace ui
