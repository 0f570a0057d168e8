// The host's give-way figure against cuts of known depth: input and output
// pairs made here, so the true cut in every band is known.

#include "host/GiveWay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kCutDb = 6.0;

double bandCentreHz (int band) { return 40.0 * std::pow (400.0, band / 23.0); }

juce::AudioBuffer<float> whiteNoise (double seconds, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> audio (1, (int) (seconds * kRate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.2f * (random.nextFloat() * 2.0f - 1.0f));
    return audio;
}

// Cookbook peaking bell, run over the whole buffer; `amount` (0..1, per
// sample) blends from the dry signal to the fully cut one.
juce::AudioBuffer<float> bellCut (const juce::AudioBuffer<float>& input, double hz, double q,
                                  const std::function<double (double)>& amount)
{
    const auto a = std::pow (10.0, -kCutDb / 40.0);
    const auto w = 2.0 * juce::MathConstants<double>::pi * hz / kRate;
    const auto alpha = std::sin (w) / (2.0 * q);
    const auto a0 = 1.0 + alpha / a;
    const double b0 = (1.0 + alpha * a) / a0, b1 = -2.0 * std::cos (w) / a0, b2 = (1.0 - alpha * a) / a0;
    const double a1 = b1, a2 = (1.0 - alpha / a) / a0;

    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
    {
        double z1 = 0.0, z2 = 0.0;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const double x = input.getSample (ch, i);
            const auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            const auto mix = amount (i / kRate);
            output.setSample (ch, i, (float) (x + mix * (y - x)));
        }
    }
    return output;
}
} // namespace

class HostBandCut : public ::testing::TestWithParam<int> {};

TEST_P (HostBandCut, ASteadyBellOfKnownDepthReadsItsDepthInEveryBand)
{
    const auto input = whiteNoise (3.0, GetParam());
    const auto output = bellCut (input, bandCentreHz (GetParam()), 0.7, [] (double) { return 1.0; });
    const auto giveWay = host::measureGiveWay (input, output, kRate);

    EXPECT_NEAR (giveWay.peakCutDb(), kCutDb, 0.5) << "band " << GetParam();
    EXPECT_NEAR (giveWay.meanCutDb(), kCutDb, 0.5) << "band " << GetParam();
}

INSTANTIATE_TEST_SUITE_P (Bands, HostBandCut, ::testing::Range (0, 24));

TEST (HostGiveWayMeasure, ACutThatComesAndGoesUnderABassLineNeverReadsDeeperThanItIs)
{
    // A bass line on the lowest bands (notes a few hertz apart, so they beat
    // within one band), cut by 6 dB at 40 Hz for 0.6 s out of every 1.2 s.
    juce::AudioBuffer<float> bass (1, (int) (8.0 * kRate));
    const double notes[] { 41.2, 43.7, 49.0, 55.0 };
    juce::Random random (3);
    for (int i = 0; i < bass.getNumSamples(); ++i)
    {
        const auto t = i / kRate;
        const auto note = notes[(int) (t / 0.4) % 4], other = notes[((int) (t / 0.4) + 1) % 4];
        bass.setSample (0, i, (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * note * t)
                                       + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * other * t)
                                       + 0.01 * (random.nextFloat() - 0.5f)));
    }
    const auto cut = bellCut (bass, 40.0, 0.7, [] (double t)
    {
        const auto phase = std::fmod (t, 1.2);
        return juce::jlimit (0.0, 1.0, juce::jmin (phase / 0.02, (0.6 - phase) / 0.02));
    });
    const auto giveWay = host::measureGiveWay (bass, cut, kRate);

    EXPECT_LT (giveWay.peakCutDb(), kCutDb + 0.5);
    EXPECT_GT (giveWay.peakCutDb(), kCutDb - 1.5) << "the cut is there for long enough to show nearly in full";
}

TEST (HostGiveWayMeasure, AnUntouchedTrackReadsNoCutAndSilenceIsNotCounted)
{
    auto input = whiteNoise (2.0, 9);
    for (int i = 0; i < (int) kRate; ++i)
        input.setSample (0, i, 0.0f);
    const auto giveWay = host::measureGiveWay (input, input, kRate);

    EXPECT_NEAR (giveWay.peakCutDb(), 0.0, 1.0e-6);
    EXPECT_NEAR (giveWay.activeSeconds(), 1.0, 0.1);
}
