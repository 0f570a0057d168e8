/*
 * Builds cookbook biquads. angleOf turns a frequency into sin and cos of the limited angle that
 * each design takes. normalised divides the six raw coefficients by a0 so that Biquad runs with a0
 * = 1.
 */
#include "Cookbook.h"

#include <algorithm>
#include <cmath>

namespace ql::cookbook
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSqrt2 = 1.4142135623730951;

Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}
} // namespace

Angle angleOf (double frequency, double sampleRate) noexcept
{
    // At 48 kHz, for example, any frequency above 21.6 kHz is designed at 21.6 kHz.
    const auto fc = std::min (0.45 * sampleRate, frequency);
    const auto w0 = fc * kTwoPi / sampleRate;
    return { std::sin (w0), std::cos (w0) };
}

double amplitudeOf (double gainDb) noexcept
{
    // Dividing by 40 rather than 20 gives the square root of the amplitude: 6 dB gives A ≈ 1.41.
    return std::pow (10.0, gainDb / 40.0);
}

Biquad lowShelf (Angle angle, double gainDb) noexcept
{
    const auto [s, c] = angle;
    const auto A = std::pow (10.0, gainDb / 40.0);
    // k is 2 sqrt(A) alpha with alpha = sin(w0) / 2 x sqrt 2, the cookbook's shelf alpha for a
    // slope of 1.
    const auto k = 2.0 * std::sqrt (A) * (s / 2.0 * kSqrt2);
    return normalised (A * ((A + 1) - (A - 1) * c + k),
                       2.0 * A * ((A - 1) - (A + 1) * c),
                       A * ((A + 1) - (A - 1) * c - k),
                       (A + 1) + (A - 1) * c + k,
                       -2.0 * ((A - 1) + (A + 1) * c),
                       (A + 1) + (A - 1) * c - k);
}

Biquad highShelf (Angle angle, double gainDb) noexcept
{
    const auto [s, c] = angle;
    const auto A = std::pow (10.0, gainDb / 40.0);
    const auto k = 2.0 * std::sqrt (A) * (s / 2.0 * kSqrt2);
    return normalised (A * ((A + 1) + (A - 1) * c + k),
                       -2.0 * A * ((A - 1) + (A + 1) * c),
                       A * ((A + 1) + (A - 1) * c - k),
                       (A + 1) - (A - 1) * c + k,
                       2.0 * ((A - 1) - (A + 1) * c),
                       (A + 1) - (A - 1) * c - k);
}

Biquad bandPass (Angle angle, double q) noexcept
{
    const auto [s, c] = angle;
    // The result has b1 = 0 and b2 = -b0, which BandAnalyser relies on when it keeps only b0, a1
    // and a2.
    const auto alpha = s / (2.0 * q);
    const auto a0 = 1.0 + alpha;
    return { alpha / a0, 0.0, -alpha / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
}

Biquad highPass (Angle angle, double twoQ) noexcept
{
    const auto [s, c] = angle;
    // twoQ is used as given: twoQ = sqrt 2 gives Q ≈ 0.707.
    const auto alpha = s / twoQ;
    return normalised ((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad lowPass (Angle angle, double twoQ) noexcept
{
    const auto [s, c] = angle;
    const auto alpha = s / twoQ;
    return normalised ((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}
} // namespace ql::cookbook
