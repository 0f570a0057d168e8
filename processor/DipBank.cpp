/*
 * Plans and runs per-band peaking cuts over a run of pieces. design stores each piece's depths in
 * applied, marks which bands reach kMinDipDb, and fills planned[piece] with one filter per band.
 * That filter is the new design where the band is active, else the band's current filter, with
 * filters updated to match. runPlanned gathers the bands active in any piece, clears the other
 * bands' states and hands one job to a pipeline kernel. Each step picks its vector width at run
 * time from the caller's choice and what the machine supports.
 */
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
    // Biquad {} passes its input through, so a reset bank leaves audio unchanged.
    filters.fill (Biquad {});
    for (auto& channel : state)
        for (auto& band : channel)
            band[0] = band[1] = 0.0;
    applied.fill (0.0);
}

namespace
{
// Each band's filter into `filters` and `planned`: the new design where the
// dip is active, else the filter it had. Four bands at a time turn from rows
// of coefficients into filters in registers, so each copy of a filter takes
// two stores instead of five.
[[gnu::always_inline]] inline void keepDesigns (const double (*coefficients)[kNumBands], const bool* active,
                                                Biquad* filters, Biquad* planned) noexcept
{
    using v4 = Vectors<4>::Doubles;
    // Each Biquad is five packed doubles, so its first four (b0 to a1) go in one four-lane store
    // and a2 is stored on its own.
    static_assert (sizeof (Biquad) == 5 * sizeof (double) && kNumBands % 4 == 0);

    for (int k = 0; k < kNumBands; k += 4)
    {
        v4 b0, b1, b2, a1;
        std::memcpy (&b0, coefficients[0] + k, sizeof b0);
        std::memcpy (&b1, coefficients[1] + k, sizeof b1);
        std::memcpy (&b2, coefficients[2] + k, sizeof b2);
        std::memcpy (&a1, coefficients[3] + k, sizeof a1);

        // Transposes four coefficient rows into four filters: firstFour[0] ends up as b0, b1, b2,
        // a1 of band k, firstFour[1] as those of band k + 1, and so on.
        const auto even01 = __builtin_shufflevector (b0, b1, 0, 4, 2, 6);
        const auto odd01 = __builtin_shufflevector (b0, b1, 1, 5, 3, 7);
        const auto even23 = __builtin_shufflevector (b2, a1, 0, 4, 2, 6);
        const auto odd23 = __builtin_shufflevector (b2, a1, 1, 5, 3, 7);
        const v4 firstFour[4] { __builtin_shufflevector (even01, even23, 0, 1, 4, 5),
                                __builtin_shufflevector (odd01, odd23, 0, 1, 4, 5),
                                __builtin_shufflevector (even01, even23, 2, 3, 6, 7),
                                __builtin_shufflevector (odd01, odd23, 2, 3, 6, 7) };

        for (int j = 0; j < 4; ++j)
        {
            auto* f = filters + k + j;
            auto* p = planned + k + j;
            auto row = firstFour[j];
            auto a2 = coefficients[4][k + j];
            // An inactive band rereads its current filter, so writing it back leaves filters as
            // they were and planned gets that same filter.
            if (! active[k + j])
            {
                std::memcpy (&row, f, sizeof row);
                a2 = f->a2;
            }
            std::memcpy (f, &row, sizeof row);
            f->a2 = a2;
            std::memcpy (p, &row, sizeof row);
            p->a2 = a2;
        }
    }
}

// Every band's peaking cut (A = 10^(-depth / 40)) as cookbook::peaking
// computes it, eight or four bands per vector, then kept as above.
template <int Lanes>
[[gnu::always_inline]] inline void designLanes (const double* depthDb, const cookbook::Angle* angles, double q,
                                                const bool* active, Biquad* filters, Biquad* planned) noexcept
{
    using vd = typename Vectors<Lanes>::Doubles;
    static_assert (kNumBands % Lanes == 0 && sizeof (cookbook::Angle) == 2 * sizeof (double));
    const auto twoQ = 2.0 * q;
    alignas (64) double coefficients[5][kNumBands]; // b0, b1, b2, a1, a2

    for (int k = 0; k < kNumBands; k += Lanes)
    {
        vd A;
        std::memcpy (&A, depthDb + k, sizeof A);
        // Scaling by -log2(10) / 40 lets exp2 give A = 10^(-depth / 40); a 6 dB depth gives A ≈
        // 0.71.
        A = A * -0.08304820237218406;
        fastmath::exp2InPlace (A);

        // The angles hold sin and cos side by side.
        vd first, second;
        // Each Angle holds s then c, so Lanes doubles cover Lanes / 2 bands. The two loads cover
        // all Lanes bands, and the shuffles split the even lanes into s and the odd lanes into c.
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
        // With A below one, alpha / A in a0 and alpha x A in b0 and b2 give a centre gain of A
        // squared, a cut of depth dB.
        const auto a0 = 1.0 + alpha / A;
        const vd result[5] { (1.0 + alpha * A) / a0, (-2.0 * c) / a0, (1.0 - alpha * A) / a0,
                             (-2.0 * c) / a0, (1.0 - alpha / A) / a0 };

        for (int i = 0; i < 5; ++i)
            std::memcpy (coefficients[i] + k, &result[i], sizeof result[i]);
    }

    keepDesigns (coefficients, active, filters, planned);
}

QL_VECTOR_CLONES
void designFourLanes (const double* depthDb, const cookbook::Angle* angles, double q, const bool* active,
                      Biquad* filters, Biquad* planned) noexcept
{
    designLanes<4> (depthDb, angles, q, active, filters, planned);
}

#if QL_WIDE_VECTORS
QL_WIDE_VECTOR_TARGET
void designEightLanes (const double* depthDb, const cookbook::Angle* angles, double q, const bool* active,
                       Biquad* filters, Biquad* planned) noexcept
{
    designLanes<8> (depthDb, angles, q, active, filters, planned);
}
#endif
} // namespace

void DipBank::design (const BandValues& depthDb, const std::array<cookbook::Angle, kNumBands>& angles,
                      double q, int piece, bool allowWideVectors) noexcept
{
    applied = depthDb;

    // Only the dips of 0.02 dB and more take their new design.
    auto* active = plannedActive[piece];
    bool any = false;
    for (size_t k = 0; k < applied.size(); ++k)
    {
        active[k] = applied[k] >= kMinDipDb;
        any = any || active[k];
    }

    // With no active band, the piece's plan is just the current filters, and no design runs.
    if (! any)
    {
        planned[piece] = filters;
        return;
    }

#if QL_WIDE_VECTORS
    if (allowWideVectors && hasWideVectors())
        designEightLanes (applied.data(), angles.data(), q, active, filters.data(), planned[piece].data());
    else
#endif
        designFourLanes (applied.data(), angles.data(), q, active, filters.data(), planned[piece].data());
    juce::ignoreUnused (allowWideVectors);
}

namespace
{
QL_VECTOR_CLONES
void runPlainFourLanes (const DipPipelineJob& job) noexcept { runDipPipeline<4, 6, false> (job); }

#if QL_FUSED_VECTORS
QL_FUSED_VECTOR_TARGET
void runFusedFourLanes (const DipPipelineJob& job) noexcept { runDipPipeline<4, 6, true> (job); }
#endif

#if QL_WIDE_VECTORS
QL_WIDE_VECTOR_TARGET
void runEightLanes (const DipPipelineJob& job) noexcept { runDipPipeline<8, 6, QL_FUSED_VECTORS> (job); }
#endif
} // namespace

void DipBank::runPlanned (float* left, float* right, int length, Kernel kernel) noexcept
{
    // Rounds up: a length of 100 makes four pieces, the last of four samples.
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

    // With no dip active in any piece, the samples pass through untouched.
    if (count == 0)
        return;

    // The job points into the bank's own plans and states; the pipeline writes states back and
    // rewrites left and right in place.
    const DipPipelineJob job { order, count, planned, plannedActive, state, left, right, length };

#if QL_WIDE_VECTORS
    // Kernel::fastest takes eight lanes where they are supported. Any kernel but plain takes fused
    // four lanes where supported. Everything else falls to plain four lanes.
    if (kernel == Kernel::fastest && hasWideVectors())
        return runEightLanes (job);
#endif
#if QL_FUSED_VECTORS
    if (kernel != Kernel::plain && hasFusedVectors())
        return runFusedFourLanes (job);
#endif
    juce::ignoreUnused (kernel);
    runPlainFourLanes (job);
}
} // namespace ql
