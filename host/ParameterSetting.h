#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace host
{
// One value a session gives a parameter, read strictly: a choice by its
// name ("rank" 6 is the choice "6"), a switch as true or false, a number as
// a number, as a number with the unit ("8 dB", "14 kHz") or as the plug-in's
// own text for it ("up to 8.0 dB"). Anything else is refused; so are
// numbers outside the range, once the copy's state shows where it clamped.
struct ParameterSetting
{
    juce::String id;
    juce::var written;                              // as the session has it, for messages
    juce::AudioProcessorParameter* parameter = nullptr;
    juce::StringArray choices;                      // empty: a number
    int choice = -1;                                // the index asked for
    std::optional<double> number;                   // empty: the text names no number

    bool isChoice() const { return ! choices.isEmpty(); }
    float normalised() const;
    juce::String writtenText() const;               // the value as JSON writes it
};

// Throws HostError for an unknown id or a value that is not one of the choices.
ParameterSetting readSetting (juce::AudioPluginInstance& copy, const juce::String& track,
                              const juce::String& id, const juce::var& value);

// What the message says is allowed: the choices, or the plain range with the
// parameter's unit.
juce::String allowedText (const ParameterSetting& setting, double low = 0.0, double high = 0.0);
} // namespace host
