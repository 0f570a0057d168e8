#include "views/ValueBox.h"

#include "processor/Parameters.h"

namespace qlui
{
double typedValue (juce::Slider& slider, const juce::String& text)
{
    const auto value = ql::readValueText (text);
    if (! value)
        return slider.getValue();

    // A word counts only where the knob shows it: "Fast" typed into Focus is no value.
    const auto isWord = ! text.containsAnyOf ("0123456789");
    if (isWord && ! slider.getTextFromValue (*value).equalsIgnoreCase (text.trim()))
        return slider.getValue();

    return *value;
}

void readTypedValues (juce::Slider& slider)
{
    slider.valueFromTextFunction = [&slider] (const juce::String& text) { return typedValue (slider, text); };
}
} // namespace qlui
