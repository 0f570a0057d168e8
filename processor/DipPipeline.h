#pragma once

#include "BandGrid.h"
#include "Biquad.h"
#include "VectorTypes.h"
#include "Vectorise.h"

#include <algorithm>
#include <utility>

namespace ql
{
// What the dip pipeline works on: the dips that take part (in band order),
// their planned designs per piece, and their states.
struct DipPipelineJob
{
    const int* order;                     // bands of the dips that take part, in cascade order
    int count;                            // how many take part, 1..24
    const std::array<Biquad, kNumBands>* planned;
    const bool (*plannedActive)[kNumBands];
    double (*state)[kNumBands][2];        // [channel][band][z1, z2]
    float* left;
    float* right;
    int length;
};

namespace dippipeline
{
// Calls f with std::integral_constant<int, i> for the run-time index i < N,
// so that f indexes register-held arrays with constants only.
template <typename F, int... Is>
[[gnu::always_inline]] inline void withConstant (int i, F&& f, std::integer_sequence<int, Is...>) noexcept
{
    ((i == Is ? (f (std::integral_constant<int, Is> {}), 0) : 0), ...);
}

// Up to Vecs x Lanes / 2 dips as a pipeline over Lanes-wide vectors of
// doubles: each vector holds Lanes / 2 dips, both channels side by side, and
// at step t the dip at position p works on sample t - p. Every dip sees the
// float samples the dip before it wrote, so the result equals running the
// dips one after the other. Identity dips fill the positions ahead of the
// real ones, so the last dip always ends in the top lanes of the top vector.
// While the pipeline fills and drains, dips outside their samples work on
// padding; their states are taken at their first sample and kept at their last.
// Fused kernels compute each section as
//   y = b0 x + z1,  z1 = (b1 x + z2) - a1 y,  z2 = b2 x - a2 y
// with every multiply-add rounded once.
template <int Lanes, int Vecs, bool Fused>
[[gnu::always_inline]] inline void runGroup (const DipPipelineJob& job) noexcept
{
    using vd = typename Vectors<Lanes>::Doubles;
    using vf = typename Vectors<Lanes>::Floats;
    using vi = typename Vectors<Lanes>::Indices;

    constexpr int dipsPerVector = Lanes / 2;
    constexpr int positions = Vecs * dipsPerVector;
    const auto vectorIndices = std::make_integer_sequence<int, Vecs> {};

    const int pad = positions - job.count;
    const int length = job.length;

    // The states and outputs stay in registers; coefficients may be read
    // as memory operands.
    struct Coefficients
    {
        vd b0, b1, b2, a1, a2;
    };
    Coefficients c[(size_t) Vecs];
    vd z1[(size_t) Vecs], z2[(size_t) Vecs], y[(size_t) Vecs];

    for (size_t v = 0; v < (size_t) Vecs; ++v)
    {
        c[v] = { vd {} + 1.0, vd {}, vd {}, vd {}, vd {} };
        z1[v] = z2[v] = y[v] = vd {};
    }

    // Lane masks of each dip position in a vector: both channels, left only,
    // right only. Whole-vector blends instead of lane writes, which would
    // stall the next full read.
    vi laneMask[(size_t) dipsPerVector][3];
    for (size_t d = 0; d < (size_t) dipsPerVector; ++d)
    {
        for (int lane = 0; lane < Lanes; ++lane)
        {
            laneMask[d][0][lane] = lane / 2 == (int) d ? -1 : 0;
            laneMask[d][1][lane] = lane == (int) d * 2 ? -1 : 0;
            laneMask[d][2][lane] = lane == (int) d * 2 + 1 ? -1 : 0;
        }
    }

    const auto set = [] (vd& target, const vi& mask, double value) QL_INLINE_LAMBDA
    {
        target = (vd) ((mask & (vi) (vd {} + value)) | (~mask & (vi) target));
    };

    // The dip at position p reaches the first sample of piece i at step
    // 32 i + p: it takes that piece's design then, or passes the piece
    // through with cleared states. Before its first sample a dip has worked
    // on nothing that counts, so at piece 0 it also takes its states from
    // where the last run left them.
    const auto startPiece = [&] (int p, int piece) QL_INLINE_LAMBDA
    {
        const auto k = (size_t) job.order[p - pad];
        const auto active = job.plannedActive[piece][k];
        const auto f = active ? job.planned[piece][k] : Biquad {};
        const auto& masks = laneMask[(size_t) (p % dipsPerVector)];
        auto& cv = c[(size_t) (p / dipsPerVector)];

        set (cv.b0, masks[0], f.b0);
        set (cv.b1, masks[0], f.b1);
        set (cv.b2, masks[0], f.b2);
        set (cv.a1, masks[0], Fused ? -f.a1 : f.a1);
        set (cv.a2, masks[0], Fused ? -f.a2 : f.a2);

        if (active && piece > 0)
            return;

        withConstant (p / dipsPerVector, [&] (auto v) QL_INLINE_LAMBDA
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                set (z1[v], masks[(size_t) (1 + ch)], active ? job.state[ch][k][0] : 0.0);
                set (z2[v], masks[(size_t) (1 + ch)], active ? job.state[ch][k][1] : 0.0);
            }
        }, vectorIndices);
    };

    // Past its last sample a dip only works on padding: keep its states now.
    const auto finish = [&] (int p) QL_INLINE_LAMBDA
    {
        if (p < pad)
            return;

        const auto k = (size_t) job.order[p - pad];
        const auto lane = (p % dipsPerVector) * 2;
        withConstant (p / dipsPerVector, [&] (auto v) QL_INLINE_LAMBDA
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                job.state[ch][k][0] = z1[v][lane + ch];
                job.state[ch][k][1] = z2[v][lane + ch];
            }
        }, vectorIndices);
    };

    const auto step = [&] (const vd& in) QL_INLINE_LAMBDA
    {
        // Highest vector first, so each reads what the one below wrote a step ago.
        for (size_t v = (size_t) Vecs; v-- > 0;)
        {
            // x: the last dip of the vector below, then this vector's dips but its last.
            const auto& below = v == 0 ? in : y[v - 1];
            vd x;
            if constexpr (Lanes == 4)
                x = __builtin_shufflevector (below, y[v], 2, 3, 4, 5);
            else
                x = __builtin_shufflevector (below, y[v], 6, 7, 8, 9, 10, 11, 12, 13);

            vd out;
            if constexpr (Fused)
            {
#if QL_FUSED_VECTORS
                vd b1x, b2x = c[v].b2 * x;
                fusedMulAdd (out, c[v].b0, x, z1[v]);
                fusedMulAdd (b1x, c[v].b1, x, z2[v]);
                fusedMulAdd (z1[v], c[v].a1, out, b1x);
                fusedMulAdd (z2[v], c[v].a2, out, b2x);
#endif
            }
            else
            {
                out = c[v].b0 * x + z1[v];
                z1[v] = c[v].b1 * x - c[v].a1 * out + z2[v];
                z2[v] = c[v].b2 * x - c[v].a2 * out;
            }
            const auto rounded = __builtin_convertvector (out, vf);
#if defined(__GNUC__) && ! defined(__clang__)
            if constexpr (Lanes == 8)
                asm ("vcvtps2pd %t1, %g0" : "=v"(y[v]) : "v"(rounded)); // GCC would split it in two
            else
#endif
                y[v] = __builtin_convertvector (rounded, vd);
        }
    };

    const auto emit = [&] (int n) QL_INLINE_LAMBDA
    {
        job.left[n] = (float) y[Vecs - 1][Lanes - 2];
        job.right[n] = (float) y[Vecs - 1][Lanes - 1];
    };

    const auto advance = [&] (int t) QL_INLINE_LAMBDA
    {
        vd in {};
        in[Lanes - 2] = job.left[t];
        in[Lanes - 1] = job.right[t];
        step (in);

        if (t >= positions - 1)
            emit (t - (positions - 1));
    };

    // Piece by piece, with the steps at which positions start the piece apart
    // from the others, so the loops test nothing per step.
    for (int pieceStart = 0, piece = 0; pieceStart < length; pieceStart += kPieceLength, ++piece)
    {
        const auto pieceEnd = std::min (pieceStart + kPieceLength, length);
        const auto startsFrom = std::min (pieceStart + pad, pieceEnd);
        const auto startsTo = std::min (pieceStart + positions, pieceEnd);

        int t = pieceStart;
        for (; t < startsFrom; ++t)
            advance (t);
        for (; t < startsTo; ++t)
        {
            startPiece (t - pieceStart, piece);
            advance (t);
        }
        for (; t < pieceEnd; ++t)
            advance (t);
    }

    // Drain: later positions may still have a piece to start.
    for (int t = length; t < length + positions - 1; ++t)
    {
        finish (t - length);

        const auto p = t % kPieceLength;
        if (p >= pad && p < positions && t - p < length)
            startPiece (p, t / kPieceLength);

        step (vd {});

        if (t >= positions - 1)
            emit (t - (positions - 1));
    }

    finish (positions - 1);
}
} // namespace dippipeline

// Runs the job's dips in groups of at most MaxVecs vectors (as many as fit
// the registers), each group over all samples before the next.
template <int Lanes, int MaxVecs, bool Fused>
[[gnu::always_inline]] inline void runDipPipeline (const DipPipelineJob& job) noexcept
{
    constexpr int dipsPerGroup = MaxVecs * Lanes / 2;

    for (int first = 0; first < job.count; first += dipsPerGroup)
    {
        auto group = job;
        group.order = job.order + first;
        group.count = std::min (dipsPerGroup, job.count - first);

        const auto vecs = (group.count + Lanes / 2 - 1) / (Lanes / 2);
        dippipeline::withConstant (vecs - 1, [&] (auto v) QL_INLINE_LAMBDA { dippipeline::runGroup<Lanes, decltype (v)::value + 1, Fused> (group); },
                                   std::make_integer_sequence<int, MaxVecs> {});
    }
}
} // namespace ql
