#pragma once

#include "BandGrid.h"
#include "Biquad.h"
#include "VectorTypes.h"

#include <type_traits>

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

// The dips as a pipeline over `Lanes`-wide vectors of doubles: each vector
// holds Lanes / 2 dips, both channels side by side, and at step t dip j works
// on sample t - j. Every dip sees the float samples the dip before it wrote,
// so the result equals running the dips one after the other. While the
// pipeline fills and drains, dips outside their samples work on padding; their
// states are taken at their first sample and kept at their last. Inlined into
// callers compiled for the instruction set that fits the width.
template <int Lanes>
[[gnu::always_inline]] inline void runDipPipeline (const DipPipelineJob& job) noexcept
{
    using vd = typename Vectors<Lanes>::Doubles;
    using vf = typename Vectors<Lanes>::Floats;
    using vi = typename Vectors<Lanes>::Indices;

    constexpr int dipsPerVector = Lanes / 2;
    constexpr size_t maxVectors = (size_t) ((kNumBands + dipsPerVector - 1) / dipsPerVector);

    const auto count = job.count;
    const auto length = job.length;
    const int vectors = (count + dipsPerVector - 1) / dipsPerVector;

    // Unused lanes at the end hold identity dips whose output nobody reads.
    vd b0[maxVectors], b1[maxVectors], b2[maxVectors], a1[maxVectors], a2[maxVectors];
    vd z1[maxVectors], z2[maxVectors], y[maxVectors];

    for (size_t v = 0; v < maxVectors; ++v)
    {
        b0[v] = vd {} + 1.0;
        b1[v] = b2[v] = a1[v] = a2[v] = z1[v] = z2[v] = y[v] = vd {};
    }

    // Lane masks of each dip position in a vector: both channels, left only,
    // right only. Built once, so the loop changes lanes with whole-vector
    // blends instead of lane writes, which would stall the next full read.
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

    const auto set = [] (vd& target, const vi& mask, double value)
    {
        target = (vd) ((mask & (vi) (vd {} + value)) | (~mask & (vi) target));
    };

    // Dip j reaches the first sample of piece i at step 32 i + j: it takes that
    // piece's design then, or passes the piece through with cleared states.
    // Before its first sample a dip has worked on nothing that counts, so at
    // piece 0 it also takes its states from where the last run left them.
    const auto startPieceIn = [&] (size_t v, int j, int piece)
    {
        const auto k = (size_t) job.order[j];
        const auto active = job.plannedActive[piece][k];
        const auto& f = active ? job.planned[piece][k] : Biquad {};
        const auto& masks = laneMask[(size_t) (j % dipsPerVector)];

        set (b0[v], masks[0], f.b0);
        set (b1[v], masks[0], f.b1);
        set (b2[v], masks[0], f.b2);
        set (a1[v], masks[0], f.a1);
        set (a2[v], masks[0], f.a2);

        if (! active)
        {
            set (z1[v], masks[0], 0.0);
            set (z2[v], masks[0], 0.0);
        }
        else if (piece == 0)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                set (z1[v], masks[1 + ch], job.state[ch][k][0]);
                set (z2[v], masks[1 + ch], job.state[ch][k][1]);
            }
        }
    };

    const auto startPiece = [&] (int j, int piece)
    {
        // A loop over every vector with a test, rather than an index, lets the
        // compiler keep the vectors in registers.
        for (size_t v = 0; v < maxVectors; ++v)
            if ((int) v == j / dipsPerVector)
                startPieceIn (v, j, piece);
    };

    // Past its last sample a dip only works on padding: keep its states now.
    const auto finish = [&] (int j)
    {
        for (size_t v = 0; v < maxVectors; ++v)
        {
            if ((int) v != j / dipsPerVector)
                continue;

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto lane = (j % dipsPerVector) * 2 + ch;
                job.state[ch][job.order[j]][0] = z1[v][lane];
                job.state[ch][job.order[j]][1] = z2[v][lane];
            }
        }
    };

    const int last = count - 1;
    const int lastVector = last / dipsPerVector;

    const int lastLane = (last % dipsPerVector) * 2;

    for (int t = 0; t < length + last; ++t)
    {
        const auto j = t % kPieceLength;
        if (j < count && t - j < length)
            startPiece (j, (t - j) / kPieceLength);

        if (t >= length)
            finish (t - length);

        vd in {};
        if (t < length)
        {
            in[Lanes - 2] = job.left[t];
            in[Lanes - 1] = job.right[t];
        }

        // Highest vector first, so each reads what the one below wrote a step ago.
        for (int v = (int) maxVectors - 1; v >= 0; --v)
        {
            if (v >= vectors)
                continue;

            // x: the last dip of the vector below, then this vector's dips but its last.
            const auto& below = v == 0 ? in : y[v - 1];
            vd x;
            if constexpr (Lanes == 4)
                x = __builtin_shufflevector (below, y[v], 2, 3, 4, 5);
            else
                x = __builtin_shufflevector (below, y[v], 6, 7, 8, 9, 10, 11, 12, 13);
            const auto out = b0[v] * x + z1[v];
            z1[v] = b1[v] * x - a1[v] * out + z2[v];
            z2[v] = b2[v] * x - a2[v] * out;

            const auto rounded = __builtin_convertvector (out, vf);
            vd widened;
            for (int lane = 0; lane < Lanes; ++lane)
                widened[lane] = rounded[lane];
            y[v] = widened;
        }

        const auto n = t - last;
        if (n >= 0)
        {
            for (size_t v = 0; v < maxVectors; ++v)
            {
                for (int lane = 0; lane < Lanes; lane += 2)
                {
                    if ((int) v == lastVector && lane == lastLane)
                    {
                        job.left[n] = (float) y[v][lane];
                        job.right[n] = (float) y[v][lane + 1];
                    }
                }
            }
        }
    }

    finish (last);
}
} // namespace ql
