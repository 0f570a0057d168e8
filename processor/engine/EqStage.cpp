#include "SectionCascade.h"
#include "processor/PluginProcessor.h"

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

    ql::runCascade ({ e.eqDesign.sections.data(), e.eqDesign.count, e.eqState[0], e.eqState[1],
                      e.wetBuffer.getWritePointer (0), e.wetBuffer.getWritePointer (1), n });
}
