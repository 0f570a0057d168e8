#pragma once

#include "processor/BandGrid.h"

#include <array>

namespace ql
{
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
