#pragma once

#include "BandGrid.h"
#include "Registry.h"

#include <cstdint>

namespace ql
{
// The summed band power of the copies this copy gives way to right now.
struct Maskers
{
    BandValues power {};
    int count = 0;
};

// Who this copy makes room for: explicit copy ids when any are given
// (whatever their ranks), otherwise every copy ranked above it.
struct GiveWayRule
{
    int rank = 4;
    const int64_t* targets = nullptr;
    int targetCount = 0;
};

// A masker is another live slot that is playing, at -70 dB or louder, and
// one this copy gives way to. The power sums use the widest vectors the
// processor has unless `allowWideVectors` is false.
Maskers scanMaskers (const Network& network, int ownSlot, double nowMs, GiveWayRule rule,
                     bool allowWideVectors = true) noexcept;
} // namespace ql
