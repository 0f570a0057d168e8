#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlui
{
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
    bool isHeld() const { return slider.getThumbBeingDragged() >= 0; }

    juce::Slider slider;
    juce::String label;
};
} // namespace qlui
