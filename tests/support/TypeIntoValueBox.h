#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
// Types text into a slider's value box and commits it, as a user who edits
// the box and presses return. False when the slider has no editable box.
inline bool typeIntoValueBox (juce::Slider& slider, const juce::String& text)
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child); box != nullptr && box->isEditable())
        {
            box->setText (text, juce::sendNotificationSync);
            return true;
        }
    return false;
}
} // namespace testing_support
