#include "MaskerScan.h"

#include "FastMath.h"
#include "Vectorise.h"
#include "VectorTypes.h"

#include <cstring>

namespace ql
{
namespace
{
constexpr float kQuietestMaskerDb = -70.0f;

bool givesWayTo (const Slot& slot, GiveWayRule rule) noexcept
{
    if (rule.targetCount <= 0)
        return slot.rank.load() < rule.rank;

    const auto id = slot.uid.load();
    for (int i = 0; i < rule.targetCount; ++i)
        if (rule.targets[i] == id)
            return true;

    return false;
}

// The levels, then each band's power as 10^(0.1 x dB), the level first
// limited to +-200 dB, published band by band.
template <int Lanes>
[[gnu::always_inline]] inline void publishLanes (Slot& slot, const float* bandsDb) noexcept
{
    using vd = typename Vectors<Lanes>::Doubles;
    using vf = typename Vectors<Lanes>::Floats;
    static_assert (kNumBands % Lanes == 0);

    for (size_t k = 0; k < (size_t) kNumBands; ++k)
        slot.fastBandsDb[k].store (bandsDb[k], std::memory_order_release);

    for (size_t k = 0; k < (size_t) kNumBands; k += Lanes)
    {
        vf db;
        std::memcpy (&db, bandsDb + k, sizeof db);

        // Written so that a NaN takes the lower limit.
        const vf high = 200.0f - vf {};
        const vf low = -200.0f - vf {};
        db = high < db ? high : db;
        db = low < db ? db : low;

        auto power = __builtin_convertvector (db, vd);
        fastmath::dbToPowerInPlace (power);
        for (size_t lane = 0; lane < (size_t) Lanes; ++lane)
            slot.fastBandsPower[k + lane].store (power[lane], std::memory_order_release);
    }
}

QL_VECTOR_CLONES
void publishFourLanes (Slot& slot, const float* bandsDb) noexcept { publishLanes<4> (slot, bandsDb); }

#if QL_WIDE_VECTORS
QL_WIDE_VECTOR_TARGET
void publishEightLanes (Slot& slot, const float* bandsDb) noexcept { publishLanes<8> (slot, bandsDb); }
#endif

// The power sums of the maskers in `found` (a bit per slot), added slot by
// slot. The sums stay in vector registers for all the slots.
QL_VECTOR_CLONES
BandValues sumPowers (const Network& network, uint64_t found) noexcept
{
    using vd = Vectors<4>::Doubles;
    constexpr size_t vectors = (size_t) kNumBands / 4;

    vd sum[vectors] {};

    for (; found != 0; found &= found - 1)
    {
        const auto* powers = network.slots[(size_t) __builtin_ctzll (found)].fastBandsPower.data();
        const auto load = [] (const std::atomic<double>& p) QL_INLINE_LAMBDA { return p.load (std::memory_order_relaxed); };

#pragma GCC unroll 6
        for (size_t v = 0; v < vectors; ++v)
        {
            const auto* p = powers + 4 * v;
            sum[v] += vd { load (p[0]), load (p[1]), load (p[2]), load (p[3]) };
        }
    }

    BandValues power;
#pragma GCC unroll 24
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = sum[k / 4][k % 4];
    return power;
}
} // namespace

void publishFastBands (Slot& slot, const float* bandsDb, bool allowWideVectors) noexcept
{
#if QL_WIDE_VECTORS
    if (allowWideVectors && hasWideVectors())
        return publishEightLanes (slot, bandsDb);
#endif
    juce::ignoreUnused (allowWideVectors);
    publishFourLanes (slot, bandsDb);
}

QL_VECTOR_CLONES
Maskers scanMaskers (const Network& network, int ownSlot, double nowMs, GiveWayRule rule) noexcept
{
    // Which slots mask. First, without a branch, the slots this copy gives
    // way to: usually few of them, so the remaining tests, the used flag
    // first, run only for those. The slots go from the last to the first, so
    // each one is a shift by one.
    static_assert (kNumSlots <= 64);
    uint64_t candidates = 0;
    if (rule.targetCount <= 0)
    {
#pragma GCC unroll 4
        for (int i = kNumSlots - 1; i >= 0; --i)
            candidates = (candidates << 1) | (uint64_t) (network.slots[(size_t) i].rank.load() < rule.rank);
    }
    else
    {
        for (int i = kNumSlots - 1; i >= 0; --i)
            candidates = (candidates << 1) | (uint64_t) givesWayTo (network.slots[(size_t) i], rule);
    }

    if (ownSlot >= 0 && ownSlot < kNumSlots)
        candidates &= ~((uint64_t) 1 << ownSlot);

    uint64_t found = 0;
    for (; candidates != 0; candidates &= candidates - 1)
    {
        const auto i = __builtin_ctzll (candidates);
        const auto& slot = network.slots[(size_t) i];
        if (slot.used.load() != 0 && (nowMs - slot.lastActiveMs.load()) < kPlayingWindowMs
            && ! (slot.levelDb.load() < kQuietestMaskerDb))
            found |= (uint64_t) 1 << i;
    }

    return { sumPowers (network, found), __builtin_popcountll (found) };
}
} // namespace ql
