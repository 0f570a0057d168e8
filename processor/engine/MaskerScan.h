#pragma once

#include "processor/BandGrid.h"
#include "processor/Registry.h"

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

// Publishes a copy's 24 band levels (fastBandsDb) and, in fastBandsPower, the
// powers that the copies giving way to it add up: 10^(0.1 x dB) of each level
// limited to +-200 dB (a NaN counts as -200). In the widest vectors the
// processor has unless `allowWideVectors` is false; the powers are the same.
void publishFastBands (Slot& slot, const float* bandsDb, bool allowWideVectors = true) noexcept;

// A masker is another live slot that is playing, at -70 dB or louder, and
// one this copy gives way to. Its published powers are added slot by slot.
Maskers scanMaskers (const Network& network, int ownSlot, double nowMs, GiveWayRule rule) noexcept;
} // namespace ql
