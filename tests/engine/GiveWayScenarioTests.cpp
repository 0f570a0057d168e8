/*
 * Drives whole PriorityProcessor copies through the harness's Player, FakeCopy and playTogether
 * helpers to check give-way end to end. The tests cover which copies count as maskers by rank, by
 * explicit target, by level and by how recently they played; where the per-band cuts land; how
 * style splits the give-way between dips and a broadband duck; and what each copy publishes to its
 * network slot. Each test sets ranks and parameters first, then plays blocks, then reads the
 * atomics the processor exposes. Real copies and FakeCopy objects built on the same getNetwork()
 * see each other through its slots.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// On the 24-band grid from 40 Hz to 16 kHz, this band's centre is about 917 Hz, so a tone at
// bandCentreHz of it sits exactly on a band centre.
constexpr int kBand917Hz = 12;

// Picks the band nearest to hz by frequency ratio rather than difference, comparing absolute log
// ratios. For example, 1000 Hz gives band 12 (917 Hz, |ln| ≈ 0.087) over band 13 (about 1182 Hz,
// |ln| ≈ 0.167). Only a strictly smaller distance replaces the current best, so a tie keeps the
// lower band.
int bandNear (double hz)
{
    int best = 0;
    for (int k = 1; k < ql::kNumBands; ++k)
        if (std::abs (std::log (ql::bandCentreHz (k) / hz)) < std::abs (std::log (ql::bandCentreHz (best) / hz)))
            best = k;
    return best;
}
} // namespace

// Only the 1 kHz part of the pad collides with the lead, so the pad's cut must stay in the bands
// around 1 kHz.
TEST (GiveWayScenario, LowerRankCutsWhereItCollidesAndNowhereElse)
{
    PriorityProcessor lead, pad;
    setRank (lead, 1);
    setRank (pad, 4);
    setParameter (pad, "depth", 9.0f);
    setParameter (pad, "sensitivity", 0.0f); // only the tone's own region, not its skirts

    // Whole periods of both tones in every block, so each can be measured alone.
    constexpr int block = 480;
    Player leadPlayer (lead, tone (1000.0, 0.3f, kRate), kRate, block);
    Player padPlayer (pad, sum (tone (1000.0, 0.2f, kRate), tone (100.0, 0.2f, kRate)), kRate, block);
    playTogether ({ &leadPlayer, &padPlayer }, 1.0);

    // The only copy ranked above the pad is the lead, so exactly one masker.
    EXPECT_EQ (pad.meterMaskerCount.load(), 1);
    EXPECT_GT (maxCut (pad, bandNear (1000.0), bandNear (1000.0)), 3.0f);
    // With sensitivity at 0, bands four or more away from the 1 kHz band on either side must show
    // no cut at all.
    EXPECT_EQ (maxCut (pad, 0, bandNear (1000.0) - 4), 0.0f);
    EXPECT_EQ (maxCut (pad, bandNear (1000.0) + 4, ql::kNumBands - 1), 0.0f);

    // Heard: the 1 kHz part is cut, the 100 Hz part passes untouched.
    const auto* out = padPlayer.output.getReadPointer (0);
    // The limit is 0.2 lowered by 3 dB, about 0.1416.
    EXPECT_LT (amplitudeAt (out, block, 1000.0, kRate), 0.2 * std::pow (10.0, -3.0 / 20.0));
    EXPECT_NEAR (amplitudeAt (out, block, 100.0, kRate), 0.2, 0.002);

    // The lead gives way to nobody.
    EXPECT_EQ (lead.meterMaskerCount.load(), 0);
    EXPECT_EQ (maxCut (lead), 0.0f);
    // The pad's cut is published in its slot, and the lead can read it there through the shared
    // network.
    EXPECT_GT (lead.getNetwork().slots[(size_t) pad.getSlotIndex()].cutDb.load(), 3.0f);
}

// Rank alone decides here: neither copy of rank 3 counts the other, so no masker, no dip and no
// duck on either side.
TEST (GiveWayScenario, EqualRanksNeverCutEachOther)
{
    PriorityProcessor a, b;
    setRank (a, 3);
    setRank (b, 3);

    Player pa (a, tone (1000.0, 0.3f, kRate), kRate, kBlock);
    Player pb (b, tone (1000.0, 0.3f, kRate), kRate, kBlock);
    playTogether ({ &pa, &pb }, 0.5);

    for (auto* p : { &a, &b })
    {
        EXPECT_EQ (p->meterMaskerCount.load(), 0);
        EXPECT_EQ (maxCut (*p), 0.0f);
        EXPECT_EQ (p->meterDuckDb.load(), 0.0f);
    }
}

TEST (GiveWayScenario, ExplicitTargetsWinOverRanks)
{
    PriorityProcessor top, low, other;
    setRank (top, 1);
    setRank (low, 8);
    setRank (other, 2);

    // The rank 1 copy makes room for the rank 8 copy only.
    top.apvts.state.setProperty ("targets", juce::String (low.getUid()), nullptr);
    top.timerCallback();

    Player pTop (top, tone (1000.0, 0.3f, kRate), kRate, kBlock);
    Player pLow (low, tone (1000.0, 0.3f, kRate), kRate, kBlock);
    Player pOther (other, tone (1000.0, 0.3f, kRate), kRate, kBlock);
    playTogether ({ &pTop, &pLow, &pOther }, 0.5);

    EXPECT_EQ (top.meterMaskerCount.load(), 1);
    EXPECT_GT (maxCut (top), 1.0f);

    // Pointing at a copy id that is not playing: no give-way at all, even
    // though a rank 2 copy plays.
    top.apvts.state.setProperty ("targets", "12345", nullptr);
    top.timerCallback();
    playTogether ({ &pTop, &pLow, &pOther }, 0.05);
    EXPECT_EQ (top.meterMaskerCount.load(), 0);

    // The rank 8 copy gives way to both copies ranked above it.
    EXPECT_EQ (low.meterMaskerCount.load(), 2);
}

TEST (GiveWayScenario, MaskerMustBeLoudAndRecent)
{
    struct Case
    {
        const char* what;
        float levelDb;
        double ageMs;
        int maskers;
    };

    // The rows pin the boundaries: a masker counts at -70 dB but not at -70.1 dB, and still counts
    // at 250 ms old but not at 300 ms. An age of 1e9 ms stands for a copy that never played.
    const Case cases[] {
        { "at -70 dB", -70.0f, 0.0, 1 },
        { "at -70.1 dB", -70.1f, 0.0, 0 },
        { "250 ms old", -20.0f, 250.0, 1 },
        { "300 ms old", -20.0f, 300.0, 0 },
        { "never played", -20.0f, 1e9, 0 },
    };

    PriorityProcessor victim;
    setRank (victim, 4);
    Player player (victim, noise (0.3f), kRate, kBlock);
    FakeCopy masker (victim.getNetwork());

    for (const auto& c : cases)
    {
        // Each case sets the fake copy's band levels and its last play time, then plays one victim
        // block so the new masker count is published.
        masker.setBands (c.levelDb);
        masker.playNow (c.ageMs);
        player.playBlock();
        EXPECT_EQ (victim.meterMaskerCount.load(), c.maskers) << c.what;
    }
}

// With nothing but ranks to go by, a rank 1 copy finds no masker, even with another copy on the
// network.
TEST (GiveWayScenario, RankOneGivesWayToNobodyWithoutTargets)
{
    PriorityProcessor top;
    setRank (top, 1);
    Player player (top, noise (0.3f), kRate, kBlock);
    FakeCopy other (top.getNetwork(), 1);

    player.playBlock();
    EXPECT_EQ (top.meterMaskerCount.load(), 0);
}

TEST (GiveWayScenario, SilentCopyStaysPlayingButNeverMasks)
{
    PriorityProcessor quiet, listener;
    setRank (quiet, 1);
    setRank (listener, 5);

    Player pq (quiet, silence(), kRate, kBlock);
    Player pl (listener, noise (0.3f), kRate, kBlock);

    const auto before = ql::Clock::nowMs();
    playTogether ({ &pq, &pl }, 0.2);

    const auto& slot = quiet.getNetwork().slots[(size_t) quiet.getSlotIndex()];
    // Playing silence still refreshes lastActiveMs, so the quiet copy counts as playing.
    EXPECT_GE (slot.lastActiveMs.load(), before);
    // -117 dB is the floor that silent bands are published at.
    EXPECT_FLOAT_EQ (slot.levelDb.load(), -117.0f);
    for (const auto& band : slot.fastBandsDb)
        EXPECT_FLOAT_EQ (band.load(), -117.0f);
    for (const auto& band : quiet.meterBandDb)
        EXPECT_FLOAT_EQ (band.load(), -117.0f);
    EXPECT_EQ (slot.rank.load(), 1);

    // The slow average only moves while the track is above -60 dB.
    for (const auto& band : slot.slowBandsDb)
        EXPECT_FLOAT_EQ (band.load(), -120.0f);

    // Although the quiet copy is playing and ranked above the listener, its bands are far too low
    // to mask.
    EXPECT_EQ (listener.meterMaskerCount.load(), 0);
}

TEST (GiveWayScenario, PublishesBandsLevelAndSlowAverage)
{
    PriorityProcessor copy;
    setRank (copy, 6);
    // The tone sits on the centre of band 12 at amplitude 0.5, and the expected figures below
    // depend on that.
    Player player (copy, tone (ql::bandCentreHz (kBand917Hz), 0.5f, kRate), kRate, kBlock);
    player.playSeconds (0.5);

    const auto& slot = copy.getNetwork().slots[(size_t) copy.getSlotIndex()];
    EXPECT_EQ (slot.rank.load(), 6);

    // A sine of amplitude 0.5 at a band centre: power 0.125 through a 0 dB
    // peak, read as 10 log10 (0.125) + 3 = -6 dB.
    EXPECT_NEAR (slot.fastBandsDb[kBand917Hz].load(), -6.03f, 0.1f);
    EXPECT_NEAR (slot.levelDb.load(), slot.fastBandsDb[kBand917Hz].load(), 1e-6f);
    // Four bands below, the peak filter has let most of the tone go, leaving less than -30 dB.
    EXPECT_LT (slot.fastBandsDb[kBand917Hz - 4].load(), -30.0f);
    EXPECT_FLOAT_EQ (copy.meterBandDb[kBand917Hz].load(), slot.fastBandsDb[kBand917Hz].load());

    // Beside each level, the power the copies giving way to this one add up.
    for (size_t k = 0; k < slot.fastBandsDb.size(); ++k)
        EXPECT_NEAR (slot.fastBandsPower[k].load(), std::pow (10.0, 0.1 * slot.fastBandsDb[k].load()),
                     1e-12 * slot.fastBandsPower[k].load()) << "band " << k;

    // The 4 s average has moved a little of the way, from silence.
    const auto slowDb = slot.slowBandsDb[kBand917Hz].load();
    // Half a second into a 4 s average that started from silence leaves the value well short of
    // the -6 dB fast level.
    EXPECT_GT (slowDb, -20.0f);
    EXPECT_LT (slowDb, -6.5f);
}

TEST (GiveWayScenario, StyleSplitsTheGiveWayBetweenDipsAndDuck)
{
    PriorityProcessor victim;
    setRank (victim, 4);
    setParameter (victim, "depth", 12.0f);
    Player player (victim, noise (0.3f), kRate, kBlock);
    FakeCopy masker (victim.getNetwork(), 1, -30.0f);

    // Runs 100 blocks of 512 samples, about 1.07 s, refreshing the masker before each block so
    // that it stays recent.
    const auto settle = [&]
    {
        for (int b = 0; b < 100; ++b)
        {
            masker.playNow();
            player.playBlock();
        }
    };

    // At style 100 the whole give-way goes into the duck and no band dips.
    setParameter (victim, "style", 100.0f);
    settle();
    EXPECT_GT (victim.meterDuckDb.load(), 1.0f);
    EXPECT_EQ (maxCut (victim), 0.0f);
    const auto fullDuck = victim.meterDuckDb.load();

    setParameter (victim, "style", 50.0f);
    settle();
    // At style 50 the duck is about half the full duck, within 5 %, and the rest appears as dips.
    EXPECT_NEAR (victim.meterDuckDb.load(), 0.5f * fullDuck, 0.05f * fullDuck);
    EXPECT_GT (maxCut (victim), 0.5f);

    setParameter (victim, "style", 0.0f);
    settle();
    EXPECT_EQ (victim.meterDuckDb.load(), 0.0f);
    EXPECT_GT (maxCut (victim), 1.0f);
}

TEST (GiveWayScenario, DuckDropsAtOnceWhenTheLastMaskerStops)
{
    PriorityProcessor victim;
    setRank (victim, 4);
    setParameter (victim, "style", 100.0f);
    // Blocks of 32 samples let the duck's drop be checked one short block after the masker stops;
    // 1500 of them make 1 s.
    Player player (victim, noise (0.3f), kRate, 32);
    FakeCopy masker (victim.getNetwork(), 1, -30.0f);

    for (int b = 0; b < 1500; ++b)
    {
        masker.playNow();
        player.playBlock();
    }
    ASSERT_GT (victim.meterDuckDb.load(), 1.0f);

    // One block after the last masker stops, the duck is back at zero and the masker count is
    // zero.
    masker.stop();
    player.playBlock();
    EXPECT_EQ (victim.meterDuckDb.load(), 0.0f);
    EXPECT_EQ (victim.meterMaskerCount.load(), 0);

    // The per-band cuts fall with the release instead.
    double largest = 0.0;
    // The per-band cuts in the engine state have not been zeroed; they are still above 1 dB as
    // they release.
    for (auto cut : victim.engineState().bandCut)
        largest = std::max (largest, cut);
    EXPECT_GT (largest, 1.0);
}

TEST (GiveWayScenario, LowLimitKeepsTheBassOutOfTheGiveWay)
{
    PriorityProcessor victim;
    setRank (victim, 4);
    setParameter (victim, "low", 500.0f);
    Player player (victim, noise (0.3f), kRate, kBlock);
    FakeCopy masker (victim.getNetwork(), 1, -30.0f);

    for (int b = 0; b < 100; ++b)
    {
        masker.playNow();
        player.playBlock();
    }

    // 500 / 2^0.25 ≈ 420 Hz is a quarter octave below the low limit, where the range weight
    // reaches zero. Two more bands below that give a margin, and those bands must not be cut.
    EXPECT_EQ (maxCut (victim, 0, bandNear (500.0 / std::pow (2.0, 0.25)) - 2), 0.0f);
    EXPECT_GT (maxCut (victim, bandNear (1500.0), bandNear (8000.0)), 0.5f);
}

TEST (GiveWayScenario, CopyWithoutASlotWorksAlone)
{
    PriorityProcessor first;
    std::vector<std::unique_ptr<FakeCopy>> others;
    // Together with `first`, these fake copies occupy every slot, which the assert that `alone`
    // has slot -1 confirms.
    while ((int) others.size() < ql::kNumSlots - 1)
        others.push_back (std::make_unique<FakeCopy> (first.getNetwork(), 1, -20.0f));

    PriorityProcessor alone;
    ASSERT_EQ (alone.getSlotIndex(), -1);
    setRank (alone, 8);
    setParameter (alone, "b2_gain", 6.0f);

    Player player (alone, tone (1000.0, 0.1f, kRate), kRate, 480);
    player.playSeconds (0.2);
    EXPECT_EQ (alone.meterMaskerCount.load(), 0);
    EXPECT_EQ (maxCut (alone), 0.0f);
    for (const auto& band : alone.meterMaskerDb)
        EXPECT_NEAR (band.load(), -120.0f, 1e-4f);
    // The 6 dB boost should still apply: 0.1 × 10^0.3 ≈ 0.1995.
    EXPECT_NEAR (amplitudeAt (player.output.getReadPointer (0), 480, 1000.0, kRate), 0.1 * std::pow (10.0, 0.3), 1e-3);

    // "COMPARE ALL" still reaches it.
    alone.getNetwork().allDry.store (1);
    player.playSeconds (0.05);
    EXPECT_NEAR (amplitudeAt (player.output.getReadPointer (0), 480, 1000.0, kRate), 0.1, 1e-4);
    alone.getNetwork().allDry.store (0);
}
