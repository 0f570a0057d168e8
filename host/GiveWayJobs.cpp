/*
 * Spreads the tracks over one to four threads started in the constructor. Each thread claims the
 * next index from a shared atomic counter, measures that track and bumps the done count, so
 * results fill in any order. A cancel stops both claiming and the measurement in progress.
 */
#include "GiveWayJobs.h"

namespace host
{
GiveWayJobs::GiveWayJobs (const std::vector<const juce::AudioBuffer<float>*>& inputsToMeasure,
                          const std::vector<juce::AudioBuffer<float>>& outputsToMeasure, double sampleRate)
    : inputs (inputsToMeasure), outputs (outputsToMeasure), results (inputs.size())
{
    // Zero tracks, or a hardware count of 0, still give one thread.
    const auto count = (int) juce::jlimit ((size_t) 1, (size_t) 4, (size_t) juce::jmin ((unsigned) inputs.size(), std::thread::hardware_concurrency()));
    for (int t = 0; t < count; ++t)
        threads.emplace_back ([this, sampleRate]
        {
            for (auto i = (size_t) next++; i < results.size() && ! cancelled.load(); i = (size_t) next++)
            {
                results[i] = measureGiveWay (*inputs[i], outputs[i], sampleRate, &cancelled);
                ++done;
            }
        });
}

GiveWayJobs::~GiveWayJobs()
{
    cancel();
    for (auto& thread : threads)
        thread.join();
}
} // namespace host
