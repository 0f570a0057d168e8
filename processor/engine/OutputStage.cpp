/*
 * Builds the block's final output in place in the wet buffer from the engine's dry and wet
 * buffers. First it applies the mix and the Listen to Cut crossfade, then it measures the dry and
 * wet power. Gain Match is derived from that wet power, so it always reflects the signal after Mix
 * and Listen. Compare and Output come last. The smoothers and the power averages are engine
 * fields, so ramps and averages carry over from block to block.
 */
#include "Vectorise.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
constexpr double kQuietPower = 1e-7; // about -70 dB mean square
// The make-up gain is held within 20·log10 of these bounds, about -24 dB to +24 dB.
constexpr float kMinMakeUp = 0.0630957f;
constexpr float kMaxMakeUp = 15.848933f;

// The sum of every sample squared, in double. Eight running sums, one per
// sample index modulo 8, then added up: a single sum would make every
// addition wait for the one before.
QL_VECTOR_CLONES
double sumOfSquares (const float* left, const float* right, int n) noexcept
{
    constexpr int lanes = 8;
    double sums[lanes] {};

    int i = 0;
    for (; i + lanes <= n; i += lanes)
        for (int lane = 0; lane < lanes; ++lane)
            sums[lane] += (double) left[i + lane] * left[i + lane] + (double) right[i + lane] * right[i + lane];

    // Leftover samples go to lanes 0, 1, and so on. For n = 13, samples 0–7 run in the main loop
    // and samples 8–12 land in lanes 0–4.
    for (int lane = 0; i < n; ++i, ++lane)
        sums[lane] += (double) left[i] * left[i] + (double) right[i] * right[i];

    double sum = 0.0;
    for (auto s : sums)
        sum += s;
    return sum;
}
} // namespace

// Mix and Listen to Cut, Gain Match, Compare (with all-dry, off and solo) and
// Output, on the whole block after the pieces.
void PriorityProcessor::runOutputStage (int n) noexcept
{
    auto& e = engine;
    const auto* dryL = e.dryBuffer.getReadPointer (0);
    const auto* dryR = e.dryBuffer.getReadPointer (1);
    auto* wetL = e.wetBuffer.getWritePointer (0);
    auto* wetR = e.wetBuffer.getWritePointer (1);

    const auto listenOn = rawValue (ql::param::listen) > 0.5f;
    const auto gainMatchOn = rawValue (ql::param::gainMatch) > 0.5f;

    e.mixSmooth.setTargetValue (0.01f * rawValue (ql::param::mix));
    e.listenSmooth.setTargetValue (listenOn ? 1.0f : 0.0f);

    const auto mixAndListen = [&] (auto nextMix, auto nextListen)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto mix = nextMix();
            const auto listen = nextListen();

            for (auto [dry, wet] : { std::pair { dryL, wetL }, std::pair { dryR, wetR } })
            {
                const auto m = dry[i] + (wet[i] - dry[i]) * mix;
                // When listen is 1 the output is dry - m, which is what the processing removed.
                // For example, dry 0.5, wet 0.2 and mix 1 give m = 0.2 and an output of 0.3.
                wet[i] = m + (dry[i] - 2.0f * m) * listen;
            }
        }
    };

    // Settled smoothers give their target at every sample; with constants the loop vectorises.
    if (e.mixSmooth.isSmoothing() || e.listenSmooth.isSmoothing())
        mixAndListen ([&] { return e.mixSmooth.getNextValue(); }, [&] { return e.listenSmooth.getNextValue(); });
    else
        mixAndListen ([mix = e.mixSmooth.getTargetValue()] { return mix; },
                      [listen = e.listenSmooth.getTargetValue()] { return listen; });

    // Both channels are summed, so the sample count is 2n.
    const auto meanDry = sumOfSquares (dryL, dryR, n) / (2.0 * n);
    const auto meanWet = sumOfSquares (wetL, wetR, n) / (2.0 * n);

    // A 2 s average that holds while the input is too quiet to judge.
    if (meanDry > kQuietPower)
    {
        // Raising the per-sample coefficient to the power n makes one block update equal n
        // one-pole steps toward the block's mean.
        const auto r = std::pow (e.powerCoef, n);
        e.dryPower = meanDry + (e.dryPower - meanDry) * r;
        e.wetPower = meanWet + (e.wetPower - meanWet) * r;
    }

    auto makeUp = 1.0f;
    // The square root of the power ratio gives an amplitude ratio: dry 0.01 over wet 0.0025 gives
    // 2, about +6 dB. Make-up is skipped while listening, because that output is a difference
    // signal.
    if (gainMatchOn && ! listenOn && e.dryPower > kQuietPower && e.wetPower > 1e-9)
        makeUp = juce::jlimit (kMinMakeUp, kMaxMakeUp, (float) std::sqrt (e.dryPower / e.wetPower));
    e.gainMatchSmooth.setTargetValue (makeUp);

    e.compareSmooth.setTargetValue (mustSoundDry() ? 1.0f : 0.0f);

    e.outputSmooth.setTargetValue (outputGain());

    const auto finalMix = [&] (auto nextGain, auto nextCompare, auto nextOutput)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto g = nextGain();
            const auto c = nextCompare();
            const auto o = nextOutput();

            // Compare fades to the raw dry signal, which skips the make-up gain. Output gain
            // applies to both.
            wetL[i] = (wetL[i] * (1.0f - c) * g + dryL[i] * c) * o;
            wetR[i] = (wetR[i] * (1.0f - c) * g + dryR[i] * c) * o;
        }
    };

    if (e.gainMatchSmooth.isSmoothing() || e.compareSmooth.isSmoothing() || e.outputSmooth.isSmoothing())
        finalMix ([&] { return e.gainMatchSmooth.getNextValue(); }, [&] { return e.compareSmooth.getNextValue(); },
                  [&] { return e.outputSmooth.getNextValue(); });
    else
        finalMix ([g = e.gainMatchSmooth.getTargetValue()] { return g; },
                  [c = e.compareSmooth.getTargetValue()] { return c; },
                  [o = e.outputSmooth.getTargetValue()] { return o; });

    // The meter shows where the gain smoother ended this block. It reads 0 dB while Gain Match is
    // off and never goes below -100 dB.
    const auto gainNow = e.gainMatchSmooth.getCurrentValue();
    ql::publish (meterGainMatchDb, ! gainMatchOn ? 0.0f
                                                 : (gainNow > 0.0f ? juce::jmax (20.0f * std::log10 (gainNow), -100.0f)
                                                                   : -100.0f));
}

bool PriorityProcessor::mustSoundDry() const noexcept
{
    // The output is dry either when the compare parameter is on or when the network reports this
    // slot as heard dry.
    return rawValue (ql::param::compare) > 0.5f || ql::isHeardDry (*network, slotIndex);
}
