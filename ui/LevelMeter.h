#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// A captioned bar of LED segments from -60 dB to +6 dB. The owner writes
// levelDb and repaints; the meter never changes it.
class LevelMeter : public juce::Component
{
public:
    explicit LevelMeter (const juce::String& label);
    ~LevelMeter() override;

    void paint (juce::Graphics&) override;

    juce::String label;
    float levelDb = -60.0f;
};
} // namespace ui
