/*
 * Hands out and returns slots in the shared registry. claimSlot takes the lowest slot whose used
 * flag it can change from 0 to 1 atomically, so two copies opening at once never get the same
 * slot, then resets the slot's published fields; releaseSlot drops any solo held by that slot
 * before marking it free.
 */
#include "Registry.h"

#include "processor/engine/MaskerScan.h"

namespace ql
{
int claimSlot (Network& network)
{
    for (int i = 0; i < kNumSlots; ++i)
    {
        auto& slot = network.slots[(size_t) i];
        int32_t expected = 0;

        // Fails when another copy already holds the slot, and the scan moves on.
        if (! slot.used.compare_exchange_strong (expected, 1))
            continue;

        std::array<float, kNumBands> noData;
        noData.fill (-120.0f);
        publishFastBands (slot, noData.data());
        slot.levelDb.store (-100.0f);
        slot.cutDb.store (0.0f);
        slot.lastActiveMs.store (0.0);
        // fetch_add returns the count before the increment, so the first copy ever to join gets 1.
        slot.joinNumber.store (network.joinCounter.fetch_add (1) + 1);

        Slot::fill (slot.slowBandsDb, -120.0f);
        Slot::fill (slot.eqRequestFlags, 0);
        for (size_t k = 0; k < kEqDefaults.size(); ++k)
            slot.publishedEq[k].store (kEqDefaults[k]);

        slot.uid.store (0);
        slot.targetCount.store (0);
        slot.off.store (0);
        slot.requestedRank.store (0);
        slot.sampleRate.store (0.0);

        {
            const juce::SpinLock::ScopedLockType lock (slot.nameLock);
            slot.name = {};
        }

        // rank and requestedEq keep the previous owner's values until the
        // new owner's first sync.
        return i;
    }

    return -1;
}

void releaseSlot (Network& network, int slotIndex)
{
    if (slotIndex < 0 || slotIndex >= kNumSlots)
        return;

    int32_t expected = slotIndex;
    // Clears the solo only if this slot holds it; another copy's solo stays.
    network.soloSlot.compare_exchange_strong (expected, -1);
    network.slots[(size_t) slotIndex].used.store (0);
}
} // namespace ql
