#include "MaskerScan.h"

#include "FastMath.h"

#include <algorithm>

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
} // namespace

Maskers scanMaskers (const Network& network, int ownSlot, double nowMs, GiveWayRule rule) noexcept
{
    Maskers maskers;

    for (int i = 0; i < kNumSlots; ++i)
    {
        const auto& slot = network.slots[(size_t) i];

        if (i == ownSlot || ! isPlaying (slot, nowMs) || slot.levelDb.load() < kQuietestMaskerDb
            || ! givesWayTo (slot, rule))
            continue;

        float bandsDb[kNumBands];
        for (size_t k = 0; k < (size_t) kNumBands; ++k)
            bandsDb[k] = std::max (-200.0f, std::min (slot.fastBandsDb[k].load (std::memory_order_relaxed), 200.0f)); // NaN reads -200

        for (size_t k = 0; k < (size_t) kNumBands; ++k)
            maskers.power[k] += fastmath::dbToPower (bandsDb[k]);

        ++maskers.count;
    }

    return maskers;
}
} // namespace ql
