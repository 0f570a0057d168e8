#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdlib>

// Any byte string handed to the processor as a saved state is either taken
// or ignored; the parameters always stay inside their ranges.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Kept alive to the end: libFuzzer leaves through exit(), where the order
    // of static destructors is not JUCE's shutdown order.
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto& processor = *new PriorityProcessor();
    juce::ignoreUnused (juce);

    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        if (! (value >= 0.0f && value <= 1.0f))
            std::abort();
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    return 0;
}
