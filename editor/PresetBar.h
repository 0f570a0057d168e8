#pragma once

#include "processor/Presets.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace presets
{
// The recessed display in the window's header: the loaded factory preset,
// arrows to step through the table and, in between, the menu of all presets.
class PresetBar : public juce::Component,
                  public juce::SettableTooltipClient,
                  private juce::Timer
{
public:
    enum class Zone
    {
        back,
        menu,
        on
    };

    // bankToBrowse is its processor's own bank: loads go through that
    // processor's program change.
    PresetBar (Bank& bankToBrowse, juce::Colour accentColour);
    ~PresetBar() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Checks every 166 ms whether the loaded preset has been edited or replaced.
    void timerCallback() override;

    // Which part of the bar a press at x (local) lands on.
    Zone zoneAt (float x) const noexcept;

    // Every preset, grouped under its category; the loaded one ticked.
    juce::PopupMenu presetMenu() const;

    // The menu's choice (0: dismissed); ignored once the bar is gone.
    static void presetMenuResult (juce::Component::SafePointer<PresetBar> bar, int result);

    // The two lines the bar shows; the category line is empty without a preset.
    juce::String nameText() const;
    juce::String categoryText() const;

private:
    // The loaded preset, or -1 for none (also for an index a saved state
    // brought in from outside the table).
    int shownIndex() const;
    bool differsFromSnapshot() const;
    void load (int index);
    void showPresetMenu();

    Bank& bank;
    juce::Colour accent;
    bool hover = false;
    bool edited = false;
    bool menuOpen = false;
    int lastIndex = -2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace presets
