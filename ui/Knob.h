#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// A captioned rotary knob bound to one parameter of the tree.
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& paramId, const juce::String& label,
          juce::Colour colour, bool bipolar);
    ~Knob() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // The caption's ink follows the enabled state, also from a cached image.
    void enablementChanged() override { repaint(); }

    juce::Slider slider;
    juce::String label;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;    // null for an unknown parameter id
};
} // namespace ui
