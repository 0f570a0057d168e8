#pragma once

#include "processor/Biquad.h"
#include "processor/EqDesign.h"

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

// Level of a whole EQ array, designed at a rate, at one frequency.
inline double eqLevelDb (const std::array<float, 20>& eq, double hz, double sampleRate)
{
    ql::EqDesign design;
    design.build (eq, sampleRate);
    auto db = 0.0;
    for (int s = 0; s < design.count; ++s)
        db += magnitudeDb (design.sections[(size_t) s], hz, sampleRate);
    return db;
}
} // namespace testing_support
