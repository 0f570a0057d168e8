/*
 * Builds the band editor's controls and links them to the mixer's EQ parameters. FreeKnob pairs a
 * rotary KnobSlider with an engraved caption. While its lettingGo flag is set, KnobSlider ignores
 * drag events until the next press. MixView points the three knobs at the selected band's
 * parameters in selectBand. It pulls the edited copy's values into the controls in syncKnobs, and
 * sends user changes back through requestEqOf. The syncing flag is set whenever code moves a
 * control, so sendKnob does not send those moves back as edits.
 */
#include "mixview/BandControls.h"

#include "mixview/MixView.h"
#include "processor/EqDesign.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "views/ValueBox.h"

namespace qlui
{
void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    // Every new press clears the flag, so a drag that was cut off never blocks the next one.
    lettingGo = false;
    juce::Slider::mouseDown (e);
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! lettingGo)
        juce::Slider::mouseDrag (e);
}

FreeKnob::FreeKnob (const juce::String& caption, juce::Colour colour)
    : label (caption)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Starts at 1.25π and ends at 2.75π, a 1.5π (270°) sweep, and stops at the ends instead of
    // wrapping.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    slider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // A drag of 220 pixels covers the whole range.
    slider.setMouseDragSensitivity (220);
    qlui::readTypedValues (slider);
    addAndMakeVisible (slider);
}

FreeKnob::~FreeKnob() = default;

void FreeKnob::paint (juce::Graphics& g)
{
    g.setColour (isEnabled() ? ui::colours::text.withAlpha ((juce::uint8) 0xe6)
                             : ui::colours::dim.withAlpha ((juce::uint8) 0x66));
    g.setFont (ui::engraved (10.0f, false, 0.2f));
    g.drawText (label.toUpperCase(), juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (14, getHeight())),
                juce::Justification::centred, true);
}

void FreeKnob::resized()
{
    // The caption is drawn in the top 14 pixels, and the slider starts at 16, leaving a 2-pixel
    // gap.
    const auto top = juce::jmin (16, getHeight());
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, getWidth(), 16);
    slider.setBounds (0, top, getWidth(), getHeight() - top);
}
} // namespace qlui

void MixView::selectBand (int b)
{
    band = b;
    retargetKnob (freqKnob, ql::freqIdx (b));
    retargetKnob (gainKnob, ql::gainIdx (b));
    retargetKnob (qKnob, ql::qIdx (b));

    cutOnButton.setVisible (ql::isCutBand (b));
    slopeButton.setVisible (ql::isCutBand (b));
}

void MixView::retargetKnob (qlui::FreeKnob& knob, int param)
{
    // A negative index means the band has no such parameter. The knob is then disabled and keeps
    // its previous range.
    knob.setEnabled (param >= 0);
    if (param < 0)
        return;

    const auto* parameter = proc.apvts.getParameter (ql::kEqIds[(size_t) param]);
    if (parameter == nullptr)
        return;

    // Changing the range and the text may move the slider's value. Setting syncing keeps sendKnob
    // from sending any such move as an edit.
    syncing = true;
    const auto& range = parameter->getNormalisableRange();
    // The parameter's own range, interval and skew are copied so that knob positions map to the
    // same values. The skew is marked as not symmetric.
    knob.slider.setNormalisableRange ({ range.start, range.end, range.interval, range.skew, false });
    knob.slider.textFromValueFunction = [this, parameter] (double v) { return knobText (*parameter, v); };
    knob.slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    knob.slider.updateText();    // a new text for the same value; a new value brings its own
    syncing = false;
}

juce::String MixView::knobText (const juce::RangedAudioParameter& parameter, double v) const
{
    // v is in the parameter's real units. It is mapped to 0..1 because getText expects that, and
    // the text is limited to 32 characters.
    return parameter.getText (parameter.convertTo0to1 ((float) v), 32);
}

void MixView::syncKnobs()
{
    // A negative editSlot means no copy is being edited, so the controls are left as they are.
    if (editSlot < 0)
        return;

    const auto eq = proc.eqOf (editSlot);
    syncing = true;

    const auto follow = [&eq] (qlui::FreeKnob& knob, int param)
    {
        // A held knob is skipped, so the value being dragged is not overwritten by older values
        // from the processor.
        if (param >= 0 && ! knob.isHeld())
            knob.slider.setValue (eq[(size_t) param], juce::dontSendNotification);
    };

    follow (freqKnob, ql::freqIdx (band));
    follow (gainKnob, ql::gainIdx (band));
    follow (qKnob, ql::qIdx (band));

    if (ql::isCutBand (band))
    {
        // The flag values are stored as floats, and anything above 0.5 counts as on.
        cutOnButton.setToggleState (eq[(size_t) ql::onIdx (band)] > 0.5f, juce::dontSendNotification);
        slopeButton.setToggleState (eq[(size_t) ql::slopeIdx (band)] > 0.5f, juce::dontSendNotification);
    }

    // Index 0 is the same parameter that eqInClicked sends.
    eqInButton.setToggleState (eq[0] > 0.5f, juce::dontSendNotification);
    syncing = false;
}

namespace
{
// The knob's value, snapped to its parameter, sent to the edited copy; a drag
// goes on acting on the copy it began on, and ends when that copy closes.
void sendKnob (MixView& view, int param, qlui::FreeKnob& knob)
{
    if (view.syncing || param < 0)
        return;

    // During a drag, the copy captured when the drag began is used, not the copy now being edited.
    const auto dragging = knob.slider.getThumbBeingDragged() >= 0;
    const auto& copy = dragging ? view.knobCopy : view.editCopy;
    if (! ql::stillHolds (view.proc.getNetwork(), copy))
    {
        // Letting go ends the drag. KnobSlider then ignores the rest of the mouse movement until
        // the next press.
        if (dragging)
            knob.slider.letGo();
        return;
    }

    view.requestEqOf (copy, param, (float) knob.slider.getValue());
}

// Toggles always go to the copy being edited. syncKnobs sets them without notification, so its
// updates do not come back here.
void sendToggle (MixView& view, int param, const juce::Button& toggle)
{
    view.requestEqOf (view.editCopy, param, toggle.getToggleState() ? 1.0f : 0.0f);
}
} // namespace

void MixView::freqChanged() { sendKnob (*this, ql::freqIdx (band), freqKnob); }
void MixView::gainChanged() { sendKnob (*this, ql::gainIdx (band), gainKnob); }
void MixView::qChanged() { sendKnob (*this, ql::qIdx (band), qKnob); }
void MixView::cutOnClicked() { sendToggle (*this, ql::onIdx (band), cutOnButton); }
void MixView::slopeClicked() { sendToggle (*this, ql::slopeIdx (band), slopeButton); }
void MixView::eqInClicked() { sendToggle (*this, 0, eqInButton); }
