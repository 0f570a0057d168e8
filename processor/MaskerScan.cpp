#include "MaskerScan.h"

#include "FastMath.h"
#include "VectorTypes.h"
#include "Vectorise.h"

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

// The power sums of the maskers in `found` (a bit per slot): each masker's
// bands, first limited to +-200 dB (a NaN reads -200), as 10^(0.1 x dB),
// added slot by slot.
template <int Lanes>
[[gnu::always_inline]] inline void sumPowersLanes (const Network& network, uint64_t found, double* power) noexcept
{
    using vd = typename Vectors<Lanes>::Doubles;
    using vf = typename Vectors<Lanes>::Floats;
    constexpr int vectors = kNumBands / Lanes;
    static_assert (kNumBands % Lanes == 0);

    vd sum[vectors];
    for (int v = 0; v < vectors; ++v)
        sum[v] = vd {};

    for (; found != 0; found &= found - 1)
    {
        const auto& bands = network.slots[(size_t) __builtin_ctzll (found)].fastBandsDb;

        float bandsDb[kNumBands];
        for (size_t k = 0; k < (size_t) kNumBands; ++k)
            bandsDb[k] = bands[k].load (std::memory_order_relaxed);

        // Unrolled, so the vectors' long dependency chains overlap.
#pragma GCC unroll 4
        for (int v = 0; v < vectors; ++v)
        {
            vf db;
            std::memcpy (&db, bandsDb + v * Lanes, sizeof db);

            const vf high = 200.0f - vf {};
            const vf low = -200.0f - vf {};
            db = high < db ? high : db;
            db = low < db ? db : low;

            auto p = __builtin_convertvector (db, vd);
            fastmath::dbToPowerInPlace (p);
            sum[v] += p;
        }
    }

    for (int v = 0; v < vectors; ++v)
        std::memcpy (power + v * Lanes, &sum[v], sizeof sum[v]);
}

QL_VECTOR_CLONES
void sumPowersFourLanes (const Network& network, uint64_t found, double* power) noexcept
{
    sumPowersLanes<4> (network, found, power);
}

#if QL_WIDE_VECTORS
QL_WIDE_VECTOR_TARGET
void sumPowersEightLanes (const Network& network, uint64_t found, double* power) noexcept
{
    sumPowersLanes<8> (network, found, power);
}
#endif
} // namespace

QL_VECTOR_CLONES
Maskers scanMaskers (const Network& network, int ownSlot, double nowMs, GiveWayRule rule,
                     bool allowWideVectors) noexcept
{
    // Which slots mask. First, without a branch, the live slots this copy
    // gives way to: usually few of them, so the remaining tests run only
    // for those. The slots go from the last to the first, so each one is a
    // shift by one.
    static_assert (kNumSlots <= 64);
    uint64_t candidates = 0;
    if (rule.targetCount <= 0)
    {
#pragma GCC unroll 4
        for (int i = kNumSlots - 1; i >= 0; --i)
        {
            const auto& slot = network.slots[(size_t) i];
            candidates = (candidates << 1) | (uint64_t) ((slot.used.load() != 0) & (slot.rank.load() < rule.rank));
        }
    }
    else
    {
        for (int i = kNumSlots - 1; i >= 0; --i)
        {
            const auto& slot = network.slots[(size_t) i];
            candidates = (candidates << 1) | (uint64_t) ((slot.used.load() != 0) & givesWayTo (slot, rule));
        }
    }

    if (ownSlot >= 0 && ownSlot < kNumSlots)
        candidates &= ~((uint64_t) 1 << ownSlot);

    uint64_t found = 0;
    for (; candidates != 0; candidates &= candidates - 1)
    {
        const auto i = __builtin_ctzll (candidates);
        const auto& slot = network.slots[(size_t) i];
        if ((nowMs - slot.lastActiveMs.load()) < kPlayingWindowMs && ! (slot.levelDb.load() < kQuietestMaskerDb))
            found |= (uint64_t) 1 << i;
    }

    Maskers maskers;
    maskers.count = __builtin_popcountll (found);
#if QL_WIDE_VECTORS
    if (allowWideVectors && hasWideVectors())
    {
        sumPowersEightLanes (network, found, maskers.power.data());
        return maskers;
    }
#endif
    juce::ignoreUnused (allowWideVectors);
    sumPowersFourLanes (network, found, maskers.power.data());
    return maskers;
}
} // namespace ql
