#pragma once

#include "FastMath.h"
#include "Registry.h"

#include <array>

namespace ql
{
using BandValues = std::array<double, kNumBands>;

// The 24 analysis band centres, 40 Hz to 16 kHz in equal steps on a log scale.
double bandCentreHz (int band) noexcept;

// Where the summed dip response is estimated: twice as dense as the bands
// (every second point is a band centre) and reaching a little past 16 kHz.
constexpr int kEstimatePoints = 48;
double estimatePointHz (int point) noexcept;

// Power in dB as every band level reads it: silence reads -117 dB.
inline double powerToBandDb (double power) noexcept
{
    return fastmath::powerToDb (power + 1e-12) + 3.0;
}
} // namespace ql
