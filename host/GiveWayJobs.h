#pragma once

#include "GiveWay.h"

#include <thread>

namespace host
{
// Measures every track's give-way on a few threads of its own, so that the
// caller's thread stays free to show progress and to notice an interrupt.
// The outputs must outlive the jobs.
class GiveWayJobs
{
public:
    GiveWayJobs (const std::vector<const juce::AudioBuffer<float>*>& inputs,
                 const std::vector<juce::AudioBuffer<float>>& outputs, double sampleRate);
    ~GiveWayJobs();   // cancels what is left and waits

    void cancel() { cancelled.store (true); }
    int finished() const { return done.load(); }
    bool isFinished() const { return finished() == (int) results.size(); }
    const std::vector<GiveWay>& measured() const { return results; }   // once finished

private:
    std::vector<const juce::AudioBuffer<float>*> inputs;
    const std::vector<juce::AudioBuffer<float>>& outputs;
    std::vector<GiveWay> results;
    std::vector<std::thread> threads;
    std::atomic<int> next { 0 }, done { 0 };
    std::atomic<bool> cancelled { false };
};
} // namespace host
