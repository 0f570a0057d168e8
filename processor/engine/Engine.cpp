/*
 * Prepares and runs the audio engine held in `engine`. prepareToPlay must run first: it sets
 * coefficients from the sample rate, clears filter states, sizes the scratch buffers and settles
 * the smoothers. processBlock copies the input into guarded stereo dry and wet buffers and meters
 * the input peak. It runs the EQ stage, then decides pieces of up to 32 samples one by one,
 * running dips and duck over each group of up to eight. Finally it runs the output stage, writes
 * back to the host buffer and meters the output peak.
 */
#include "InputGuard.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
// A peak of 0.5 gives about -6.02 dB; zero, negative or very small peaks read -100.
float peakDb (float peak) noexcept
{
    return peak > 0.0f ? juce::jmax (20.0f * std::log10 (peak), -100.0f) : -100.0f;
}
} // namespace

void PriorityProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    auto& e = engine;
    e.sampleRate = sampleRate;

    // The views draw this copy's EQ at the rate it plays at.
    if (slotIndex >= 0)
        network->slots[(size_t) slotIndex].sampleRate.store (sampleRate);

    e.analyser.prepare (sampleRate);
    for (int k = 0; k < ql::kNumBands; ++k)
        e.bandAngles[(size_t) k] = ql::cookbook::angleOf (ql::bandCentreHz (k), sampleRate);

    // One-pole coefficient with a 12 ms time constant; at 48000 Hz it is 1 - exp (-1 / 576), about
    // 0.00173.
    e.envCoef = 1.0 - std::exp (-1.0 / (0.012 * sampleRate));

    e.dips.reset();
    e.lastDipDesign.known = false;
    e.lastPublishedCut.known = false;
    e.bandCut.fill (0.0);
    e.slowEnv.fill (1e-12);
    e.lastEq.fill (0.0f);
    e.eqDesign = ql::EqDesign {};
    for (auto& channel : e.eqState)
        for (auto& section : channel)
            section[0] = section[1] = 0.0;
    e.eqDirty = true;
    e.duckDb = 0.0;
    e.duckGain = 1.0;

    // Keeps the scratch buffers at least one sample long even when the host reports zero.
    const auto scratchLength = juce::jmax (1, samplesPerBlock);
    e.dryBuffer.setSize (2, scratchLength, false, false, true);
    e.wetBuffer.setSize (2, scratchLength, false, false, true);

    // Converts seconds to whole smoothing steps, e.g. 0.03 s at 48000 Hz gives 1440.
    const auto steps = [sampleRate] (double seconds) { return (int) std::floor (seconds * sampleRate); };
    e.outputSmooth.reset (steps (0.03));
    e.compareSmooth.reset (steps (0.02));
    e.mixSmooth.reset (steps (0.03));
    e.listenSmooth.reset (steps (0.02));
    e.gainMatchSmooth.reset (steps (0.3));

    // Setting both current and target means playback starts at the parameter values with no glide.
    e.outputSmooth.setCurrentAndTargetValue (outputGain());
    e.compareSmooth.setCurrentAndTargetValue (rawValue (ql::param::compare));
    e.mixSmooth.setCurrentAndTargetValue (0.01f * rawValue (ql::param::mix));
    e.listenSmooth.setCurrentAndTargetValue (rawValue (ql::param::listen));
    e.gainMatchSmooth.setCurrentAndTargetValue (1.0f);

    e.dryPower = e.wetPower = 0.0;
    // Per-sample decay for a two-second time constant in the dry and wet power averages.
    e.powerCoef = std::exp (-1.0 / (2.0 * sampleRate));
}

void PriorityProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto n = buffer.getNumSamples();
    const auto numIns = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const auto numOuts = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    // An empty block or one with no inputs leaves the host buffer as it is.
    if (n <= 0 || numIns <= 0)
        return;

    auto& e = engine;

    // The one allocation the audio thread may make: a block longer than any before.
    if (e.dryBuffer.getNumSamples() < n)
    {
        e.dryBuffer.setSize (2, n, false, false, true);
        e.wetBuffer.setSize (2, n, false, false, true);
    }

    copyInput (buffer, numIns, n);

    // Read from the guarded copy: a host sample that is not finite must not reach the meter.
    float inPeak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        inPeak = juce::jmax (inPeak, e.dryBuffer.getMagnitude (ch, 0, n));
    ql::publish (meterInDb, peakDb (inPeak));

    const auto params = currentParams();
    const auto nowMs = ql::Clock::nowMs();
    ql::publish (meterBlockMs, nowMs);

    runEqStage (params.eq, n);

    // Pieces are decided one by one, then their dips and duck run together.
    constexpr int runLength = ql::kPieceLength * ql::DipBank::kPiecesPerRun;
    // Runs are 256 samples; a 600-sample block gives runs of 256, 256 and 88, the last split into
    // pieces of 32, 32 and 24.
    for (int runStart = 0; runStart < n; runStart += runLength)
    {
        const auto length = juce::jmin (runLength, n - runStart);
        for (int offset = 0; offset < length; offset += ql::kPieceLength)
            runPiece (runStart + offset, juce::jmin (ql::kPieceLength, length - offset), params, nowMs);

        runDipsAndDuck (runStart, length);
    }

    runOutputStage (n);
    copyOutput (buffer, numOuts, n);

    float outPeak = 0.0f;
    for (int ch = 0; ch < numOuts; ++ch)
        outPeak = juce::jmax (outPeak, buffer.getMagnitude (ch, 0, n));
    ql::publish (meterOutDb, peakDb (outPeak));
}

float PriorityProcessor::outputGain() const noexcept
{
    const auto db = rawValue (ql::param::output);
    // At or below -100 dB the output is silent; otherwise -6 dB gives a gain of about 0.501.
    return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

void PriorityProcessor::copyInput (const juce::AudioBuffer<float>& buffer, int numIns, int n) noexcept
{
    auto& e = engine;
    // With a single input, channel 0 feeds both scratch channels.
    const auto secondInput = juce::jmin (1, numIns - 1);

    // A host buffer marked clear clears the scratch channels instead.
    for (int ch = 0; ch < 2; ++ch)
    {
        e.dryBuffer.copyFrom (ch, 0, buffer, ch == 0 ? 0 : secondInput, 0, n);
        ql::guardInput (e.dryBuffer.getWritePointer (ch), n);
        e.wetBuffer.copyFrom (ch, 0, e.dryBuffer, ch, 0, n);
    }
}

void PriorityProcessor::copyOutput (juce::AudioBuffer<float>& buffer, int numOuts, int n) noexcept
{
    const auto& wet = engine.wetBuffer;

    // A mono output takes the average of the wet left and right channels.
    if (numOuts == 1)
    {
        const auto* l = wet.getReadPointer (0);
        const auto* r = wet.getReadPointer (1);
        auto* out = buffer.getWritePointer (0);
        for (int i = 0; i < n; ++i)
            out[i] = 0.5f * (l[i] + r[i]);
        return;
    }

    for (int ch = 0; ch < numOuts; ++ch)
    {
        // Outputs beyond the first two are cleared.
        if (ch < 2)
            buffer.copyFrom (ch, 0, wet, ch, 0, n);
        else
            buffer.clear (ch, 0, n);
    }
}
