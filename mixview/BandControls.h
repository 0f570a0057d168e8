#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlui
{
// A knob's slider whose owner can let go of a drag before the mouse does:
// the rest of that drag moves nothing and the knob no longer counts as held.
class KnobSlider : public juce::Slider
{
public:
    void letGo() { lettingGo = getThumbBeingDragged() >= 0; }
    bool isHeld() const { return getThumbBeingDragged() >= 0 && ! lettingGo; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    bool lettingGo = false;
};

// A captioned rotary knob bound to no parameter: whoever owns it sets its
// range, value, value text and double-click value, so it can edit any copy.
class FreeKnob : public juce::Component
{
public:
    FreeKnob (const juce::String& label, juce::Colour colour);
    ~FreeKnob() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // True while a press on the slider is being dragged: the model must not
    // pull the knob away from under the user's hand.
    bool isHeld() const { return slider.isHeld(); }

    // Knobs redraw from a cached image: a knob switched off must dim its caption at once.
    void enablementChanged() override { repaint(); }

    KnobSlider slider;
    juce::String label;
};
} // namespace qlui
