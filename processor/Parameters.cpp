/*
 * Formats each parameter's value as display text, reads typed text back into a value, and declares
 * the parameter layout with its ranges, defaults and those text functions. Every float parameter
 * parses through the same reader. It accepts the words the word-based texts show, the style's "a /
 * b" form, and numbers with an optional k multiplier.
 */
#include "Parameters.h"

#include <cmath>

namespace ql
{
juce::String percentText (float value) { return juce::String (value, 0) + "%"; }

juce::String hzText (float value)
{
    // 999.6 falls below the kHz branch and rounds to "1000 Hz"; 1500 gives "1.50 kHz" and 12000
    // gives "12.0 kHz".
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, value >= 10000.0f ? 1 : 2) + " kHz";

    return juce::String (juce::roundToInt (value)) + " Hz";
}

juce::String depthText (float value) { return "up to " + juce::String (value, 1) + " dB"; }

juce::String speedText (float value)
{
    if (value < 25.0f) return "Slow";
    if (value < 60.0f) return "Medium";
    if (value < 85.0f) return "Fast";
    return "Instant";
}

juce::String focusText (float value)
{
    if (value < 30.0f) return "Broad";
    if (value < 70.0f) return "Balanced";
    return "Surgical";
}

juce::String styleText (float value)
{
    // Halfway values round to the even neighbour.
    const auto r = (int) std::nearbyint (value);

    // So 99.6 shows "Volume", 0.4 shows "Frequencies" and 30 shows "70 / 30".
    if (r == 100) return "Volume";
    if (r == 0) return "Frequencies";
    return juce::String (100 - r) + " / " + juce::String (r);
}

juce::String outputText (float value) { return juce::String (value, 1) + " dB"; }

juce::String gainText (float value)
{
    // Zero and negative values get no plus; a negative value's minus sign comes from the number
    // itself.
    return (value > 0.0f ? "+" : "") + juce::String (value, 1) + " dB";
}

juce::String qText (float value) { return "Q " + juce::String (value, 2); }

namespace
{
// The words the texts above show, each read as the lowest value it names.
struct Word
{
    const char* text;
    float value;
};

// The values match the lower bounds in speedText and focusText, so typing a shown word lands in
// the range that shows that word again.
constexpr Word kWords[] {
    { "slow", 0.0f }, { "medium", 25.0f }, { "fast", 60.0f }, { "instant", 85.0f },
    { "broad", 0.0f }, { "balanced", 30.0f }, { "surgical", 70.0f },
    { "frequencies", 0.0f }, { "volume", 100.0f },
};
} // namespace

std::optional<float> readValueText (const juce::String& text)
{
    // Words match after trimming and lowering case, so " Fast" reads as 60.
    const auto t = text.trim().toLowerCase();

    // Shown words are tried first, then the last share of a slashed text: "70 / 30" reads 30,
    // while "12 dB/oct" leaves "oct" and reads nothing.
    for (const auto& word : kWords)
        if (t == word.text)
            return word.value;

    // The style's two shares: the second is the value.
    if (t.containsChar ('/'))
        return readValueText (t.fromLastOccurrenceOf ("/", false, false));

    // Words before the number ("up to", "Q") are skipped; "k" after it scales.
    const auto start = t.indexOfAnyOf ("0123456789+-.");
    if (start < 0)
        return {};

    const auto number = t.substring (start);
    // The longest leading run of digits, signs and dots: in "up to 4.5 db" it is "4.5" with unit
    // "db", and a lone "-" has no digit and is refused.
    const auto digits = number.initialSectionContainingOnly ("0123456789+-.");
    if (! digits.containsAnyOf ("0123456789"))
        return {};

    const auto unit = number.substring (digits.length()).trimStart();
    // A unit starting with k multiplies by 1000, so "1.5 khz" reads 1500.
    const auto value = digits.getFloatValue() * (unit.startsWithChar ('k') ? 1000.0f : 1.0f);
    // Non-finite results are refused rather than handed to the parameter.
    if (! std::isfinite (value))
        return {};
    return value;
}

// Text that reads nothing gives 0.
float valueFromText (const juce::String& text) { return readValueText (text).value_or (0.0f); }

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using TextFn = juce::String (*) (float);

float skewForCentre (float start, float end, float centre)
{
    // Picks the skew that puts centre at the control's midpoint: for 20 to 1000 with centre 141.4,
    // (141.4 - 20) / 980 is 0.124 and the skew comes to about 0.33.
    return (float) (std::log (0.5) / std::log ((centre - start) / (end - start)));
}

juce::NormalisableRange<float> linear (float start, float end, float step)
{
    return { start, end, step };
}

juce::NormalisableRange<float> skewed (float start, float end, float step, float skew)
{
    return { start, end, step, skew };
}

juce::NormalisableRange<float> frequencyRange (float start, float end)
{
    // Using the geometric mean as centre makes the control's midpoint the log midpoint, so 30 to
    // 18000 centres on about 735 Hz.
    return skewed (start, end, 0.1f, skewForCentre (start, end, std::sqrt (start * end)));
}

void addFloat (Layout& layout, const juce::String& id, int version, const juce::String& name,
               juce::NormalisableRange<float> range, float defaultValue,
               const juce::String& label, TextFn text)
{
    // The maximum-length argument is ignored, and every float parameter shares valueFromText for
    // typed input.
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (label)
                          .withStringFromValueFunction ([text] (float v, int) { return text (v); })
                          .withValueFromStringFunction (valueFromText);

    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, version }, name,
                                                             range, defaultValue, attributes));
}

void addBool (Layout& layout, const juce::String& id, int version, const juce::String& name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, version }, name, defaultValue));
}

void addChoice (Layout& layout, const juce::String& id, int version, const juce::String& name,
                const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, version }, name,
                                                              choices, defaultIndex));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;
    // Index 0 is the 12 dB/oct slope, the default for both cuts.
    const juce::StringArray slopes { "12 dB/oct", "24 dB/oct" };
    const auto gainRange = linear (-18.0f, 18.0f, 0.1f);
    const auto bellFreqRange = frequencyRange (30.0f, 18000.0f);
    // Q's midpoint sits at 1.2 rather than at the geometric centre.
    const auto qRange = skewed (0.3f, 8.0f, 0.01f, skewForCentre (0.3f, 8.0f, 1.2f));

    // Default index 3 is the choice shown as "4".
    addChoice (layout, "rank", 1, "Priority", { "1", "2", "3", "4", "5", "6", "7", "8" }, 3);
    addFloat (layout, "depth", 1, "Depth", linear (0.0f, 12.0f, 0.1f), 4.0f, "dB", depthText);
    addFloat (layout, "sensitivity", 1, "Sensitivity", linear (0.0f, 100.0f, 0.1f), 50.0f, "%", percentText);
    addFloat (layout, "speed", 1, "Speed", linear (0.0f, 100.0f, 0.1f), 50.0f, {}, speedText);
    addFloat (layout, "focus", 1, "Focus", linear (0.0f, 100.0f, 0.1f), 40.0f, {}, focusText);
    // The two limits use a fixed skew of 0.4 instead of a centred one.
    addFloat (layout, "low", 1, "Low Limit", skewed (20.0f, 1000.0f, 1.0f, 0.4f), 60.0f, "Hz", hzText);
    addFloat (layout, "high", 1, "High Limit", skewed (1000.0f, 20000.0f, 1.0f, 0.4f), 14000.0f, "Hz", hzText);
    addFloat (layout, "style", 1, "Style", linear (0.0f, 100.0f, 0.1f), 0.0f, {}, styleText);
    addBool (layout, "listen", 1, "Listen to Cut", false);
    addFloat (layout, "mix", 1, "Mix", linear (0.0f, 100.0f, 0.1f), 100.0f, "%", percentText);
    addFloat (layout, "output", 1, "Output", linear (-24.0f, 24.0f, 0.1f), 0.0f, "dB", outputText);
    addBool (layout, "gain_match", 1, "Gain Match", false);

    addBool (layout, "eq_on", 2, "EQ On", true);
    addBool (layout, "lc_on", 2, "Low Cut On", false);
    addFloat (layout, "lc_freq", 2, "Low Cut Freq", frequencyRange (20.0f, 1000.0f), 80.0f, "Hz", hzText);
    addChoice (layout, "lc_slope", 2, "Low Cut Slope", slopes, 0);
    addFloat (layout, "ls_freq", 2, "Low Shelf Freq", frequencyRange (30.0f, 500.0f), 120.0f, "Hz", hzText);
    addFloat (layout, "ls_gain", 2, "Low Shelf Gain", gainRange, 0.0f, "dB", gainText);

    const float bellFreqDefaults[] { 300.0f, 1000.0f, 4000.0f };

    for (int n = 1; n <= 3; ++n)
    {
        // Gives the ids b1_freq, b1_gain, b1_q and so on, with default frequencies of 300, 1000
        // and 4000 Hz picked by n - 1.
        const auto id = "b" + juce::String (n);
        const auto name = "Bell " + juce::String (n);
        addFloat (layout, id + "_freq", 2, name + " Freq", bellFreqRange, bellFreqDefaults[n - 1], "Hz", hzText);
        addFloat (layout, id + "_gain", 2, name + " Gain", gainRange, 0.0f, "dB", gainText);
        addFloat (layout, id + "_q", 2, name + " Q", qRange, 1.0f, {}, qText);
    }

    addFloat (layout, "hs_freq", 2, "High Shelf Freq", frequencyRange (1500.0f, 16000.0f), 8000.0f, "Hz", hzText);
    addFloat (layout, "hs_gain", 2, "High Shelf Gain", gainRange, 0.0f, "dB", gainText);
    addBool (layout, "hc_on", 2, "High Cut On", false);
    addFloat (layout, "hc_freq", 2, "High Cut Freq", frequencyRange (1000.0f, 20000.0f), 18000.0f, "Hz", hzText);
    addChoice (layout, "hc_slope", 2, "High Cut Slope", slopes, 0);
    addBool (layout, "compare", 1, "Compare (Dry)", false);

    return layout;
}
} // namespace ql
