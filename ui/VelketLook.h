#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// The look of the plug-in window: lit rack buttons, rack knobs with a ring of
// value dots, and the stock widgets recoloured into the house palette.
class VelketLook : public juce::LookAndFeel_V4
{
public:
    VelketLook();
    ~VelketLook() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // The lamp of a toggle button of the given height: its size and centre.
    static float lampSize (float buttonHeight);
    static juce::Point<float> lampCentre (float buttonHeight);

    // Value dots around a knob of radius R (half the box's smaller side, less 3).
    static int dotCount (float knobRadius);
};
} // namespace ui
