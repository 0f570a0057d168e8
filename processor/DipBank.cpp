#include "DipBank.h"

#include "DipPipeline.h"
#include "DipResponse.h"
#include "FastMath.h"
#include "VectorTypes.h"
#include "Vectorise.h"

#include <cstring>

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

namespace
{
// Every band's peaking cut (A = 10^(-depth / 40)) as cookbook::peaking
// computes it, eight or four bands per vector, into arrays of coefficients.
template <int Lanes>
[[gnu::always_inline]] inline void designLanes (const double* depthDb, const cookbook::Angle* angles, double q,
                                                double (*coefficients)[kNumBands]) noexcept
{
    using vd = typename Vectors<Lanes>::Doubles;
    static_assert (kNumBands % Lanes == 0 && sizeof (cookbook::Angle) == 2 * sizeof (double));
    const auto twoQ = 2.0 * q;

    for (int k = 0; k < kNumBands; k += Lanes)
    {
        vd A;
        std::memcpy (&A, depthDb + k, sizeof A);
        A = A * -0.08304820237218406;
        fastmath::exp2InPlace (A);

        // The angles hold sin and cos side by side.
        vd first, second;
        std::memcpy (&first, angles + k, sizeof first);
        std::memcpy (&second, angles + k + Lanes / 2, sizeof second);
        vd s, c;
        if constexpr (Lanes == 4)
        {
            s = __builtin_shufflevector (first, second, 0, 2, 4, 6);
            c = __builtin_shufflevector (first, second, 1, 3, 5, 7);
        }
        else
        {
            s = __builtin_shufflevector (first, second, 0, 2, 4, 6, 8, 10, 12, 14);
            c = __builtin_shufflevector (first, second, 1, 3, 5, 7, 9, 11, 13, 15);
        }

        const auto alpha = s / twoQ;
        const auto a0 = 1.0 + alpha / A;
        const vd result[5] { (1.0 + alpha * A) / a0, (-2.0 * c) / a0, (1.0 - alpha * A) / a0,
                             (-2.0 * c) / a0, (1.0 - alpha / A) / a0 };

        for (int i = 0; i < 5; ++i)
            std::memcpy (coefficients[i] + k, &result[i], sizeof result[i]);
    }
}

QL_VECTOR_CLONES
void designFourLanes (const double* depthDb, const cookbook::Angle* angles, double q,
                      double (*coefficients)[kNumBands]) noexcept
{
    designLanes<4> (depthDb, angles, q, coefficients);
}

#if QL_WIDE_VECTORS
QL_WIDE_VECTOR_TARGET
void designEightLanes (const double* depthDb, const cookbook::Angle* angles, double q,
                       double (*coefficients)[kNumBands]) noexcept
{
    designLanes<8> (depthDb, angles, q, coefficients);
}
#endif
} // namespace

void DipBank::design (const BandValues& depthDb, const std::array<cookbook::Angle, kNumBands>& angles,
                      double q, int piece, bool allowWideVectors) noexcept
{
    applied = depthDb;

    alignas (64) double coefficients[5][kNumBands]; // b0, b1, b2, a1, a2
#if QL_WIDE_VECTORS
    if (allowWideVectors && hasWideVectors())
        designEightLanes (applied.data(), angles.data(), q, coefficients);
    else
#endif
        designFourLanes (applied.data(), angles.data(), q, coefficients);
    juce::ignoreUnused (allowWideVectors);

    // Only the dips of 0.02 dB and more take their new design. The piece's
    // plan gets each filter from the same registers rather than reading back
    // what was just stored.
    for (size_t k = 0; k < applied.size(); ++k)
    {
        const auto active = applied[k] >= kMinDipDb;
        const auto f = active ? Biquad { coefficients[0][k], coefficients[1][k], coefficients[2][k],
                                         coefficients[3][k], coefficients[4][k] }
                              : filters[k];
        filters[k] = f;
        planned[piece][k] = f;
        plannedActive[piece][k] = active;
    }
}

namespace
{
QL_VECTOR_CLONES
void runFourLanes (const DipPipelineJob& job) noexcept { runDipPipeline<4> (job); }

#if QL_WIDE_VECTORS
QL_WIDE_VECTOR_TARGET
void runEightLanes (const DipPipelineJob& job) noexcept { runDipPipeline<8> (job); }
#endif
} // namespace

void DipBank::runPlanned (float* left, float* right, int length, bool allowWideVectors) noexcept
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
    if (allowWideVectors && hasWideVectors())
        return runEightLanes (job);
#endif
    juce::ignoreUnused (allowWideVectors);
    runFourLanes (job);
}
} // namespace ql
