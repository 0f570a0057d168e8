#pragma once

#include "processor/Biquad.h"

#include <cmath>
#include <complex>

namespace testing_support
{
// Magnitude of a section at a frequency, from its transfer function.
inline double magnitudeOf (const ql::Biquad& s, double hz, double sampleRate)
{
    const auto w = 2.0 * M_PI * hz / sampleRate;
    const auto z1 = std::polar (1.0, -w);
    const auto z2 = z1 * z1;
    return std::abs ((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2));
}

inline double magnitudeDb (const ql::Biquad& s, double hz, double sampleRate)
{
    return 20.0 * std::log10 (magnitudeOf (s, hz, sampleRate));
}
} // namespace testing_support
