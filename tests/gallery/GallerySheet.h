#pragma once

#include "ui/UiKit.h"

#include <VothArt.h>

#include <juce_audio_processors/juce_audio_processors.h>

// One panel of the gallery: every painter and control of the kit drawn with
// the rack skin as it is when the panel paints.
class GallerySheet : public juce::Component
{
public:
    GallerySheet (juce::AudioProcessorValueTreeState& tree, juce::LookAndFeel& look);
    ~GallerySheet() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int width = 1120, height = 600;

private:
    std::vector<std::unique_ptr<ui::Knob>> knobs;
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    std::vector<std::unique_ptr<ui::LevelMeter>> meters;
    std::unique_ptr<ui::Segmented> ranks, narrowRanks;
};
