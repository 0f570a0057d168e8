#include "GiveWay.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

namespace host
{
namespace
{
constexpr int kOrder = 12;
constexpr int kSize = 1 << kOrder;
constexpr int kHop = kSize / 2;
constexpr int kBands = 24;
constexpr float kSilentDb = -60.0f;     // window level below which a track counts as silent
constexpr float kBandRangeDb = 30.0f;   // bands this far under the window's loudest one are ignored

using Bands = std::array<double, kBands>;

// Band edges at the geometric midpoints between the centres 40 * 400^(k/23) Hz.
std::array<std::pair<int, int>, kBands> bandBins (double sampleRate)
{
    std::array<std::pair<int, int>, kBands> bins {};
    const auto binHz = sampleRate / kSize;
    for (int k = 0; k < kBands; ++k)
    {
        auto centre = 40.0 * std::pow (400.0, k / 23.0);
        auto half = std::pow (400.0, 0.5 / 23.0);
        auto low = (int) std::ceil (centre / half / binHz);
        auto high = (int) std::ceil (centre * half / binHz);
        if (high <= low)   // a band narrower than a bin keeps its nearest bin
            low = (int) std::lround (centre / binHz), high = low + 1;
        bins[(size_t) k] = { juce::jlimit (1, kSize / 2, low), juce::jlimit (1, kSize / 2, high) };
    }
    return bins;
}

class BandMeter
{
public:
    explicit BandMeter (double sampleRate) : bins (bandBins (sampleRate))
    {
        for (int i = 0; i < kSize; ++i)
            window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / kSize));
    }

    // Band power of the window at start, measured on the channels' mid
    // signal, as the plug-in's own analysis listens to (L + R) / 2.
    Bands measure (const juce::AudioBuffer<float>& audio, int start)
    {
        std::fill (data.begin(), data.end(), 0.0f);
        auto count = juce::jmin (kSize, audio.getNumSamples() - start);
        const auto scale = 1.0f / (float) audio.getNumChannels();
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < count; ++i)
                data[(size_t) i] += audio.getSample (ch, start + i) * window[(size_t) i] * scale;
        fft.performFrequencyOnlyForwardTransform (data.data());

        Bands power {};
        for (int k = 0; k < kBands; ++k)
            for (int bin = bins[(size_t) k].first; bin < bins[(size_t) k].second; ++bin)
                power[(size_t) k] += (double) data[(size_t) bin] * data[(size_t) bin];
        return power;
    }

    double levelDb (const juce::AudioBuffer<float>& audio, int start) const
    {
        double sum = 0.0;
        auto count = juce::jmin (kSize, audio.getNumSamples() - start);
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < count; ++i)
                sum += (double) audio.getSample (ch, start + i) * audio.getSample (ch, start + i);
        return 10.0 * std::log10 (sum / (kSize * audio.getNumChannels()) + 1e-20);
    }

private:
    juce::dsp::FFT fft { kOrder };
    std::array<std::pair<int, int>, kBands> bins;
    std::array<float, kSize> window {};
    std::array<float, kSize * 2> data {};
};

double toDb (double power) { return 10.0 * std::log10 (power + 1e-20); }
} // namespace

GiveWay measureGiveWay (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, double sampleRate)
{
    GiveWay result;
    result.windowSeconds = kHop / sampleRate;
    BandMeter meter (sampleRate);

    for (int start = 0; start < input.getNumSamples(); start += kHop)
    {
        if (meter.levelDb (input, start) < kSilentDb)
        {
            result.cutDb.push_back (std::numeric_limits<float>::quiet_NaN());
            continue;
        }
        auto in = meter.measure (input, start);
        auto out = meter.measure (output, start);
        auto loudest = toDb (*std::max_element (in.begin(), in.end()));

        float deepest = 0.0f;
        for (int k = 0; k < kBands; ++k)
            if (toDb (in[(size_t) k]) > loudest - kBandRangeDb)
                deepest = juce::jmax (deepest, (float) (toDb (in[(size_t) k]) - toDb (out[(size_t) k])));
        result.cutDb.push_back (deepest);
    }
    return result;
}

double GiveWay::activeSeconds() const
{
    return (double) std::count_if (cutDb.begin(), cutDb.end(), [] (float c) { return ! std::isnan (c); }) * windowSeconds;
}

double GiveWay::givesWayPercent() const
{
    int active = 0, giving = 0;
    for (auto c : cutDb)
        if (! std::isnan (c))
            ++active, giving += c >= kGivesWayDb ? 1 : 0;
    return active > 0 ? 100.0 * giving / active : 0.0;
}

double GiveWay::meanCutDb() const
{
    double sum = 0.0;
    int active = 0;
    for (auto c : cutDb)
        if (! std::isnan (c))
            sum += c, ++active;
    return active > 0 ? sum / active : 0.0;
}

double GiveWay::peakCutDb() const
{
    float peak = 0.0f;
    for (auto c : cutDb)
        if (! std::isnan (c))
            peak = juce::jmax (peak, c);
    return peak;
}
} // namespace host
