#include "DipBank.h"

#include "DipPipeline.h"
#include "DipResponse.h"
#include "FastMath.h"
#include "Vectorise.h"
#include "VectorTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ql
{
void DipBank::reset() noexcept
{
    setFilters (Biquad {});
    for (auto& channel : state)
        for (auto& band : channel)
            band[0] = band[1] = 0.0;
    applied.fill (0.0);
    forgetDesigns();
}

void DipBank::forgetDesigns() noexcept
{
    // No active dip is shallower than 0.02 dB, so 0 matches none.
    std::fill (std::begin (designedDepth), std::end (designedDepth), 0.0);
}

namespace
{
// Each band's filter into `planned`: the new design where the dip is active
// and its vector of Lanes bands was designed, else its filter in `last`
// (which may be `planned` itself). Four bands at a time turn from rows of
// coefficients into filters in registers, so each filter takes two stores
// instead of five.
template <int Lanes>
[[gnu::always_inline]] inline void keepDesigns (const double (*coefficients)[kNumBands], const bool* active,
                                                const bool* designed, const Biquad* last, Biquad* planned) noexcept
{
    using v4 = Vectors<4>::Doubles;
    static_assert (sizeof (Biquad) == 5 * sizeof (double) && kNumBands % 4 == 0 && Lanes % 4 == 0);

    for (int k = 0; k < kNumBands; k += 4)
    {
        if (! designed[k / Lanes])
        {
            if (last != planned)
                std::copy (last + k, last + k + 4, planned + k);
            continue;
        }

        v4 b0, b1, b2, a1;
        std::memcpy (&b0, coefficients[0] + k, sizeof b0);
        std::memcpy (&b1, coefficients[1] + k, sizeof b1);
        std::memcpy (&b2, coefficients[2] + k, sizeof b2);
        std::memcpy (&a1, coefficients[3] + k, sizeof a1);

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
            const auto* f = last + k + j;
            auto* p = planned + k + j;
            auto row = firstFour[j];
            auto a2 = coefficients[4][k + j];
            if (! active[k + j])
            {
                std::memcpy (&row, f, sizeof row);
                a2 = f->a2;
            }
            std::memcpy (static_cast<void*> (p), &row, sizeof row); // b0, b1, b2 and a1
            p->a2 = a2;
        }
    }
}

// One byte per lane, for the active flags.
template <int Lanes>
struct FlagsOf
{
    typedef int8_t type __attribute__ ((vector_size (Lanes)));
};

// First `applied` and `active` (the dips of 0.02 dB and more) from the
// depths. Then every band's peaking cut (A = 10^(-depth / 40)) as
// cookbook::peaking computes it, eight or four bands per vector, kept as
// above; but a vector whose active dips all have a filter designed at their
// depth already (by `designedDepth`, which follows) keeps its filters.
// Returns false, designing nothing, when no vector is designed.
template <int Lanes>
[[gnu::always_inline]] inline bool designLanes (const double* depthDb, double* applied, bool* active,
                                                double* designedDepth, const cookbook::Angle* angles, double q,
                                                const Biquad* last, Biquad* planned) noexcept
{
    using vd = typename Vectors<Lanes>::Doubles;
    using vi = typename Vectors<Lanes>::Indices;
    using Flags = typename FlagsOf<Lanes>::type;
    static_assert (kNumBands % Lanes == 0 && Lanes % 4 == 0 && sizeof (cookbook::Angle) == 2 * sizeof (double)
                   && sizeof (bool) == 1);
    constexpr size_t vectors = kNumBands / Lanes;

    bool designed[vectors];
    bool any = false;
    for (size_t v = 0; v < vectors; ++v)
    {
        const auto k = v * Lanes;
        vd depth, before;
        std::memcpy (&depth, depthDb + k, sizeof depth);
        std::memcpy (applied + k, &depth, sizeof depth);
        std::memcpy (&before, designedDepth + k, sizeof before);

        const vi on = depth >= kMinDipDb - vd {};
        const auto flags = -__builtin_convertvector (on, Flags); // lanes of -1 become true
        std::memcpy (active + k, &flags, sizeof flags);

        designed[v] = anyLaneSet (on & (depth != before));
        any = any || designed[v];

        if (designed[v])
        {
            before = on ? depth : before;
            std::memcpy (designedDepth + k, &before, sizeof before);
        }
    }

    if (! any)
        return false;

    const auto twoQ = 2.0 * q;
    alignas (64) double coefficients[5][kNumBands]; // b0, b1, b2, a1, a2

    for (size_t v = 0; v < vectors; ++v)
    {
        if (! designed[v])
            continue;

        const auto k = v * Lanes;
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
        const auto alphaOverA = alpha / A;
        const auto perA0 = 1.0 / (1.0 + alphaOverA);
        const vd result[5] { (1.0 + alpha * A) * perA0, (-2.0 * c) * perA0, (1.0 - alpha * A) * perA0,
                             (-2.0 * c) * perA0, (1.0 - alphaOverA) * perA0 };

        for (int i = 0; i < 5; ++i)
            std::memcpy (coefficients[i] + k, &result[i], sizeof result[i]);
    }

    keepDesigns<Lanes> (coefficients, active, designed, last, planned);
    return true;
}

QL_VECTOR_CLONES
bool designFourLanes (const double* depthDb, double* applied, bool* active, double* designedDepth,
                      const cookbook::Angle* angles, double q, const Biquad* last, Biquad* planned) noexcept
{
    return designLanes<4> (depthDb, applied, active, designedDepth, angles, q, last, planned);
}

#if QL_WIDE_VECTORS
QL_WIDE_VECTOR_TARGET
bool designEightLanes (const double* depthDb, double* applied, bool* active, double* designedDepth,
                       const cookbook::Angle* angles, double q, const Biquad* last, Biquad* planned) noexcept
{
    return designLanes<8> (depthDb, applied, active, designedDepth, angles, q, last, planned);
}
#endif
} // namespace

void DipBank::design (const BandValues& depthDb, const std::array<cookbook::Angle, kNumBands>& angles,
                      double q, int piece, bool allowWideVectors) noexcept
{
    // A dip below 0.02 dB, or one designed at its depth and Q already,
    // keeps its filter from the last piece designed.
    const auto previous = lastPiece;
    lastPiece = piece;

    if (q != designedQ)
    {
        forgetDesigns();
        designedQ = q;
    }

    bool designed;
#if QL_WIDE_VECTORS
    if (allowWideVectors && hasWideVectors())
        designed = designEightLanes (depthDb.data(), applied.data(), plannedActive[piece], designedDepth, angles.data(),
                                     q, planned[previous].data(), planned[piece].data());
    else
#endif
        designed = designFourLanes (depthDb.data(), applied.data(), plannedActive[piece], designedDepth, angles.data(),
                                    q, planned[previous].data(), planned[piece].data());

    if (! designed && previous != piece)
        planned[piece] = planned[previous];
    juce::ignoreUnused (allowWideVectors);
}

void DipBank::repeat (int piece) noexcept
{
    if (piece != lastPiece)
    {
        planned[piece] = planned[lastPiece];
        std::copy (std::begin (plannedActive[lastPiece]), std::end (plannedActive[lastPiece]), plannedActive[piece]);
        lastPiece = piece;
    }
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
#endif
#if QL_FUSED_VECTORS
    if (kernel != Kernel::plain && hasFusedVectors())
        return runFusedFourLanes (job);
#endif
    juce::ignoreUnused (kernel);
    runPlainFourLanes (job);
}
} // namespace ql
