#pragma once

#include "Registry.h"

#include <array>

namespace ql
{
using BandValues = std::array<double, kNumBands>;

// Two sets of band values side by side, converted in one pass.
using BandPair = std::array<double, 2 * kNumBands>;

// The engine decides once per piece of this many samples.
constexpr int kPieceLength = 32;

// The 24 analysis band centres, 40 Hz to 16 kHz in equal steps on a log scale.
double bandCentreHz (int band) noexcept;

// Where the summed dip response is estimated: twice as dense as the bands
// (every second point is a band centre) and reaching a little past 16 kHz.
constexpr int kEstimatePoints = 48;
double estimatePointHz (int point) noexcept;
} // namespace ql
