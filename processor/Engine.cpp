/*
 * Sizes the two-channel scratch buffers for the host's block size and, each block, publishes this
 * copy's rank and activity time to its shared network slot.
 */
#include "PluginProcessor.h"

void PriorityProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    engine.sampleRate = sampleRate;
    engine.dryBuffer.setSize (2, samplesPerBlock, false, false, true);
    engine.wetBuffer.setSize (2, samplesPerBlock, false, false, true);
}

void PriorityProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumSamples() == 0 || getTotalNumInputChannels() == 0)
        return;

    // Other copies' masker scans read these two values, and once the time goes stale this copy
    // drops out of their playing set.
    if (slotIndex >= 0)
    {
        auto& slot = network->slots[(size_t) slotIndex];
        slot.rank.exchange (currentParams().rank);
        slot.lastActiveMs.exchange (juce::Time::getMillisecondCounterHiRes());
    }
}
