/*
 * Exercises how PriorityProcessor instances share state through slots in the network from
 * getNetwork. Each instance owns the slot at getSlotIndex, and timerCallback is the tick that
 * publishes its own state there and takes requests other instances left in it. Tests drive ticks
 * by hand, write state through apvts.state or setParameter, then read both the processor's
 * snapshot from currentParams and the slot's atomics. Instances created in one test reach each
 * other's slots, so a request made by one to another's index shows in the other's slot.
 */
#include "StateHelpers.h"
#include "tests/engine/AudioThreadHooks.h"

#include <gtest/gtest.h>

using namespace testing_state;

namespace
{
// Writing the property alone does not update the snapshot or slot; the tick is what carries the
// parsed list there.
void setTargets (PriorityProcessor& p, const juce::String& text)
{
    p.apvts.state.setProperty ("targets", text, nullptr);
    p.timerCallback();
}

// Assumes the processor holds a valid, non-negative slot index.
ql::Slot& slotOf (PriorityProcessor& p)
{
    return p.getNetwork().slots[(size_t) p.getSlotIndex()];
}
} // namespace

// Four comma fields yield only three values, the last of them 0, and an empty text yields none.
TEST (Sync, TargetsTextParsesLikeAtoll)
{
    PriorityProcessor p;
    p.apvts.state.setProperty ("targets", "12, 34,,abc", nullptr);
    EXPECT_EQ (p.getTargets(), juce::Array<int64_t> ({ 12, 34, 0 }));

    p.apvts.state.setProperty ("targets", "", nullptr);
    EXPECT_TRUE (p.getTargets().isEmpty());
}

TEST (Sync, TargetListReachesTheSnapshotAndTheSlot)
{
    PriorityProcessor p;
    setTargets (p, "5,-6,7");
    auto params = p.currentParams();
    ASSERT_EQ (params.targetCount, 3);
    EXPECT_EQ (params.targets[0], 5);
    EXPECT_EQ (params.targets[1], -6);
    EXPECT_EQ (params.targets[2], 7);
    EXPECT_EQ (slotOf (p).targetCount.load(), 3);

    // Twenty values, 10 through 200, against a cap of 16: the snapshot keeps the first 16, so
    // entry 15 is 160.
    juce::StringArray many;
    for (int i = 1; i <= 20; ++i)
        many.add (juce::String (i * 10));
    setTargets (p, many.joinIntoString (","));
    params = p.currentParams();
    EXPECT_EQ (params.targetCount, 16);
    EXPECT_EQ (params.targets[15], 160);

    setTargets (p, "");
    EXPECT_EQ (p.currentParams().targetCount, 0);
    EXPECT_EQ (slotOf (p).targetCount.load(), 0);
}

TEST (Sync, RankRequestsAreClampedAndTakenAtTheOwnersNextTick)
{
    PriorityProcessor a, b;
    const auto bSlot = b.getSlotIndex();

    // Ranks clamp to 1 through 8: 0 and -3 become 1, 9 becomes 8, 6 stays.
    for (auto [asked, expected] : { std::pair { 0, 1 }, { -3, 1 }, { 9, 8 }, { 6, 6 } })
    {
        a.requestRank (bSlot, asked);
        EXPECT_EQ (slotOf (b).requestedRank.load(), expected) << asked;
        EXPECT_EQ (slotOf (b).rank.load(), expected);

        // Only the owner's tick takes the request, leaving requestedRank at 0 and the clamped rank
        // in its own snapshot.
        b.timerCallback();
        EXPECT_EQ (slotOf (b).requestedRank.load(), 0);
        EXPECT_EQ (b.currentParams().rank, expected);
        EXPECT_EQ (slotOf (b).rank.load(), expected);
    }
}

TEST (Sync, OwnRankRequestAppliesAtOnce)
{
    PriorityProcessor p;
    // Asking for one's own slot skips the pending request and applies at once.
    p.requestRank (p.getSlotIndex(), 2);
    EXPECT_EQ (p.currentParams().rank, 2);
    EXPECT_EQ (slotOf (p).rank.load(), 2);
    EXPECT_EQ (slotOf (p).requestedRank.load(), 0);

    // Slot index -1 also means the processor's own slot.
    p.requestRank (-1, 7);
    EXPECT_EQ (p.currentParams().rank, 7);
}

TEST (Sync, EqRequestsShowAtOnceAndApplyClampedAtTheNextTick)
{
    PriorityProcessor a, b;
    const auto bSlot = b.getSlotIndex();

    a.requestEq (bSlot, 5, 30.0f);     // low shelf gain, beyond +18 dB
    a.requestEq (bSlot, 2, 123.456f);  // low cut frequency, off the 0.1 Hz grid
    a.requestEq (bSlot, 20, 1.0f);
    a.requestEq (bSlot, -1, 1.0f);

    // eqOf shows requests unclamped before the owner's tick; entry 0 holds 1.0 after the
    // out-of-range indices 20 and -1.
    auto shown = a.eqOf (bSlot);
    EXPECT_FLOAT_EQ (shown[5], 30.0f);
    EXPECT_FLOAT_EQ (shown[2], 123.456f);
    EXPECT_FLOAT_EQ (shown[0], 1.0f);

    b.timerCallback();
    EXPECT_FLOAT_EQ (plainValue (b, "ls_gain"), 18.0f);
    // 123.456 Hz lands on the 0.1 Hz grid as 123.5.
    EXPECT_NEAR (plainValue (b, "lc_freq"), 123.5f, 1e-3);

    shown = a.eqOf (bSlot);
    EXPECT_FLOAT_EQ (shown[5], 18.0f);
    // The tick clears the request flag for the band it applied.
    EXPECT_EQ (slotOf (b).eqRequestFlags[5].load(), 0);
}

TEST (Sync, OwnEqRequestSetsTheParameter)
{
    PriorityProcessor p;
    p.requestEq (-1, 13, -4.0f);
    EXPECT_FLOAT_EQ (plainValue (p, "b3_gain"), -4.0f);
    EXPECT_FLOAT_EQ (p.eqOf (p.getSlotIndex())[13], -4.0f);
}

TEST (Sync, NamesFallBackToTheJoinNumber)
{
    PriorityProcessor a, b, c;
    // c joined third, so an empty track name falls back to Track 3, and clearing a set name falls
    // back again.
    c.updateTrackProperties ({ "", {} });
    EXPECT_EQ (a.nameOf (c.getSlotIndex()), "Track 3");

    c.updateTrackProperties ({ "Lead Vox", {} });
    EXPECT_EQ (a.nameOf (c.getSlotIndex()), "Lead Vox");

    c.updateTrackProperties ({ "", {} });
    EXPECT_EQ (a.nameOf (c.getSlotIndex()), "Track 3");
}

TEST (Sync, TheLaterCopyRedrawsAClashingId)
{
    PriorityProcessor earlier, later;
    const auto sharedId = earlier.getUid();

    // Restoring an id another live copy already holds makes the restoring copy draw a new one and
    // write it back into its state.
    restore (later, blockWithText ("<VOTH6PriorityState uid=\"" + juce::String (sharedId) + "\"/>"));
    EXPECT_EQ (earlier.getUid(), sharedId);
    EXPECT_NE (later.getUid(), sharedId);
    EXPECT_EQ (later.apvts.state.getProperty ("uid").toString(), juce::String (later.getUid()));

    // Restoring the later copy's id into the earlier one: the earlier keeps it,
    // and the later copy gives way at its own next tick.
    const auto laterId = later.getUid();
    restore (earlier, blockWithText ("<VOTH6PriorityState uid=\"" + juce::String (laterId) + "\"/>"));
    EXPECT_EQ (earlier.getUid(), laterId);
    // The copy whose id was taken changes only at its own tick, and then publishes the new id in
    // its slot.
    later.timerCallback();
    EXPECT_NE (later.getUid(), laterId);
    EXPECT_EQ (slotOf (later).uid.load(), later.getUid());
}

TEST (Sync, PublishesRankAndEqEveryTick)
{
    PriorityProcessor p;
    setParameter (p, "rank", 1);
    setParameter (p, "hs_gain", 5.0f);
    p.timerCallback();
    // A plain rank parameter of 1 shows as 2 in the slot, and entry 16 of the published EQ carries
    // hs_gain.
    EXPECT_EQ (slotOf (p).rank.load(), 2);
    EXPECT_FLOAT_EQ (slotOf (p).publishedEq[16].load(), 5.0f);
    EXPECT_EQ (slotOf (p).uid.load(), p.getUid());
}

// Making an Identifier from text takes the string pool's lock; a host that
// quits with copies still running tears the pool down under their timers.
TEST (Sync, AQuietTickTakesNothingButTheStateLock)
{
    // Without the hooks the guard cannot count allocations or locks, so the test is skipped.
    if (! testing_support::kHooksInstalled)
        GTEST_SKIP() << "sanitizer build";

    PriorityProcessor p;
    // Targets and a program are set before the guard, so the measured tick has nothing new to
    // parse.
    setTargets (p, "5,6");
    p.setCurrentProgram (3);

    {
        const testing_support::ForbidBlockingCalls guard;
        // A tick with nothing new to apply must allocate nothing and take exactly one lock.
        p.timerCallback();
        EXPECT_EQ (guard.allocations(), 0);
        EXPECT_EQ (guard.locks(), 1);
    }
    {
        // The preset bar asks this several times a second.
        const testing_support::ForbidBlockingCalls guard;
        EXPECT_EQ (p.bank.current(), 3);
        EXPECT_EQ (guard.allocations(), 0);
        EXPECT_EQ (guard.locks(), 1);
    }
}
