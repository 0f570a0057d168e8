/*
 * Sweeps six sample rates against five block sizes. Each case gets a fresh processor with extreme
 * EQ settings and a masking copy, then plays loud noise plus a tone for about a tenth of a second.
 * It checks that every output sample on both channels is finite and that some cut was applied.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST (RatesAndBlocks, FiniteOutputForFiniteInputEverywhere)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        for (int block : { 1, 13, 32, 480, 8192 })
        {
            PriorityProcessor p;
            setRank (p, 3);
            setParameter (p, "depth", 12.0f);
            setParameter (p, "style", 30.0f);
            setParameter (p, "focus", 100.0f);
            for (auto [id, v] : { std::pair { "lc_on", 1.0f }, { "lc_freq", 1000.0f }, { "lc_slope", 1.0f },
                                  { "ls_gain", 18.0f }, { "b3_freq", 18000.0f }, { "b3_gain", 18.0f }, { "b3_q", 8.0f },
                                  { "hs_freq", 16000.0f }, { "hs_gain", -18.0f }, { "hc_on", 1.0f }, { "hc_freq", 20000.0f } })
                setParameter (p, id, v);

            FakeCopy masker (p.getNetwork(), 1, -10.0f);
            // The tone sits at 0.45 of the rate, just below Nyquist; at 44100 Hz that is 19845 Hz.
            Player player (p, sum (noise (0.9f), tone (0.45 * rate, 0.5f, rate)), rate, block);

            // About 0.1 s of blocks, never fewer than four: at 48000 Hz with block 480 that is
            // 4800 / 480 = 10; with block 8192 the division gives 0 and the floor of four applies.
            const auto blocks = juce::jmax (4, (int) (0.1 * rate) / block);
            bool finite = true;
            for (int b = 0; b < blocks && finite; ++b)
            {
                masker.playNow();
                player.playBlock();
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        finite = finite && std::isfinite (player.output.getSample (ch, i));
            }

            EXPECT_TRUE (finite) << rate << " Hz, block " << block;
            EXPECT_GT (maxCut (p), 0.0f) << rate << " Hz, block " << block;
        }
    }
}
