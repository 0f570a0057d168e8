/*
 * Tests the registry through which processors share a ql::Network. Each processor claims the
 * lowest free slot on construction and takes a join number from the network's counter, and
 * destruction releases the slot. Releasing also drops the solo if the slot held it, and closing
 * every processor leaves a fresh registry. claimSlot, releaseSlot and isPlaying are also driven
 * directly on a standalone Network, and construction is raced across threads.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Copies = std::vector<std::unique_ptr<PriorityProcessor>>;

Copies makeCopies (int count)
{
    Copies copies;
    for (int i = 0; i < count; ++i)
        copies.push_back (std::make_unique<PriorityProcessor>());
    return copies;
}

// Reads the join number from the processor's own slot; only valid for a processor that holds a
// slot, since a slot index of -1 would index outside slots.
int joinNumberOf (PriorityProcessor& p)
{
    return p.getNetwork().slots[(size_t) p.getSlotIndex()].joinNumber.load();
}
} // namespace

// The join counter keeps counting while any processor lives: c reuses slot 0 but gets join number
// 3.
TEST (Registry, CopiesClaimTheLowestFreeSlotAndCountJoins)
{
    auto a = std::make_unique<PriorityProcessor>();
    auto b = std::make_unique<PriorityProcessor>();
    EXPECT_EQ (a->getSlotIndex(), 0);
    EXPECT_EQ (joinNumberOf (*a), 1);
    EXPECT_EQ (b->getSlotIndex(), 1);
    EXPECT_EQ (joinNumberOf (*b), 2);

    a.reset();
    PriorityProcessor c;
    EXPECT_EQ (c.getSlotIndex(), 0);
    EXPECT_EQ (joinNumberOf (c), 3);
}

// allDry is set on the network that the three processors share; once they are all destroyed, a new
// processor sees allDry at 0 and join numbers restarting at 1.
TEST (Registry, ClosingEveryCopyGivesAFreshRegistry)
{
    {
        auto copies = makeCopies (3);
        copies[0]->getNetwork().allDry.store (1);
    }

    PriorityProcessor fresh;
    EXPECT_EQ (fresh.getSlotIndex(), 0);
    EXPECT_EQ (joinNumberOf (fresh), 1);
    EXPECT_EQ (fresh.getNetwork().allDry.load(), 0);
}

// Closing processor 2 leaves the solo on slot 1; only closing processor 1 itself clears it to -1.
TEST (Registry, OnlyTheSoloedCopyGivesUpTheSoloWhenItCloses)
{
    auto copies = makeCopies (3);
    auto& network = copies[0]->getNetwork();

    network.soloSlot.store (copies[1]->getSlotIndex());
    copies[2].reset();
    EXPECT_EQ (network.soloSlot.load(), 1);

    copies[1].reset();
    EXPECT_EQ (network.soloSlot.load(), -1);
}

// Claiming keeps rank and requestedEq from the slot's previous user, but resets its id, cut,
// meters (level -100 dB, bands -120 dB and power 1e-12), request flags, off flag, name and
// published EQ. It takes join number 1 as the network's first join.
TEST (Registry, AClaimResetsTheSlotButKeepsThePreviousRank)
{
    ql::Network network;
    auto& slot = network.slots[0];
    slot.rank.store (7);
    slot.uid.store (99);
    slot.cutDb.store (3.0f);
    slot.fastBandsDb[5].store (-10.0f);
    slot.fastBandsPower[5].store (0.1);
    slot.eqRequestFlags[3].store (1);
    slot.requestedEq[3].store (42.0f);
    slot.off.store (1);
    slot.requestedRank.store (2);
    slot.name = "Old";

    ASSERT_EQ (ql::claimSlot (network), 0);
    EXPECT_EQ (slot.rank.load(), 7);
    EXPECT_FLOAT_EQ (slot.requestedEq[3].load(), 42.0f);
    EXPECT_EQ (slot.uid.load(), 0);
    EXPECT_FLOAT_EQ (slot.cutDb.load(), 0.0f);
    EXPECT_FLOAT_EQ (slot.levelDb.load(), -100.0f);
    EXPECT_FLOAT_EQ (slot.fastBandsDb[5].load(), -120.0f);
    EXPECT_NEAR (slot.fastBandsPower[5].load(), 1e-12, 1e-25);
    EXPECT_EQ (slot.eqRequestFlags[3].load(), 0);
    EXPECT_EQ (slot.off.load(), 0);
    EXPECT_EQ (slot.requestedRank.load(), 0);
    EXPECT_TRUE (slot.name.isEmpty());
    EXPECT_EQ (slot.joinNumber.load(), 1);

    for (size_t k = 0; k < ql::kEqSize; ++k)
        EXPECT_FLOAT_EQ (slot.publishedEq[k].load(), ql::kEqDefaults[k]);
}

// A released slot keeps its values but no longer counts as playing, even 1 ms after its last
// activity.
TEST (Registry, AFreedSlotKeepsItsValuesButIsNotLive)
{
    ql::Network network;
    ASSERT_EQ (ql::claimSlot (network), 0);
    network.slots[0].rank.store (2);
    network.slots[0].lastActiveMs.store (1000.0);

    ql::releaseSlot (network, 0);
    EXPECT_EQ (network.slots[0].rank.load(), 2);
    EXPECT_FALSE (ql::isPlaying (network.slots[0], 1001.0));
}

// The window is strict: 299 ms after the last block still counts as playing, while 300 ms does
// not.
TEST (Registry, PlayingMeansABlockWithinThreeHundredMilliseconds)
{
    ql::Network network;
    ql::claimSlot (network);
    auto& slot = network.slots[0];
    slot.lastActiveMs.store (5000.0);

    EXPECT_TRUE (ql::isPlaying (slot, 5299.0));
    EXPECT_FALSE (ql::isPlaying (slot, 5300.0));
}

// With all kNumSlots slots taken, the extra processor gets slot -1 and does not advance the join
// counter. Its rank request still changes its own snapshot, but its id and track name reach no
// slot.
TEST (Registry, TheSixtyFifthCopyRunsAloneUnseen)
{
    auto copies = makeCopies (ql::kNumSlots);
    auto& network = copies[0]->getNetwork();
    const auto joinsBefore = network.joinCounter.load();

    PriorityProcessor extra;
    EXPECT_EQ (extra.getSlotIndex(), -1);
    EXPECT_EQ (network.joinCounter.load(), joinsBefore);

    extra.updateTrackProperties ({ "Nobody", {} });
    extra.requestRank (-1, 2);
    EXPECT_EQ (extra.currentParams().rank, 2);

    for (auto& slot : network.slots)
    {
        EXPECT_NE (slot.uid.load(), extra.getUid());
        // Names are read under the slot's nameLock.
        const juce::SpinLock::ScopedLockType lock (slot.nameLock);
        EXPECT_NE (slot.name, "Nobody");
    }
}

// 48 processors are built at once on 8 threads; distinct slot indices and join numbers show that
// no claim was lost or doubled. The highest slot being 47 requires kNumSlots to be at least 48.
TEST (Registry, CopiesBuiltAtOnceOnEightThreadsNeverShareASlot)
{
    constexpr int threads = 8, perThread = 6;
    std::vector<Copies> built (threads);
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&built, t] { built[(size_t) t] = makeCopies (perThread); });

    for (auto& w : workers)
        w.join();

    std::set<int> slots, joins;
    for (auto& group : built)
        for (auto& copy : group)
        {
            slots.insert (copy->getSlotIndex());
            joins.insert (joinNumberOf (*copy));
        }

    EXPECT_EQ (slots.size(), (size_t) (threads * perThread));
    EXPECT_EQ (joins.size(), (size_t) (threads * perThread));
    EXPECT_EQ (*slots.rbegin(), threads * perThread - 1);
}
