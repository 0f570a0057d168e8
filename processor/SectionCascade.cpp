#include "SectionCascade.h"

#include "SectionPipeline.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace ql
{
namespace
{
// Up to Vecs x Lanes / 2 sections as one pipeline, identity sections ahead
// of them so that the last one ends in the top lanes. At step t position p
// works on sample t - p: before its first sample and after its last it works
// on padding, so it takes its states at its first sample (step p) and gives
// them back after its last (step p + length - 1).
template <int Lanes, int Vecs, bool Fused>
[[gnu::always_inline]] inline void runGroup (const CascadeJob& job) noexcept
{
    pipeline::SectionPipeline<Lanes, Vecs, Fused> sections;
    constexpr int positions = decltype (sections)::positions;

    const int pad = positions - job.count;
    const int length = job.length;

    for (int p = pad; p < positions; ++p)
        sections.setSection (p, job.sections[p - pad]);

    const auto start = [&] (int p) QL_INLINE_LAMBDA
    {
        if (p >= pad)
        {
            const auto s = p - pad;
            sections.setState (p, 0, job.leftState[s][0], job.leftState[s][1]);
            sections.setState (p, 1, job.rightState[s][0], job.rightState[s][1]);
        }
    };

    const auto finish = [&] (int p) QL_INLINE_LAMBDA
    {
        if (p >= pad)
        {
            const auto s = p - pad;
            sections.getState (p, 0, job.leftState[s][0], job.leftState[s][1]);
            sections.getState (p, 1, job.rightState[s][0], job.rightState[s][1]);
        }
    };

    const auto emit = [&] (int t) QL_INLINE_LAMBDA
    {
        if (t >= positions - 1)
        {
            job.left[t - (positions - 1)] = sections.outLeft();
            job.right[t - (positions - 1)] = sections.outRight();
        }
    };

    // Filling: position t starts at step t.
    const auto filled = std::min (positions, length);
    int t = 0;
    for (; t < filled; ++t)
    {
        start (t);
        sections.step (job.left[t], job.right[t]);
        emit (t);
    }

    for (; t < length; ++t)
    {
        sections.step (job.left[t], job.right[t]);
        job.left[t - (positions - 1)] = sections.outLeft();
        job.right[t - (positions - 1)] = sections.outRight();
    }

    // Draining: position t - length has had its last sample. In a block
    // shorter than the pipeline some positions have yet to start.
    for (; t < length + positions - 1; ++t)
    {
        finish (t - length);
        if (t < positions)
            start (t);
        sections.step (0.0f, 0.0f);
        emit (t);
    }

    finish (positions - 1);
}

// Groups of at most MaxVecs vectors, each over the whole block before the next.
template <int Lanes, int MaxVecs, bool Fused>
[[gnu::always_inline]] inline void runGroups (const CascadeJob& job) noexcept
{
    constexpr int perGroup = MaxVecs * Lanes / 2;

    for (int first = 0; first < job.count; first += perGroup)
    {
        auto group = job;
        group.sections += first;
        group.leftState += first;
        group.rightState += first;
        group.count = std::min (perGroup, job.count - first);

        const auto vecs = (group.count + Lanes / 2 - 1) / (Lanes / 2);
        pipeline::withConstant (vecs - 1, [&] (auto v) QL_INLINE_LAMBDA { runGroup<Lanes, decltype (v)::value + 1, Fused> (group); },
                                std::make_integer_sequence<int, MaxVecs> {});
    }
}

QL_VECTOR_CLONES
void runPlainFourLanes (const CascadeJob& job) noexcept { runGroups<4, 6, false> (job); }

#if QL_FUSED_VECTORS
QL_FUSED_VECTOR_TARGET
void runFusedFourLanes (const CascadeJob& job) noexcept { runGroups<4, 6, true> (job); }
#endif

#if QL_WIDE_VECTORS
QL_WIDE_VECTOR_TARGET
void runEightLanes (const CascadeJob& job) noexcept { runGroups<8, 6, QL_FUSED_VECTORS> (job); }
#endif
} // namespace

void runCascade (const CascadeJob& job, Kernel kernel) noexcept
{
    if (job.count <= 0 || job.length <= 0)
        return;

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
