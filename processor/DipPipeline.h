#pragma once

#include "BandGrid.h"
#include "Biquad.h"
#include "VectorTypes.h"

#include <cstdint>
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

// x of a vector: the last dip of the vector below, then its own dips but the last.
template <int Lanes>
typename Vectors<Lanes>::Indices dipShift() noexcept;

template <>
[[gnu::always_inline]] inline Vectors<4>::Indices dipShift<4>() noexcept { return Vectors<4>::Indices { 2, 3, 4, 5 }; }

template <>
[[gnu::always_inline]] inline Vectors<8>::Indices dipShift<8>() noexcept { return Vectors<8>::Indices { 6, 7, 8, 9, 10, 11, 12, 13 }; }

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
    constexpr int pieceLength = 32;

    const auto count = job.count;
    const auto length = job.length;
    const int vectors = (count + dipsPerVector - 1) / dipsPerVector;

    // Unused lanes at the end hold identity dips whose output nobody reads.
    vd b0[maxVectors], b1[maxVectors], b2[maxVectors], a1[maxVectors], a2[maxVectors];
    vd z1[maxVectors], z2[maxVectors], y[maxVectors];

    for (int v = 0; v < vectors; ++v)
    {
        b0[v] = Vectors<Lanes>::splat (1.0);
        b1[v] = b2[v] = a1[v] = a2[v] = z1[v] = z2[v] = y[v] = vd {};
    }

    // Lane masks of each dip position in a vector, per channel; built once so
    // the loop changes lanes with whole-vector blends instead of lane writes.
    vi laneMask[(size_t) dipsPerVector][2];
    for (size_t d = 0; d < (size_t) dipsPerVector; ++d)
        for (size_t ch = 0; ch < 2; ++ch)
            for (int lane = 0; lane < Lanes; ++lane)
                laneMask[d][ch][lane] = lane == (int) (d * 2 + ch) ? -1 : 0;

    const auto setLane = [&] (vd& target, int j, int ch, double value)
    {
        const auto& mask = laneMask[(size_t) (j % dipsPerVector)][(size_t) ch];
        target = (vd) ((mask & (vi) Vectors<Lanes>::splat (value)) | (~mask & (vi) target));
    };

    // Dip j reaches the first sample of piece i at step 32 i + j: it takes that
    // piece's design then, or passes the piece through with cleared states.
    // Before its first sample a dip has worked on nothing that counts, so at
    // piece 0 it also takes its states from where the last run left them.
    const auto startPiece = [&] (int j, int piece)
    {
        const auto v = j / dipsPerVector;
        const auto k = (size_t) job.order[j];
        const auto active = job.plannedActive[piece][k];
        const auto& f = active ? job.planned[piece][k] : Biquad {};

        for (int ch = 0; ch < 2; ++ch)
        {
            setLane (b0[v], j, ch, f.b0);
            setLane (b1[v], j, ch, f.b1);
            setLane (b2[v], j, ch, f.b2);
            setLane (a1[v], j, ch, f.a1);
            setLane (a2[v], j, ch, f.a2);

            if (! active || piece == 0)
            {
                setLane (z1[v], j, ch, active ? job.state[ch][k][0] : 0.0);
                setLane (z2[v], j, ch, active ? job.state[ch][k][1] : 0.0);
            }
        }
    };

    // Past its last sample a dip only works on padding: keep its states now.
    const auto finish = [&] (int j)
    {
        const auto v = j / dipsPerVector;
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto lane = (j % dipsPerVector) * 2 + ch;
            job.state[ch][job.order[j]][0] = z1[v][lane];
            job.state[ch][job.order[j]][1] = z2[v][lane];
        }
    };

    const int last = count - 1;
    const int lastVector = last / dipsPerVector;
    const int lastLane = (last % dipsPerVector) * 2;

    for (int t = 0; t < length + last; ++t)
    {
        const auto j = t % pieceLength;
        if (j < count && t - j < length)
            startPiece (j, (t - j) / pieceLength);

        if (t >= length)
            finish (t - length);

        vd in {};
        if (t < length)
        {
            in[Lanes - 2] = job.left[t];
            in[Lanes - 1] = job.right[t];
        }

        // Highest vector first, so each reads what the one below wrote a step ago.
        for (int v = vectors - 1; v >= 0; --v)
        {
            const auto x = __builtin_shuffle (v == 0 ? in : y[v - 1], y[v], dipShift<Lanes>());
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
            job.left[n] = (float) y[lastVector][lastLane];
            job.right[n] = (float) y[lastVector][lastLane + 1];
        }
    }

    finish (last);
}
} // namespace ql
