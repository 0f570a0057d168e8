#pragma once

#include "Biquad.h"

namespace ql::cookbook
{
// Second-order sections from the Audio EQ Cookbook, normalised to a0 = 1.
// Every design frequency is first limited to 0.45 x the sample rate.

// sin and cos of the (limited) design angle; shared by every design below.
struct Angle
{
    double s, c;
};

Angle angleOf (double frequency, double sampleRate) noexcept;

// The cookbook's A: the square root of the linear gain.
double amplitudeOf (double gainDb) noexcept;

// Inline so that loops designing many at once compile to vector code.
inline Biquad peaking (Angle angle, double A, double q) noexcept
{
    const auto [s, c] = angle;
    const auto alpha = s / (2.0 * q);
    const auto alphaOverA = alpha / A;
    const auto perA0 = 1.0 / (1.0 + alphaOverA); // one division for the five normalisations
    return { (1.0 + alpha * A) * perA0, (-2.0 * c) * perA0, (1.0 - alpha * A) * perA0, (-2.0 * c) * perA0,
             (1.0 - alphaOverA) * perA0 };
}
Biquad lowShelf (Angle angle, double gainDb) noexcept;
Biquad highShelf (Angle angle, double gainDb) noexcept;
Biquad bandPass (Angle angle, double q) noexcept; // constant 0 dB peak gain

// High- and low-pass with alpha = sin(w0) / twoQ.
Biquad highPass (Angle angle, double twoQ) noexcept;
Biquad lowPass (Angle angle, double twoQ) noexcept;
} // namespace ql::cookbook
