#include "PluginProcessor.h"

// The seven-band EQ over the whole block, ahead of the analysis, so it shapes
// what is measured, what the dips work on and what Mix calls wet.
void PriorityProcessor::runEqStage (const std::array<float, ql::kEqSize>& eq, int n) noexcept
{
    auto& e = engine;

    if (e.eqDirty || eq != e.lastEq)
    {
        e.eqDirty = false;
        e.lastEq = eq;

        const auto oldCount = e.eqDesign.count;
        e.eqDesign.build (eq, e.sampleRate);

        // Same chain shape: the states run on and only the coefficients change.
        if (e.eqDesign.count != oldCount)
            for (auto& channel : e.eqState)
                for (auto& section : channel)
                    section[0] = section[1] = 0.0;
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* samples = e.wetBuffer.getWritePointer (ch);

        for (int s = 0; s < e.eqDesign.count; ++s)
        {
            const auto& section = e.eqDesign.sections[(size_t) s];
            auto& z = e.eqState[ch][s];

            for (int i = 0; i < n; ++i)
                samples[i] = (float) section.process (samples[i], z[0], z[1]);
        }
    }
}
