#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace host
{
// Drives blocks through every copy on one or more audio threads while the
// caller's thread keeps the message loop running. All copies see the same
// block sizes, and no thread starts block n + 1 before every copy has done
// block n, as in a DAW's graph.
class Renderer
{
public:
    struct Track
    {
        juce::AudioPluginInstance* copy = nullptr;
        const juce::AudioBuffer<float>* input = nullptr;
    };

    Renderer (std::vector<Track> tracks, int blockSize, bool varyBlockSize, int audioThreads);
    ~Renderer();

    void start();
    // Stops the audio threads after the block they are in; the outputs are then incomplete.
    void cancel() { cancelled.store (true); }
    bool isFinished() const { return finished.load(); }
    int64_t samplesDone() const { return done.load(); }
    int64_t totalSamples() const { return total; }
    double seconds() const { return elapsedSeconds; }
    // The longest wall time between two blocks of one copy. Copies count each
    // other as playing for 300 ms after a block, so a longer pause (a stalled
    // machine) can change what they do.
    double longestPauseMs() const { return longestPause.load(); }

    // Each track's output: the copy's output channels (at most two), as long as its input.
    std::vector<juce::AudioBuffer<float>>& outputs() { return rendered; }

private:
    struct Lane
    {
        Track track;
        juce::AudioBuffer<float> scratch;
        int ins = 0, outs = 0;
        double lastBlockMs = -1.0;
    };

    void runWorker (size_t worker);
    void processLane (Lane& lane, juce::AudioBuffer<float>& output, int64_t start, int length);
    bool waitForOthers();   // false: stop rendering

    std::vector<Lane> lanes;
    std::vector<juce::AudioBuffer<float>> rendered;
    std::vector<int> blockSizes;
    int64_t total = 0;
    size_t workers = 1;
    std::vector<std::thread> threads;

    std::mutex barrierMutex;
    std::condition_variable barrierDone;
    size_t arrived = 0;
    int64_t generation = 0;

    std::atomic<int64_t> done { 0 };
    std::atomic<bool> cancelled { false }, finished { false };
    double startMs = 0.0, elapsedSeconds = 0.0;
    std::atomic<double> longestPause { 0.0 };
};
} // namespace host
