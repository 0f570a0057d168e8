#include "EqDesign.h"

#include <algorithm>
#include <cmath>

namespace ql
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSqrt2 = 1.4142135623730951;

// Butterworth 2Q values, kept as the rounded constants the response was tuned with.
constexpr double kSingleStage = 1.4142;
constexpr double kFirstOfTwo = 1.0824;
constexpr double kSecondOfTwo = 2.6132;

struct Angle
{
    double s, c;
};

Angle angleOf (double frequency, double sampleRate) noexcept
{
    const auto fc = std::min (0.45 * sampleRate, frequency);
    const auto w0 = fc * kTwoPi / sampleRate;
    return { std::sin (w0), std::cos (w0) };
}

Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

Biquad lowShelf (double frequency, double gainDb, double sampleRate) noexcept
{
    const auto [s, c] = angleOf (frequency, sampleRate);
    const auto A = std::pow (10.0, gainDb / 40.0);
    const auto alpha = s / 2.0 * kSqrt2;
    const auto k = 2.0 * std::sqrt (A) * alpha;
    return normalised (A * ((A + 1) - (A - 1) * c + k),
                       2.0 * A * ((A - 1) - (A + 1) * c),
                       A * ((A + 1) - (A - 1) * c - k),
                       (A + 1) + (A - 1) * c + k,
                       -2.0 * ((A - 1) + (A + 1) * c),
                       (A + 1) + (A - 1) * c - k);
}

Biquad highShelf (double frequency, double gainDb, double sampleRate) noexcept
{
    const auto [s, c] = angleOf (frequency, sampleRate);
    const auto A = std::pow (10.0, gainDb / 40.0);
    const auto alpha = s / 2.0 * kSqrt2;
    const auto k = 2.0 * std::sqrt (A) * alpha;
    return normalised (A * ((A + 1) + (A - 1) * c + k),
                       -2.0 * A * ((A - 1) + (A + 1) * c),
                       A * ((A + 1) + (A - 1) * c - k),
                       (A + 1) - (A - 1) * c + k,
                       2.0 * ((A - 1) - (A + 1) * c),
                       (A + 1) - (A - 1) * c - k);
}

Biquad bell (double frequency, double gainDb, float q, double sampleRate) noexcept
{
    const auto [s, c] = angleOf (frequency, sampleRate);
    const auto A = std::pow (10.0, gainDb / 40.0);
    const auto alpha = s / (2.0 * (double) std::max (q, 0.2f));
    return normalised (1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A,
                       1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A);
}
} // namespace

void EqDesign::addCutFilter (double frequency, bool highPass, bool steep, double sampleRate) noexcept
{
    const auto [s, c] = angleOf (frequency, sampleRate);

    const auto section = [s = s, c = c, highPass] (double twoQ)
    {
        const auto alpha = s / twoQ;
        const auto edge = highPass ? (1.0 + c) : (1.0 - c);
        return normalised (edge / 2.0, highPass ? -edge : edge, edge / 2.0,
                           1.0 + alpha, -2.0 * c, 1.0 - alpha);
    };

    if (steep)
    {
        sections[(size_t) count++] = section (kFirstOfTwo);
        sections[(size_t) count++] = section (kSecondOfTwo);
    }
    else
    {
        sections[(size_t) count++] = section (kSingleStage);
    }
}

void EqDesign::build (const std::array<float, 20>& eq, double sampleRate) noexcept
{
    count = 0;

    if (eq[0] < 0.5f)
        return;

    if (eq[1] > 0.5f)
        addCutFilter (eq[2], true, eq[3] > 0.5f, sampleRate);

    const bool anyGain = std::abs (eq[5]) >= 0.01f || std::abs (eq[7]) >= 0.01f
                         || std::abs (eq[10]) >= 0.01f || std::abs (eq[13]) >= 0.01f
                         || std::abs (eq[16]) >= 0.01f;

    if (anyGain)
    {
        sections[(size_t) count++] = lowShelf (eq[4], eq[5], sampleRate);
        sections[(size_t) count++] = bell (eq[6], eq[7], eq[8], sampleRate);
        sections[(size_t) count++] = bell (eq[9], eq[10], eq[11], sampleRate);
        sections[(size_t) count++] = bell (eq[12], eq[13], eq[14], sampleRate);
        sections[(size_t) count++] = highShelf (eq[15], eq[16], sampleRate);
    }

    if (eq[17] > 0.5f && (double) eq[18] < 0.45 * sampleRate)
        addCutFilter (eq[18], false, eq[19] > 0.5f, sampleRate);
}
} // namespace ql
