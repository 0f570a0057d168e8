#pragma once

#include "Vectorise.h"
#include "processor/BandGrid.h"
#include "processor/Biquad.h"

namespace ql
{
// The analysis filter bank: per band two cascaded constant-peak band-passes
// (Q 2.4) and a 12 ms power envelope. Coefficients and states are kept band
// by band in arrays so that one sample updates all bands in a vector loop.
// The band-pass has b1 = 0 and b2 = -b0, which the loops use; the plain
// kernel gives the same result as running each band's full section.
struct BandAnalyser
{
    alignas (64) double b0[kNumBands] {};
    alignas (64) double a1[kNumBands] {};
    alignas (64) double a2[kNumBands] {};
    alignas (64) double z1[2][kNumBands] {}; // [stage][band]
    alignas (64) double z2[2][kNumBands] {};
    alignas (64) double env[kNumBands] {};

    // Designs every band at this rate and resets the states and envelopes.
    void prepare (double sampleRate) noexcept;

    // Band k's section as a full biquad.
    Biquad section (int band) const noexcept;

    // Runs the mono sum 0.5 (L + R) of `length` samples through every band.
    void run (const float* left, const float* right, int length, double envCoef,
              Kernel kernel = Kernel::fastest) noexcept;
};
} // namespace ql
