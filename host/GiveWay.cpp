#include "GiveWay.h"

#include <array>
#include <cmath>

namespace host
{
namespace
{
constexpr int kHop = 2048;                 // samples between windows; a window spans two hops
constexpr int kBands = 24;
constexpr double kBandQ = 2.4;             // two such band-passes in cascade per band, as the plug-in listens
constexpr double kSteadyCycles = 4.0;      // a band's window holds at least this many cycles of its bandwidth
constexpr float kSilentDb = -60.0f;        // window level below which a track counts as silent
constexpr float kBandRangeDb = 30.0f;      // bands this far under the window's loudest one are ignored

double bandCentreHz (int band) { return 40.0 * std::pow (400.0, band / 23.0); }

// The width of a band on the grid: between the geometric midpoints to its neighbours.
double bandWidthHz (int band) { return bandCentreHz (band) * (std::pow (400.0, 0.5 / 23.0) - std::pow (400.0, -0.5 / 23.0)); }

// Cookbook band-pass with 0 dB peak gain, in transposed direct form II.
struct BandPass
{
    BandPass (double hz, double sampleRate)
    {
        const auto w = 2.0 * juce::MathConstants<double>::pi * hz / sampleRate;
        const auto alpha = std::sin (w) / (2.0 * kBandQ);
        const auto a0 = 1.0 + alpha;
        b0 = alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double process (double x)
    {
        const auto y = b0 * x + z1;
        z1 = z2 - a1 * y;
        z2 = -b0 * x - a2 * y;
        return y;
    }

    double b0 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0;
};

// The mid signal, (L + R) / 2, as the plug-in's own analysis listens to it.
std::vector<double> midOf (const juce::AudioBuffer<float>& audio, int length)
{
    std::vector<double> mid ((size_t) length, 0.0);
    const auto scale = 1.0 / audio.getNumChannels();
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < juce::jmin (length, audio.getNumSamples()); ++i)
            mid[(size_t) i] += scale * audio.getSample (ch, i);
    return mid;
}

// The band's power in every hop-long chunk of the signal.
std::vector<double> chunkPowers (const std::vector<double>& signal, double hz, double sampleRate, size_t chunks)
{
    BandPass first (hz, sampleRate), second (hz, sampleRate);
    std::vector<double> powers (chunks, 0.0);
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const auto y = second.process (first.process (signal[i]));
        powers[i / kHop] += y * y;
    }
    return powers;
}

double toDb (double power) { return 10.0 * std::log10 (power + 1e-20); }
} // namespace

GiveWay measureGiveWay (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, double sampleRate,
                        const std::atomic<bool>* cancel)
{
    GiveWay result;
    result.windowSeconds = kHop / sampleRate;
    const auto length = input.getNumSamples();
    const auto windows = (size_t) ((length + kHop - 1) / kHop);
    const auto chunks = windows + 1;

    // Windows where the track sounds, by its level over the window.
    std::vector<double> levelPower (chunks, 0.0);
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        for (int i = 0; i < length; ++i)
            levelPower[(size_t) (i / kHop)] += (double) input.getSample (ch, i) * input.getSample (ch, i);

    // Bands above 0.45 times the rate are beyond what the plug-in analyses.
    int bands = 0;
    while (bands < kBands && bandCentreHz (bands) <= 0.45 * sampleRate)
        ++bands;

    const auto in = midOf (input, length), out = midOf (output, length);
    std::vector<std::array<double, kBands>> inBand (windows), outBand (windows);
    for (int k = 0; k < bands; ++k)
    {
        if (cancel != nullptr && cancel->load())
            return result;

        // Low bands are narrow: their windows reach out to either side until
        // they hold enough cycles of the band's width for a steady figure.
        const auto chunksNeeded = kSteadyCycles / bandWidthHz (k) * sampleRate / kHop;
        const auto reach = (size_t) juce::jmax (0.0, std::ceil ((chunksNeeded - 2.0) / 2.0));
        const auto inPowers = chunkPowers (in, bandCentreHz (k), sampleRate, chunks);
        const auto outPowers = chunkPowers (out, bandCentreHz (k), sampleRate, chunks);
        for (size_t w = 0; w < windows; ++w)
            for (auto c = w > reach ? w - reach : 0; c <= juce::jmin (chunks - 1, w + 1 + reach); ++c)
                inBand[w][(size_t) k] += inPowers[c], outBand[w][(size_t) k] += outPowers[c];
    }

    for (size_t w = 0; w < windows; ++w)
    {
        const auto level = toDb ((levelPower[w] + levelPower[w + 1]) / (2.0 * kHop * input.getNumChannels()));
        if (level < kSilentDb)
        {
            result.cutDb.push_back (std::numeric_limits<float>::quiet_NaN());
            continue;
        }
        double loudest = -1000.0;
        for (size_t k = 0; k < (size_t) bands; ++k)
            loudest = juce::jmax (loudest, toDb (inBand[w][k]));

        float deepest = 0.0f;
        for (size_t k = 0; k < (size_t) bands; ++k)
            if (toDb (inBand[w][k]) > loudest - kBandRangeDb)
                deepest = juce::jmax (deepest, (float) (toDb (inBand[w][k]) - toDb (outBand[w][k])));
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

double GiveWay::typicalTopCutDb() const
{
    std::vector<float> sounding;
    for (auto c : cutDb)
        if (! std::isnan (c))
            sounding.push_back (c);
    if (sounding.empty())
        return 0.0;
    auto top = sounding.begin() + (std::ptrdiff_t) ((sounding.size() - 1) * 95 / 100);
    std::nth_element (sounding.begin(), top, sounding.end());
    return *top;
}
} // namespace host
