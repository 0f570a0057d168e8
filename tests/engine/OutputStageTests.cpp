/*
 * Checks the processor's output stage with no masker present. It covers pass-through, the EQ,
 * every route to dry and its glide, mix and Listen to Cut, output gain, Gain Match and its
 * averages, channel layouts, peak meters and empty blocks. worstError measures how far the output
 * strays from a scaled copy of the input, and amplitudeAt reads one frequency's level over a block
 * of whole periods. Flags set on the shared network during a case are cleared again, so the next
 * copy starts from a clean network.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 480; // whole periods of 1 kHz

// Largest difference between the output and the input times a gain.
float worstError (const Player& p, float gain = 1.0f, int outChannels = 2)
{
    float worst = 0.0f;
    for (int ch = 0; ch < outChannels; ++ch)
        for (int i = 0; i < p.output.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (p.output.getSample (ch, i) - gain * p.input.getSample (juce::jmin (ch, p.numIns - 1), i)));
    return worst;
}

// A copy whose processed sound clearly differs from its input: +12 dB at 1 kHz.
void boostAt1k (PriorityProcessor& p)
{
    // +12 dB is a factor of 10^0.6 ≈ 3.98, which is where the expected amplitudes below come from.
    setParameter (p, "b2_gain", 12.0f);
}
} // namespace

TEST (OutputStage, UntouchedCopyPassesItsInput)
{
    PriorityProcessor p;
    Player player (p, noise (0.5f), kRate, kBlock);
    player.playSeconds (0.1);
    EXPECT_LT (worstError (player), 1e-6f);
}

TEST (OutputStage, EqShapesTheOutput)
{
    PriorityProcessor p;
    boostAt1k (p);
    Player player (p, tone (1000.0, 0.1f, kRate), kRate, kBlock);
    player.playSeconds (0.2);
    // 0.1 × 10^0.6 ≈ 0.398.
    EXPECT_NEAR (amplitudeAt (player.output.getReadPointer (0), kBlock, 1000.0, kRate), 0.1 * std::pow (10.0, 0.6), 1e-3);
}

TEST (OutputStage, EveryDryConditionGlidesToTheInput)
{
    struct Case
    {
        const char* what;
        std::function<void (PriorityProcessor&)> makeDry;
        // When the copy itself is soloed, it keeps processing instead of going dry.
        bool sameSlotSolo;
    };

    const Case cases[] {
        { "compare", [] (PriorityProcessor& p) { setParameter (p, "compare", 1.0f); }, false },
        { "compare all", [] (PriorityProcessor& p) { p.getNetwork().allDry.store (1); }, false },
        { "switched off", [] (PriorityProcessor& p) { p.getNetwork().slots[(size_t) p.getSlotIndex()].off.store (1); }, false },
        { "another copy soloed", [] (PriorityProcessor& p) { p.getNetwork().soloSlot.store (p.getSlotIndex() == 0 ? 1 : 0); }, false },
        { "itself soloed", [] (PriorityProcessor& p) { p.getNetwork().soloSlot.store (p.getSlotIndex()); }, true },
    };

    for (const auto& c : cases)
    {
        PriorityProcessor p;
        boostAt1k (p);
        Player player (p, tone (1000.0, 0.1f, kRate), kRate, kBlock);
        player.playSeconds (0.1);
        // Before going dry, the boosted 1 kHz output (about 0.398) differs from the 0.1 input by
        // roughly 0.3.
        ASSERT_GT (worstError (player), 0.1f) << c.what;

        c.makeDry (p);
        player.playBlock(); // 10 ms: halfway through the 20 ms glide
        const auto halfway = worstError (player);
        // After another 30 ms, 40 ms in total, the 20 ms glide has long finished.
        player.playSeconds (0.03);

        if (c.sameSlotSolo)
        {
            EXPECT_GT (worstError (player), 0.1f) << c.what;
        }
        else
        {
            EXPECT_GT (halfway, 1e-3f) << c.what;
            EXPECT_LT (worstError (player), 1e-6f) << c.what;
        }

        // These flags live on the network that the next case's copy also uses, so they are reset
        // here.
        p.getNetwork().allDry.store (0);
        p.getNetwork().soloSlot.store (-1);
    }
}

TEST (OutputStage, MixAndListenToCut)
{
    {
        PriorityProcessor p;
        boostAt1k (p);
        setParameter (p, "mix", 0.0f);
        Player player (p, tone (1000.0, 0.1f, kRate), kRate, kBlock);
        player.playSeconds (0.1);
        // Mix 0 passes the input unchanged, so the EQ boost must not show.
        EXPECT_LT (worstError (player), 1e-6f) << "mix 0 is dry, EQ included";
    }
    {
        PriorityProcessor p;
        setParameter (p, "b2_gain", -6.0f);
        setParameter (p, "listen", 1.0f);
        Player player (p, tone (1000.0, 0.1f, kRate), kRate, kBlock);
        player.playSeconds (0.2);
        // What the EQ takes out: the input minus its -6 dB copy.
        EXPECT_NEAR (amplitudeAt (player.output.getReadPointer (0), kBlock, 1000.0, kRate),
                     0.1 * (1.0 - std::pow (10.0, -6.0 / 20.0)), 1e-3);
    }
}

TEST (OutputStage, OutputGainActsOnDryAndProcessedAlike)
{
    for (bool dry : { false, true })
    {
        PriorityProcessor p;
        setParameter (p, "output", -24.0f);
        setParameter (p, "compare", dry ? 1.0f : 0.0f);
        Player player (p, noise (0.5f), kRate, kBlock);
        player.playSeconds (0.1);
        // -24 dB is 10^(-1.2) ≈ 0.0630957, the factor the output must match both in Compare and
        // when processed.
        EXPECT_LT (worstError (player, 0.0630957f), 1e-6f) << dry;
    }
}

TEST (OutputStage, GainMatchMakesUpForTheCutAndStepsAsideForListen)
{
    PriorityProcessor p;
    setParameter (p, "b2_gain", -6.0f);
    setParameter (p, "gain_match", 1.0f);
    Player player (p, tone (1000.0, 0.3f, kRate), kRate, kBlock);

    player.playSeconds (0.1); // part of the way through the 0.3 s glide
    const auto early = p.meterGainMatchDb.load();
    player.playSeconds (10.0);
    EXPECT_GT (early, 0.5f);
    EXPECT_LT (early, 5.5f);
    // After 10 s the make-up has settled at about 6 dB, undoing the -6 dB cut, so the 1 kHz
    // amplitude is back to 0.3.
    EXPECT_NEAR (p.meterGainMatchDb.load(), 6.0f, 0.05f);
    EXPECT_NEAR (amplitudeAt (player.output.getReadPointer (0), kBlock, 1000.0, kRate), 0.3, 0.003);

    setParameter (p, "listen", 1.0f);
    player.playSeconds (0.35);
    // With Listen on, the make-up glides to 0 dB within the 0.35 s played.
    EXPECT_NEAR (p.meterGainMatchDb.load(), 0.0f, 1e-3f);

    setParameter (p, "gain_match", 0.0f);
    player.playBlock();
    // Turning Gain Match off zeroes the meter within one block, with no glide.
    EXPECT_EQ (p.meterGainMatchDb.load(), 0.0f);
}

TEST (OutputStage, QuietInputHoldsTheGainMatchAverages)
{
    PriorityProcessor p;
    Player loud (p, noise (0.3f), kRate, kBlock);
    loud.playSeconds (0.5);
    const auto dryPower = p.engineState().dryPower;
    const auto wetPower = p.engineState().wetPower;
    ASSERT_GT (dryPower, 1e-3);

    loud.signal = noise (0.0003f); // about -75 dB mean square
    loud.playSeconds (0.5);
    // Exact equality means neither average moved at all while the input was this quiet.
    EXPECT_EQ (p.engineState().dryPower, dryPower);
    EXPECT_EQ (p.engineState().wetPower, wetPower);
}

TEST (OutputStage, ChannelLayouts)
{
    {
        PriorityProcessor p;
        boostAt1k (p);
        // The last two arguments give one input and one output channel.
        Player mono (p, tone (1000.0, 0.1f, kRate), kRate, kBlock, 1, 1);
        mono.playSeconds (0.2);
        EXPECT_NEAR (amplitudeAt (mono.output.getReadPointer (0), kBlock, 1000.0, kRate), 0.1 * std::pow (10.0, 0.6), 1e-3);
    }
    {
        PriorityProcessor p;
        boostAt1k (p);
        Player monoToStereo (p, tone (1000.0, 0.1f, kRate), kRate, kBlock, 1, 2);
        monoToStereo.playSeconds (0.2);
        // A mono input spread to stereo must give two identical channels.
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ (monoToStereo.output.getSample (0, i), monoToStereo.output.getSample (1, i));
        EXPECT_NEAR (amplitudeAt (monoToStereo.output.getReadPointer (1), kBlock, 1000.0, kRate), 0.1 * std::pow (10.0, 0.6), 1e-3);
    }
    {
        // Left and right stay apart in stereo.
        PriorityProcessor p;
        // Only the left input carries a signal, so the right output must be exactly silent.
        Player stereo (p, [] (int ch, long long i) { return ch == 0 ? 0.25f * (float) std::sin (0.1 * (double) i) : 0.0f; },
                       kRate, kBlock);
        stereo.playSeconds (0.05);
        EXPECT_LT (worstError (stereo), 1e-6f);
        EXPECT_EQ (stereo.output.getMagnitude (1, 0, kBlock), 0.0f);
    }
}

TEST (OutputStage, MetersReadPeaks)
{
    PriorityProcessor p;
    setParameter (p, "output", -6.0f);
    Player player (p, tone (1000.0, 0.5f, kRate), kRate, kBlock);
    player.playSeconds (0.1);
    // 20 log10(0.5) ≈ -6.02 dB in; the -6 dB output gain makes -12.02 dB out.
    EXPECT_NEAR (p.meterInDb.load(), -6.02f, 0.01f);
    EXPECT_NEAR (p.meterOutDb.load(), -12.02f, 0.01f);

    player.signal = silence();
    player.playBlock();
    // Silence reads as -100 dB after a single block, so the meters do not hold their peak.
    EXPECT_EQ (p.meterInDb.load(), -100.0f);
    EXPECT_EQ (p.meterOutDb.load(), -100.0f);
}

TEST (OutputStage, EmptyBlocksAreLeftAlone)
{
    PriorityProcessor p;
    Player player (p, noise (0.5f), kRate, kBlock);
    player.playBlock();
    const auto lastActive = p.getNetwork().slots[(size_t) p.getSlotIndex()].lastActiveMs.load();
    const auto inMeter = p.meterInDb.load();

    // A zero-sample buffer must leave the slot's lastActiveMs and the input meter as they were.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
    EXPECT_EQ (p.getNetwork().slots[(size_t) p.getSlotIndex()].lastActiveMs.load(), lastActive);
    EXPECT_EQ (p.meterInDb.load(), inMeter);
}
