/*
 * Pushes NaN, infinities, the largest finite floats and NaN parameter values through
 * PriorityProcessor copies. It checks that every output sample and every value a copy publishes
 * stays finite. Where a bad value has a defined reading, a `hit` copy gets the bad value and a
 * `twin` gets the finite value it should count as. Both play the same blocks and must match sample
 * for sample. The conditions table and loudestSettings switch on the processing paths under test
 * before play starts, and a FakeCopy masker keeps the give-way paths active.
 */
#include "EngineHarness.h"
#include "processor/engine/InputGuard.h"

#include <gtest/gtest.h>

#include <limits>

using namespace testing_support;

namespace
{
constexpr int kBlock = 256;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kLargest = std::numeric_limits<float>::max();

// Takes a plain float, so the atomics passed in are read through their implicit load.
bool isFinite (float v) { return std::isfinite (v); }

// Everything a copy hands to other threads: its meters and its registry slot.
void expectPublishedFinite (PriorityProcessor& p, const std::string& what)
{
    // An ASSERT inside a helper only returns from the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    for (size_t k = 0; k < ql::kNumBands; ++k)
    {
        ASSERT_TRUE (isFinite (p.meterBandDb[k]) && isFinite (p.meterMaskerDb[k]) && isFinite (p.meterCutDb[k])) << what;

        // The slot index is used unchecked, so the copy must hold a slot when this helper is
        // called.
        auto& slot = p.getNetwork().slots[(size_t) p.getSlotIndex()];
        ASSERT_TRUE (isFinite (slot.fastBandsDb[k]) && isFinite (slot.slowBandsDb[k])) << what;
    }

    auto& slot = p.getNetwork().slots[(size_t) p.getSlotIndex()];
    for (const auto& value : slot.publishedEq)
        ASSERT_TRUE (isFinite (value)) << what;

    // Takes pointers to the atomic meters so that one loop covers the copy's meters and its slot's
    // level and cut.
    for (const auto* meter : { &p.meterDuckDb, &p.meterInDb, &p.meterOutDb, &p.meterGainMatchDb, &slot.levelDb, &slot.cutDb })
        ASSERT_TRUE (isFinite (*meter)) << what;
}

// Checks every channel the player writes and every sample of its last block.
void expectFiniteOutput (const Player& player, const std::string& what)
{
    for (int ch = 0; ch < player.numOuts; ++ch)
        for (int i = 0; i < player.output.getNumSamples(); ++i)
            ASSERT_TRUE (isFinite (player.output.getSample (ch, i))) << what << ", channel " << ch << ", sample " << i;
}

// A named group of settings, applied the same way to `hit` and `twin` so that only the bad sample
// differs between them.
struct Condition
{
    const char* what;
    std::function<void (PriorityProcessor&)> apply;
};

// The paths through which a bad sample once stuck: the EQ with its low cut,
// the dips while giving way, the duck, and the output stage's averages.
const Condition conditions[] {
    { "EQ and low cut", [] (PriorityProcessor& p) { setParameter (p, "lc_on", 1.0f); setParameter (p, "b2_gain", 12.0f); } },
    { "giving way", [] (PriorityProcessor& p) { setRank (p, 5); } },
    { "ducking", [] (PriorityProcessor& p) { setRank (p, 5); setParameter (p, "style", 100.0f); } },
    { "gain match, listen and mix", [] (PriorityProcessor& p) {
          setRank (p, 5);
          setParameter (p, "gain_match", 1.0f);
          setParameter (p, "listen", 1.0f);
          setParameter (p, "mix", 50.0f);
      } },
};

// The harshest settings for large samples: every EQ boost at its top around
// one frequency, Listen to Cut at half mix, Gain Match and Output at +24 dB.
void loudestSettings (PriorityProcessor& p)
{
    // Shelves at 500 Hz and 1.5 kHz at 18 dB, both filters on, Listen at half mix, Gain Match and
    // +24 dB output.
    for (auto [id, value] : { std::pair { "ls_freq", 500.0f }, { "ls_gain", 18.0f }, { "hs_freq", 1500.0f }, { "hs_gain", 18.0f },
                              { "lc_on", 1.0f }, { "hc_on", 1.0f }, { "hc_slope", 1.0f }, { "listen", 1.0f }, { "mix", 50.0f },
                              { "gain_match", 1.0f }, { "output", 24.0f } })
        setParameter (p, id, value);

    // All three bell bands go to 1 kHz at 18 dB with Q 8, so their boosts stack at one frequency.
    for (const auto* band : { "b1", "b2", "b3" })
    {
        setParameter (p, (juce::String (band) + "_freq").toRawUTF8(), 1000.0f);
        setParameter (p, (juce::String (band) + "_gain").toRawUTF8(), 18.0f);
        setParameter (p, (juce::String (band) + "_q").toRawUTF8(), 8.0f);
    }
}
} // namespace

TEST (NonFinite, ABadInputSampleCountsAsSilenceOrTheLoudestInput)
{
    struct BadSample
    {
        float value, readAs;
    };

    for (const auto& condition : conditions)
    {
        // NaN should count as silence, and ±infinity as ±kLoudestInput.
        for (const auto sample : { BadSample { kNaN, 0.0f }, BadSample { kInf, ql::kLoudestInput }, BadSample { -kInf, -ql::kLoudestInput } })
        {
            const auto what = std::string (condition.what) + ", sample " + std::to_string (sample.value);
            PriorityProcessor hit, twin;
            // A rank 1 masker at -20 dB keeps each copy's give-way machinery working during the
            // test.
            FakeCopy masker (hit.getNetwork(), 1, -20.0f);

            // At one sample, `hit` gets the bad value and `twin` what it should count as.
            constexpr long long at = 3 * kBlock + 17;
            // Replaces one channel-0 sample of a noise signal. The exact comparison below relies
            // on both players' noise(0.3f) signals being identical everywhere else.
            const auto withAt = [] (float value) -> Signal
            {
                return [signal = noise (0.3f), value] (int ch, long long i) { return i == at && ch == 0 ? value : signal (ch, i); };
            };
            Player hitPlayer (hit, withAt (sample.value), 48000.0, kBlock);
            Player twinPlayer (twin, withAt (sample.readAs), 48000.0, kBlock);
            // Settings are applied after the players are built but before any block plays.
            condition.apply (hit);
            condition.apply (twin);

            for (int block = 0; block < 40; ++block)
            {
                masker.playNow();
                hitPlayer.playBlock();
                twinPlayer.playBlock();

                ASSERT_NO_FATAL_FAILURE (expectFiniteOutput (hitPlayer, what));
                ASSERT_NO_FATAL_FAILURE (expectPublishedFinite (hit, what));
                // The comparison is exact, both channels, every sample of every block, so any
                // trace of the bad value in filter or average state would show up.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < kBlock; ++i)
                        ASSERT_EQ (hitPlayer.output.getSample (ch, i), twinPlayer.output.getSample (ch, i)) << what << ", block " << block;
            }

            // After a NaN the copy must still give way to the masker, so its engine has not frozen
            // up.
            if (std::isnan (sample.value))
            {
                EXPECT_GT (maxCut (hit) + hit.meterDuckDb.load(), 0.0f) << what << ": still giving way";
            }
        }
    }
}

TEST (NonFinite, TheLargestFiniteInputsNeverGiveNaN)
{
    // The last signal is a square wave switching every 24 samples, a period of 48 samples: about
    // 459 Hz at 22050 Hz and 4 kHz at 192 kHz.
    const std::pair<const char*, Signal> inputs[] {
        { "largest float", [] (int, long long) { return kLargest; } },
        { "half the largest float", [] (int, long long) { return 0.5f * kLargest; } },
        { "largest, alternating", [] (int, long long i) { return i % 2 == 0 ? kLargest : -kLargest; } },
        { "largest, left against right", [] (int ch, long long) { return ch == 0 ? kLargest : -kLargest; } },
        { "largest square at the boosts", [] (int, long long i) { return (i / 24) % 2 == 0 ? kLargest : -kLargest; } },
    };

    // The lowest and highest rates tried, so the filters are designed at both extremes.
    for (const auto rate : { 22050.0, 192000.0 })
    {
        for (const auto& [what, signal] : inputs)
        {
            const auto name = std::string (what) + " at " + std::to_string ((int) rate);
            PriorityProcessor p;
            FakeCopy masker (p.getNetwork(), 1, -20.0f);
            setRank (p, 5);
            loudestSettings (p);
            Player player (p, signal, rate, kBlock);

            for (int block = 0; block < 60; ++block)
            {
                masker.playNow();
                player.playBlock();
                ASSERT_NO_FATAL_FAILURE (expectFiniteOutput (player, name));
                ASSERT_NO_FATAL_FAILURE (expectPublishedFinite (p, name));
            }

            // And back to an ordinary signal.
            player.signal = noise (0.3f);
            for (int block = 0; block < 10; ++block)
            {
                masker.playNow();
                player.playBlock();
                ASSERT_NO_FATAL_FAILURE (expectFiniteOutput (player, name + ", afterwards"));
            }
        }
    }
}

TEST (NonFinite, AParameterThatIsNotANumberReadsAsItsDefault)
{
    for (const auto* id : ql::kParamIds)
    {
        PriorityProcessor hit, twin;
        FakeCopy masker (hit.getNetwork(), 1, -20.0f);
        Player hitPlayer (hit, noise (0.3f), 48000.0, kBlock);
        Player twinPlayer (twin, noise (0.3f), 48000.0, kBlock);

        // JUCE rounds a choice or a switch to one of its values itself.
        hit.apvts.getParameter (id)->setValueNotifyingHost (kNaN);
        // Parameters whose stored raw value did not end up NaN are skipped, since they never reach
        // the processor as NaN.
        if (! std::isnan (hit.apvts.getRawParameterValue (id)->load()))
            continue;

        for (int block = 0; block < 20; ++block)
        {
            masker.playNow();
            hitPlayer.playBlock();
            twinPlayer.playBlock();
            // Only `hit` runs timerCallback, and it does so after every block, so the timer's
            // reading of parameters also meets the NaN.
            hit.timerCallback();

            ASSERT_NO_FATAL_FAILURE (expectPublishedFinite (hit, id));
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    ASSERT_EQ (hitPlayer.output.getSample (ch, i), twinPlayer.output.getSample (ch, i)) << id << ", block " << block;
        }

        // The resulting EQ and rank must equal the twin's, and the twin runs on defaults.
        EXPECT_EQ (hit.currentParams().eq, twin.currentParams().eq) << id;
        EXPECT_EQ (hit.currentParams().rank, twin.currentParams().rank) << id;
    }
}
