#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// A captioned bar of LED segments from -60 dB to +6 dB. The owner writes
// levelDb and repaints, or calls setLevel; the meter never changes it.
class LevelMeter : public juce::Component
{
public:
    explicit LevelMeter (const juce::String& label);
    ~LevelMeter() override;

    void paint (juce::Graphics&) override;

    // Takes a level and repaints only when a segment lights up or goes out.
    void setLevel (float db);

    juce::String label;
    float levelDb = -60.0f;

private:
    struct Segments
    {
        juce::Rectangle<float> bar;
        int count = 0;
        float width = 0.0f;

        float threshold (int j) const { return ((float) j + 0.5f) * 66.0f / (float) count - 60.0f; }
    };

    Segments segments() const;
    int litSegments() const;
};
} // namespace ui
