#include "SectionCascade.h"

#include "SectionPipeline.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace ql
{
namespace
{
// Up to Vecs x Lanes / 2 sections as one pipeline with a lag of 2, identity
// sections ahead of them so that the last one ends in the top lanes. At step
// t position p works on sample t - 2p: before its first sample and after its
// last it works on padding, so it takes its states at its first sample (step
// 2p) and gives them back after its last (step 2p + length - 1).
constexpr int kLag = 2;

template <typename Pipeline>
[[gnu::always_inline]] inline void runGroup (const Pipeline& sections, const CascadeJob& job) noexcept
{
    constexpr int lag = kLag;
    constexpr int positions = Pipeline::positions;
    constexpr int latency = lag * (positions - 1);

    const int pad = positions - job.count;
    const int length = job.length;
    const int steps = length + latency;

    for (int p = pad; p < positions; ++p)
        sections.setSection (p, job.sections[p - pad]);

    // The steps at which a position starts or finishes, or no sample enters
    // or leaves: the pipeline filling and draining.
    const auto edgeStep = [&] (int t) QL_INLINE_LAMBDA
    {
        const auto done = t - length; // lag x the position whose last sample was at the step before
        if (done >= 0 && done % lag == 0 && done / lag >= pad)
        {
            const auto s = done / lag - pad;
            sections.getState (done / lag, 0, job.leftState[s][0], job.leftState[s][1]);
            sections.getState (done / lag, 1, job.rightState[s][0], job.rightState[s][1]);
        }

        if (t % lag == 0 && t / lag >= pad && t / lag < positions)
        {
            const auto s = t / lag - pad;
            sections.setState (t / lag, 0, job.leftState[s][0], job.leftState[s][1]);
            sections.setState (t / lag, 1, job.rightState[s][0], job.rightState[s][1]);
        }

        if (t < length)
            sections.step (job.left[t], job.right[t]);
        else
            sections.step (0.0f, 0.0f);

        if (t >= latency)
        {
            job.left[t - latency] = sections.outLeft();
            job.right[t - latency] = sections.outRight();
        }
    };

    const auto filled = std::min (latency + 1, steps);
    int t = 0;
    for (; t < filled; ++t)
        edgeStep (t);

    for (; t < length; ++t)
    {
        sections.step (job.left[t], job.right[t]);
        job.left[t - latency] = sections.outLeft();
        job.right[t - latency] = sections.outRight();
    }

    for (; t < steps; ++t)
        edgeStep (t);

    // The top position's last sample was at the last step.
    const auto s = positions - 1 - pad;
    sections.getState (positions - 1, 0, job.leftState[s][0], job.leftState[s][1]);
    sections.getState (positions - 1, 1, job.rightState[s][0], job.rightState[s][1]);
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
        pipeline::withConstant (vecs - 1, [&] (auto v) QL_INLINE_LAMBDA
        {
            pipeline::withPipeline<Lanes, decltype (v)::value + 1, Fused, kLag> (
                [&] (const auto& sections) QL_INLINE_LAMBDA { runGroup (sections, group); });
        }, std::make_integer_sequence<int, MaxVecs> {});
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
