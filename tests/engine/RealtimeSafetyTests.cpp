#include "AudioThreadHooks.h"
#include "EngineHarness.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kPrepared = 512;

struct Layout
{
    int ins, outs;
};

// Every condition that changes the path through a block.
const std::vector<std::pair<const char*, std::function<void (PriorityProcessor&)>>> conditions {
    { "plain", [] (PriorityProcessor&) {} },
    { "compare", [] (PriorityProcessor& p) { setParameter (p, "compare", 1.0f); } },
    { "compare all", [] (PriorityProcessor& p) { p.getNetwork().allDry.store (1); } },
    { "off", [] (PriorityProcessor& p) { p.getNetwork().slots[(size_t) p.getSlotIndex()].off.store (1); } },
    { "another soloed", [] (PriorityProcessor& p) { p.getNetwork().soloSlot.store (p.getSlotIndex() + 1); } },
    { "listen and gain match", [] (PriorityProcessor& p) { setParameter (p, "listen", 1.0f); setParameter (p, "gain_match", 1.0f); } },
    { "half duck", [] (PriorityProcessor& p) { setParameter (p, "style", 50.0f); } },
    { "full EQ", [] (PriorityProcessor& p) {
          for (auto [id, v] : { std::pair { "lc_on", 1.0f }, { "lc_slope", 1.0f }, { "b1_gain", 5.0f }, { "hc_on", 1.0f }, { "hc_slope", 1.0f } })
              setParameter (p, id, v);
      } },
};
} // namespace

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    if (! kHooksInstalled)
        GTEST_SKIP() << "sanitizer build";

    for (auto layout : { Layout { 1, 1 }, Layout { 1, 2 }, Layout { 2, 2 } })
    {
        for (const auto& [what, apply] : conditions)
        {
            PriorityProcessor p;
            setRank (p, 5);
            FakeCopy masker (p.getNetwork(), 1, -20.0f);
            Player player (p, noise (0.4f), kRate, kPrepared, layout.ins, layout.outs);
            apply (p);

            int step = 0;
            for (int size : { kPrepared, 1, 7, 32, 33, 100, kPrepared, 0, 31, 64, kPrepared })
            {
                // Parameter changes come from other threads; only the block is checked.
                setParameter (p, "b2_gain", (float) (step++ % 5) - 2.0f);
                setParameter (p, "focus", 10.0f * (float) step);
                setParameter (p, "low", 40.0f + (float) step);
                masker.playNow();

                juce::AudioBuffer<float> buffer (juce::jmax (layout.ins, layout.outs), size);
                for (int ch = 0; ch < layout.ins; ++ch)
                    for (int i = 0; i < size; ++i)
                        buffer.setSample (ch, i, player.signal (ch, i));

                {
                    const ForbidBlockingCalls guard;
                    p.processBlock (buffer, player.midi);
                    EXPECT_EQ (guard.allocations(), 0) << what << ", block " << size << ", " << layout.ins << " in";
                    EXPECT_EQ (guard.locks(), 0) << what << ", block " << size << ", " << layout.ins << " in";
                }
            }

            EXPECT_GT (maxCut (p), 0.0f) << what; // the dips were running
            p.getNetwork().allDry.store (0);
            p.getNetwork().soloSlot.store (-1);
        }
    }
}

TEST (RealtimeSafety, HooksSeeAllocationsAndLocks)
{
    if (! kHooksInstalled)
        GTEST_SKIP() << "sanitizer build";

    const ForbidBlockingCalls guard;
    // Volatile, or the compiler may drop the pair of calls altogether.
    std::vector<int>* volatile allocated = new std::vector<int> (100);
    delete allocated;
    std::mutex m;
    m.lock();
    m.unlock();
    EXPECT_GE (guard.allocations(), 2);
    EXPECT_GE (guard.locks(), 1);
}

TEST (RealtimeSafety, LongerBlockThanPreparedGrowsTheScratchOnce)
{
    if (! kHooksInstalled)
        GTEST_SKIP() << "sanitizer build";

    PriorityProcessor p;
    Player player (p, noise (0.4f), kRate, kPrepared);
    juce::AudioBuffer<float> longer (2, 4 * kPrepared);
    longer.clear();

    {
        const ForbidBlockingCalls guard;
        p.processBlock (longer, player.midi);
        EXPECT_GT (guard.allocations(), 0);
    }
    {
        const ForbidBlockingCalls guard;
        p.processBlock (longer, player.midi);
        EXPECT_EQ (guard.allocations(), 0);
    }
}
