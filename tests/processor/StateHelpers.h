#pragma once

#include "processor/PluginProcessor.h"
#include "tests/support/SetParameter.h"

namespace testing_state
{
inline juce::MemoryBlock stateOf (PriorityProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// A state block wrapped around any XML text, as the processor writes it.
inline juce::MemoryBlock blockWithText (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return block;
}

// A saved state's XML text kept as a file in tests/processor/states.
inline juce::String fixture (const char* name)
{
    return juce::File (QUILLET_STATE_FIXTURES).getChildFile (name).loadFileAsString();
}

inline void restore (PriorityProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

inline float plainValue (PriorityProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

using testing_support::setParameter;
} // namespace testing_state
