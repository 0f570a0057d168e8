#pragma once

#include "SectionPipeline.h"
#include "processor/BandGrid.h"
#include "processor/Biquad.h"

#include <algorithm>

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
// Up to Vecs x Lanes / 2 dips as a section pipeline (SectionPipeline.h).
// Identity dips fill the positions ahead of the real ones, so the last dip
// always ends in the top lanes of the top vector. While the pipeline fills
// and drains, dips outside their samples work on padding; their states are
// taken at their first sample and kept at their last.
template <typename Pipeline>
[[gnu::always_inline]] inline void runGroup (const Pipeline& sections, const DipPipelineJob& job) noexcept
{
    constexpr int positions = Pipeline::positions;

    const int pad = positions - job.count;
    const int length = job.length;

    // The dip at position p reaches the first sample of piece i at step
    // 32 i + p: it takes that piece's design then, or passes the piece
    // through with cleared states. Before its first sample a dip has worked
    // on nothing that counts, so at piece 0 it also takes its states from
    // where the last run left them.
    const auto startPiece = [&] (int p, int piece) QL_INLINE_LAMBDA
    {
        const auto k = (size_t) job.order[p - pad];
        const auto active = job.plannedActive[piece][k];
        sections.setSection (p, active ? job.planned[piece][k] : Biquad {});

        if (active && piece > 0)
            return;

        for (int ch = 0; ch < 2; ++ch)
            sections.setState (p, ch, active ? job.state[ch][k][0] : 0.0, active ? job.state[ch][k][1] : 0.0);
    };

    // Past its last sample a dip only works on padding: keep its states now.
    const auto finish = [&] (int p) QL_INLINE_LAMBDA
    {
        if (p < pad)
            return;

        const auto k = (size_t) job.order[p - pad];
        for (int ch = 0; ch < 2; ++ch)
            sections.getState (p, ch, job.state[ch][k][0], job.state[ch][k][1]);
    };

    const auto emit = [&] (int n) QL_INLINE_LAMBDA
    {
        job.left[n] = sections.outLeft();
        job.right[n] = sections.outRight();
    };

    const auto advance = [&] (int t) QL_INLINE_LAMBDA
    {
        sections.step (job.left[t], job.right[t]);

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

        sections.step (0.0f, 0.0f);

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
        pipeline::withConstant (vecs - 1, [&] (auto v) QL_INLINE_LAMBDA
        {
            pipeline::withPipeline<Lanes, decltype (v)::value + 1, Fused, 1> (
                [&] (const auto& sections) QL_INLINE_LAMBDA { dippipeline::runGroup (sections, group); });
        }, std::make_integer_sequence<int, MaxVecs> {});
    }
}
} // namespace ql
