#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// A row of rack buttons selecting one index of a parameter (one lit at a time).
class Segmented : public juce::Component, public juce::SettableTooltipClient
{
public:
    Segmented (juce::RangedAudioParameter& parameter, const juce::StringArray& labels, juce::Colour colour);
    ~Segmented() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The segment under x, limited to the segments there are.
    int indexAt (int x) const;

    std::function<void (int)> onChange;
    juce::StringArray labels;
    juce::Colour colour;
    int selected = 0;
    int hover = -1;
    juce::ParameterAttachment attachment;

private:
    void parameterChanged (float value);
};
} // namespace ui
