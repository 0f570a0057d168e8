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

// 10 log10 (power + 1e-12) + offset for every value (BandValues or
// BandPair), with fastmath::powerToDb, in the widest vectors the processor
// has unless `allowWideVectors` is false. Band levels take an offset of
// 3 dB, so silence reads -117 dB.
template <size_t N>
std::array<double, N> powersToDb (const std::array<double, N>& power, double offsetDb,
                                  bool allowWideVectors = true) noexcept;

// Every value rounded to float, in vectors (BandValues or BandPair).
template <size_t N>
std::array<float, N> toFloats (const std::array<double, N>& values) noexcept;
} // namespace ql
