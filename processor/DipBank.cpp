#include "DipBank.h"

#include "DipPipeline.h"
#include "DipResponse.h"
#include "FastMath.h"
#include "Vectorise.h"

namespace ql
{
void DipBank::reset() noexcept
{
    filters.fill (Biquad {});
    for (auto& channel : state)
        for (auto& band : channel)
            band[0] = band[1] = 0.0;
    applied.fill (0.0);
}

QL_VECTOR_CLONES
void DipBank::design (const BandValues& depthDb, const std::array<cookbook::Angle, kNumBands>& angles,
                      double q) noexcept
{
    applied = depthDb;

    // Every band is designed in one vector loop (A = 10^(-depth / 40)); only
    // the dips of 0.02 dB and more take their new design.
    BandValues b0, b1, b2, a1, a2;
    for (size_t k = 0; k < applied.size(); ++k)
    {
        const auto f = cookbook::peaking (angles[k], fastmath::exp2 (applied[k] * -0.08304820237218406), q);
        b0[k] = f.b0;
        b1[k] = f.b1;
        b2[k] = f.b2;
        a1[k] = f.a1;
        a2[k] = f.a2;
    }

    for (size_t k = 0; k < applied.size(); ++k)
        if (applied[k] >= kMinDipDb)
            filters[k] = { b0[k], b1[k], b2[k], a1[k], a2[k] };
}

void DipBank::plan (int piece) noexcept
{
    for (size_t k = 0; k < applied.size(); ++k)
    {
        plannedActive[piece][k] = applied[k] >= kMinDipDb;
        planned[piece][k] = filters[k];
    }
}

namespace
{
QL_VECTOR_CLONES
void runPlainFourLanes (const DipPipelineJob& job) noexcept { runDipPipeline<4, 6, false> (job); }

#if QL_WIDE_VECTORS
QL_FUSED_VECTOR_TARGET
void runFusedFourLanes (const DipPipelineJob& job) noexcept { runDipPipeline<4, 6, true> (job); }

QL_WIDE_VECTOR_TARGET
void runEightLanes (const DipPipelineJob& job) noexcept { runDipPipeline<8, 6, true> (job); }
#endif
} // namespace

void DipBank::runPlanned (float* left, float* right, int length, Kernel kernel) noexcept
{
    const int pieces = (length + kPieceLength - 1) / kPieceLength;

    // Only dips active somewhere in the run take part; the others rest with cleared states.
    int order[kNumBands];
    int count = 0;
    for (int k = 0; k < kNumBands; ++k)
    {
        bool active = false;
        for (int i = 0; i < pieces; ++i)
            active = active || plannedActive[i][k];

        if (active)
            order[count++] = k;
        else
            state[0][k][0] = state[0][k][1] = state[1][k][0] = state[1][k][1] = 0.0;
    }

    if (count == 0)
        return;

    const DipPipelineJob job { order, count, planned, plannedActive, state, left, right, length };

#if QL_WIDE_VECTORS
    if (kernel == Kernel::fastest && hasWideVectors())
        return runEightLanes (job);
    if (kernel != Kernel::plain && hasFusedVectors())
        return runFusedFourLanes (job);
#endif
    juce::ignoreUnused (kernel);
    runPlainFourLanes (job);
}
} // namespace ql
