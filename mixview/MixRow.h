#pragma once

#include <juce_core/juce_core.h>

// One copy as the mix view lists it.
struct MixRow
{
    int slot = -1;
    int joinNumber = 0;
    int rank = 4;
    juce::String name;
    bool playing = false;
    bool isThis = false;
};
