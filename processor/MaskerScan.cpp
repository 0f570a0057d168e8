#include "MaskerScan.h"

#include <cmath>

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

        for (size_t k = 0; k < (size_t) kNumBands; ++k)
            maskers.power[k] += std::pow (10.0, 0.1 * slot.fastBandsDb[k].load());

        ++maskers.count;
    }

    return maskers;
}
} // namespace ql
