#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <string_view>

namespace ql
{
// The index order of every 20-float EQ array in the system.
inline constexpr std::array<const char*, 20> kEqIds {
    "eq_on", "lc_on", "lc_freq", "lc_slope", "ls_freq", "ls_gain", "b1_freq",
    "b1_gain", "b1_q", "b2_freq", "b2_gain", "b2_q", "b3_freq", "b3_gain",
    "b3_q", "hs_freq", "hs_gain", "hc_on", "hc_freq", "hc_slope"
};

// The 33 parameter ids in the processor's parameter order.
inline constexpr std::array<const char*, 33> kParamIds {
    "rank", "depth", "sensitivity", "speed", "focus", "low", "high", "style",
    "listen", "mix", "output", "gain_match",
    "eq_on", "lc_on", "lc_freq", "lc_slope", "ls_freq", "ls_gain", "b1_freq",
    "b1_gain", "b1_q", "b2_freq", "b2_gain", "b2_q", "b3_freq", "b3_gain",
    "b3_q", "hs_freq", "hs_gain", "hc_on", "hc_freq", "hc_slope",
    "compare"
};

// A parameter's place in the processor's parameter order, found at compile time.
constexpr size_t paramIndex (std::string_view id)
{
    for (size_t i = 0; i < kParamIds.size(); ++i)
        if (id == kParamIds[i])
            return i;
    return kParamIds.size();
}

// The places the audio thread reads every block, as constants: a call in an
// ordinary expression may be left to run time.
namespace param
{
constexpr size_t rank = paramIndex ("rank"), depth = paramIndex ("depth"),
                 sensitivity = paramIndex ("sensitivity"), speed = paramIndex ("speed"),
                 focus = paramIndex ("focus"), low = paramIndex ("low"), high = paramIndex ("high"),
                 style = paramIndex ("style"), listen = paramIndex ("listen"), mix = paramIndex ("mix"),
                 output = paramIndex ("output"), gainMatch = paramIndex ("gain_match"),
                 eqOn = paramIndex ("eq_on"), compare = paramIndex ("compare");
} // namespace param

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// What the host and the controls show for a parameter's plain value.
juce::String percentText (float value);
juce::String hzText (float value);
juce::String depthText (float value);
juce::String speedText (float value);
juce::String focusText (float value);
juce::String styleText (float value);
juce::String outputText (float value);
juce::String gainText (float value);
juce::String qText (float value);

// A value typed or shown as text: every text above reads back as the value it
// shows ("up to 8.0 dB" is 8, "1.50 kHz" 1500, "Q 0.70" 0.7, "70 / 30" 30,
// a word as the lowest value it names: "Fast" 60, "Volume" 100); a plain
// number is taken as it is. Empty for a text that names no value ("banana").
std::optional<float> readValueText (const juce::String& text);

// The parameters' own reading for the host, which must get a number: a text
// that names no value reads as 0.
float valueFromText (const juce::String& text);
} // namespace ql
