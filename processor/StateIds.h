#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ql
{
// Names in the state tree. Making an Identifier from text takes the string
// pool's lock, so each is made once, on first use, and never destroyed: a
// host that quits with copies still running tears static objects down under
// their timers.
struct StateIds
{
    const juce::Identifier stateType { "VOTH6PriorityState" };
    const juce::Identifier uid { "uid" };
    const juce::Identifier targets { "targets" };
    const juce::Identifier preset { "preset" };
    const juce::Identifier value { "value" };
};

const StateIds& stateIds();
} // namespace ql
