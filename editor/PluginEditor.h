#pragma once

#include "editor/NetworkView.h"
#include "editor/PresetBar.h"
#include "editor/SpectrumView.h"
#include "mixview/MixView.h"
#include "processor/PluginProcessor.h"
#include "ui/FrameTicker.h"
#include "ui/UiKit.h"

// The plug-in window of one copy: a fixed rack panel with the spectrum, the
// list of copies, the controls and, behind the MIX VIEW button, the mix view.
class PriorityEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int kWidth = 1312;
    static constexpr int kHeight = 660;

    explicit PriorityEditor (PriorityProcessor& p);
    ~PriorityEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // What moves with the audio, about 30 times a second.
    void tick();
    void parentSizeChanged() override;

    // Tooltips live while the pointer is over the window: their window
    // polls the pointer several times a second, a round trip to the display.
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    // Scales the whole window (never its layout) to the largest size that
    // fits width x height with its proportions kept.
    void scaleToFit (int width, int height);

    juce::String roomText() const;
    void roomMenu();

    // The SPECTRUM panel's subtitle: whom this track's spectrum is set against.
    juce::String spectrumSubtitle() const;

    // The room menu's items; the copy ids of its track items go to ids, item 100 + k being ids[k].
    juce::PopupMenu roomMenuItems (std::vector<int64_t>& ids) const;

    // What the room menu does with its result; nothing once the editor is gone.
    static void roomMenuResult (juce::Component::SafePointer<PriorityEditor> editor, const std::vector<int64_t>& ids,
                                int result);

    void mixViewClicked();
    void compareAllClicked();
    void autoArrangeClicked();
    void roomButtonClicked();

    PriorityProcessor& proc;
    ui::VelketLook look;
    std::unique_ptr<juce::TooltipWindow> tooltips;
    juce::ToggleButton compareButton { "COMPARE" };
    juce::ToggleButton gainMatchButton { "GAIN MATCH" };
    juce::AudioProcessorValueTreeState::ButtonAttachment compareAttachment;
    juce::AudioProcessorValueTreeState::ButtonAttachment gainMatchAttachment;
    SpectrumView spectrum;
    NetworkView network;
    ui::Segmented rankSelector;
    ui::Knob depthKnob, sensitivityKnob, speedKnob, focusKnob, lowKnob, highKnob, styleKnob;
    juce::ToggleButton listenButton { "LISTEN TO CUT" };
    juce::AudioProcessorValueTreeState::ButtonAttachment listenAttachment;
    ui::Knob mixKnob, outputKnob;
    ui::LevelMeter inMeter { "IN" }, outMeter { "OUT" };
    std::unique_ptr<presets::PresetBar> presetBar;
    juce::ToggleButton mixViewButton { "MIX VIEW" };
    juce::ToggleButton compareAllButton { "COMPARE ALL" };
    juce::ToggleButton autoArrangeButton { "AUTO ARRANGE" };
    juce::TextButton roomButton;
    std::unique_ptr<MixView> mixView;
    juce::Rectangle<int> spectrumPanel, networkPanel, priorityPanel, giveWayPanel, rangePanel, masterPanel;
    juce::Rectangle<int> statusArea;
    juce::String statusLine1, statusLine2;
    bool roomForChosen = false;   // made room for chosen tracks when the status was last set

private:
    void updateMeters();
    void updateCaptions();
    void updateStatusLines();
    bool hearsDry() const;
    void paintPanels (juce::Graphics& g, bool withSections) const;

    ui::PaintCache panelsCache { true };

    // Last, so that no tick comes while the rest is going.
    ui::FrameTicker ticker { *this, [this] { tick(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PriorityEditor)
};
