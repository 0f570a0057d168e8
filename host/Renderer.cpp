/*
 * Renders every track through its copy in lockstep. The constructor plans one list of block sizes
 * for all tracks, start launches the worker threads, and each worker processes its share of lanes
 * for a block, then waits in waitForOthers before the next. The output buffers are cleared up
 * front, so samples never written stay silent. Destroying the object waits for every thread to
 * end.
 */
#include "Renderer.h"

namespace host
{
Renderer::Renderer (std::vector<Track> tracks, int blockSize, bool varyBlockSize, int audioThreads)
{
    for (auto& track : tracks)
    {
        Lane lane;
        lane.track = track;
        lane.ins = track.copy->getTotalNumInputChannels();
        lane.outs = track.copy->getTotalNumOutputChannels();
        // Scratch has the larger of the copy's input and output channel counts, at least one, at
        // the full block size; processLane wraps it rather than making a buffer per block.
        lane.scratch.setSize (juce::jmax (lane.ins, lane.outs, 1), blockSize);
        rendered.emplace_back (juce::jlimit (1, 2, lane.outs), track.input->getNumSamples());
        rendered.back().clear();
        total = juce::jmax (total, (int64_t) track.input->getNumSamples());
        lanes.push_back (std::move (lane));
    }

    // Some hosts change the block size from one call to the next; a fixed
    // seed keeps such renders repeatable.
    juce::Random random (6);
    for (int64_t planned = 0; planned < total;)
    {
        auto size = varyBlockSize ? 1 + random.nextInt (blockSize) : blockSize;
        // Sizes fall in 1..blockSize and the last is trimmed to what is left: a fixed 512 over
        // 1000 samples plans 512, then 488.
        size = (int) juce::jmin ((int64_t) size, total - planned);
        blockSizes.push_back (size);
        planned += size;
    }

    // Between one worker and one per lane: 4 threads asked for over 3 tracks become 3.
    workers = (size_t) juce::jlimit (1, juce::jmax (1, (int) lanes.size()), audioThreads);
}

Renderer::~Renderer()
{
    for (auto& thread : threads)
        thread.join();
}

void Renderer::start()
{
    startMs = juce::Time::getMillisecondCounterHiRes();
    for (size_t worker = 0; worker < workers; ++worker)
        threads.emplace_back ([this, worker] { runWorker (worker); });
}

void Renderer::runWorker (size_t worker)
{
    const juce::ScopedNoDenormals noDenormals;
    int64_t position = 0;
    for (auto size : blockSizes)
    {
        // Lanes are dealt round-robin: with two workers, worker 0 takes lanes 0, 2, 4 and worker 1
        // takes lanes 1, 3.
        for (size_t i = worker; i < lanes.size(); i += workers)
            processLane (lanes[i], rendered[i], position, size);
        position += size;
        if (! waitForOthers())
            return;
    }
}

void Renderer::processLane (Lane& lane, juce::AudioBuffer<float>& output, int64_t start, int length)
{
    auto& input = *lane.track.input;
    juce::AudioBuffer<float> block (lane.scratch.getArrayOfWritePointers(), lane.scratch.getNumChannels(), length);
    block.clear();

    // Past its own end a track is fed silence, as a DAW plays an empty region.
    const auto available = (int) juce::jlimit ((int64_t) 0, (int64_t) length, input.getNumSamples() - start);
    for (int ch = 0; ch < lane.ins && available > 0; ++ch)
        block.copyFrom (ch, 0, input, ch % input.getNumChannels(), (int) start, available);

    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (lane.lastBlockMs >= 0.0)
    {
        auto longest = longestPause.load();
        // Raises the shared maximum without a lock; the loop retries only while another thread has
        // stored a value that is still smaller.
        while (now - lane.lastBlockMs > longest && ! longestPause.compare_exchange_weak (longest, now - lane.lastBlockMs)) {}
    }
    lane.lastBlockMs = now;

    {
        const juce::ScopedLock lock (lane.track.copy->getCallbackLock());
        juce::MidiBuffer midi;
        lane.track.copy->processBlock (block, midi);
    }

    for (int ch = 0; ch < output.getNumChannels() && available > 0; ++ch)
        output.copyFrom (ch, (int) start, block, juce::jlimit (0, juce::jmax (0, lane.outs - 1), ch), 0, available);
}

// The last thread to arrive decides for all whether to go on, so that a
// cancel never leaves one thread waiting for another that has stopped.
bool Renderer::waitForOthers()
{
    std::unique_lock<std::mutex> lock (barrierMutex);
    // generation counts finished blocks, so it indexes the block every worker has just done.
    const auto myGeneration = generation;
    if (++arrived == workers)
    {
        arrived = 0;
        ++generation;
        done.store (done.load() + (int64_t) blockSizes[(size_t) myGeneration]);
        if (done.load() >= total || cancelled.load())
        {
            elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) * 0.001;
            finished.store (true);
        }
        barrierDone.notify_all();
        return ! finished.load();
    }
    barrierDone.wait (lock, [&] { return generation != myGeneration; });
    return ! finished.load();
}
} // namespace host
