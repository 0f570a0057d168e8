/*
 * Decides, for one piece, how much each band gives way to the maskers. Per band it finds a wanted
 * cut from the masker level, the clash with the track's own level, the presence of the track and
 * the range weight. Each cut also pulls its neighbours down, and the result is smoothed into
 * bandCut with separate attack and release retention. A duck then follows from the smoothed cuts
 * weighted by masker power. decideCuts chains the scalar helpers, or, where the processor has wide
 * vectors, runs decideEightLanes, which does the same operations in groups of eight bands. bandCut
 * is the only state carried from call to call.
 */
#include "GiveWay.h"

#include "BandLevels.h"
#include "FastMath.h"
#include "Vectorise.h"
#include "VectorTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ql
{
BandValues rangeWeights (double lowHz, double highHz) noexcept
{
    BandValues weights {};
    for (int k = 0; k < kNumBands; ++k)
    {
        const auto f = bandCentreHz (k);
        // Each limit gives a ramp across half an octave. At f = lowHz the low ramp is 0.5. It
        // reaches 1 a quarter octave above (2 x 0.25 + 0.5) and 0 a quarter octave below.
        weights[(size_t) k] = clamp01 (2.0 * std::log2 (f / lowHz) + 0.5)
                              * clamp01 (2.0 * std::log2 (highHz / f) + 0.5);
    }
    return weights;
}

GiveWayTargets giveWayTargets (const BandValues& ownDb, const BandValues& maskerDb,
                               const BandValues& maskerPower, const BandValues& inRange,
                               double depthDb, double sensitivity) noexcept
{
    const auto threshold = maskerThresholdDb (sensitivity);
    GiveWayTargets t;

    for (size_t k = 0; k < (size_t) kNumBands; ++k)
    {
        // masker goes from 0 at the threshold to 1 at 10 dB above it. clash is 1 once own reaches
        // the masker and 0 at 15 dB below it. presence goes from 0 at -72 dB to 1 at -60 dB.
        const auto masker = clamp01 ((maskerDb[k] - threshold) / 10.0);
        const auto clash = clamp01 ((ownDb[k] - maskerDb[k] + 15.0) / 15.0);
        const auto presence = clamp01 ((ownDb[k] + 72.0) / 12.0);

        // Example: depth 6, sensitivity 0.5 gives a threshold of -44. A masker at -39 then gives
        // 0.5; with own at -30 and a range weight of 1, the cut is 3 dB.
        t.cutDb[k] = depthDb * masker * clash * presence * inRange[k];
        // The weight is linear power, so a masker 10 dB louder counts ten times as much in the
        // duck.
        t.weight[k] = maskerPower[k] * inRange[k];
        t.weightSum += t.weight[k];
    }

    return t;
}

BandValues spreadTargets (const BandValues& cutDb) noexcept
{
    BandValues spread {};
    const auto last = cutDb.size() - 1;

    for (size_t k = 0; k <= last; ++k)
    {
        const auto left = cutDb[k == 0 ? 0 : k - 1];
        const auto right = cutDb[k == last ? last : k + 1];
        // Example: a band wanting 0 between neighbours wanting 4 and 4 gets 3.6. At the ends, the
        // band itself stands in for the missing neighbour.
        spread[k] = std::max (cutDb[k], 0.45 * (left + right));
    }

    return spread;
}

CutRetention cutRetention (double speed, int pieceLength, double sampleRate) noexcept
{
    // Speed 0 gives 60 ms attack and 600 ms release; speed 1 gives 5 ms and 120 ms. With 32
    // samples at 48000 Hz and 60 ms, the attack retention is exp(-32/2880), about 0.989.
    const auto attackSeconds = 0.06 - 0.055 * speed;
    const auto releaseSeconds = 0.6 - 0.48 * speed;
    return { std::exp (-pieceLength / (sampleRate * attackSeconds)),
             std::exp (-pieceLength / (sampleRate * releaseSeconds)) };
}

void smoothCuts (BandValues& bandCut, const BandValues& wanted, CutRetention retention) noexcept
{
    for (size_t k = 0; k < bandCut.size(); ++k)
    {
        // The attack retention applies while a cut is growing toward a larger target, the release
        // retention while it shrinks.
        const auto a = bandCut[k] < wanted[k] ? retention.attack : retention.release;
        bandCut[k] += (wanted[k] - bandCut[k]) * (1.0 - a);
    }
}

double duckTargetDb (const BandValues& bandCut, const GiveWayTargets& targets, double depthDb) noexcept
{
    // No masker power inside the range means no duck, and also avoids dividing by zero.
    if (targets.weightSum <= 1e-12)
        return 0.0;

    double weighted = 0.0;
    for (size_t k = 0; k < bandCut.size(); ++k)
        weighted += bandCut[k] * targets.weight[k];

    // Example: a weighted mean cut of 3 dB asks for a 4.2 dB duck, capped at depthDb.
    return std::min (1.4 * (weighted / targets.weightSum), depthDb);
}
namespace
{
#if QL_WIDE_VECTORS
using Wide = Vectors<8>::Doubles;
using WideMask = Vectors<8>::Indices;
constexpr int kGroups = kNumBands / 8;
static_assert (kNumBands % 8 == 0);

// clamp01 lane by lane; a NaN stays a NaN, as in clamp01.
QL_WIDE_VECTOR_TARGET inline void clamp01InPlace (Wide& v) noexcept
{
    const Wide zero {};
    const Wide one = 1.0 - zero;
    v = v < zero ? zero : v;
    v = v > one ? one : v;
}

// clamp01 (x / width), width > 0. Where no lane lies on the ramp, the
// quotient clamps to what x itself clamps to, and the slow division is
// skipped. Lanes just below 0 count as on the ramp: their quotient could
// round to -0.
QL_WIDE_VECTOR_TARGET inline void rampInPlace (Wide& x, double width) noexcept
{
    // The three shuffles OR every lane into every other one, so lane 0 says whether any lane lies
    // on the ramp.
    auto onRamp = (x > -1.0e-290 - Wide {}) & (x < width - Wide {});
    onRamp |= __builtin_shufflevector (onRamp, onRamp, 4, 5, 6, 7, 0, 1, 2, 3);
    onRamp |= __builtin_shufflevector (onRamp, onRamp, 2, 3, 0, 1, 6, 7, 4, 5);
    onRamp |= __builtin_shufflevector (onRamp, onRamp, 1, 0, 3, 2, 5, 4, 7, 6);

    // When no lane lies on the ramp, each lane is either at or below -1e-290 or at or above width.
    // Clamping it then gives the same 0 or 1 as clamping x / width.
    if (onRamp[0] != 0)
        x = x / width;

    clamp01InPlace (x);
}

QL_WIDE_VECTOR_TARGET inline void load (Wide& v, const BandValues& from, int group) noexcept
{
    std::memcpy (&v, from.data() + 8 * group, sizeof v);
}

QL_WIDE_VECTOR_TARGET
Decision decideEightLanes (BandValues& bandCut, const BandValues& ownDb, const BandValues& maskerPower,
                           const BandValues& inRange, double depthDb, double sensitivity, CutRetention retention,
                           BandValues& maskerDb) noexcept
{
    const auto threshold = maskerThresholdDb (sensitivity);

    Wide cut[kGroups], weight[kGroups];
    for (int g = 0; g < kGroups; ++g)
    {
        Wide own, power, range;
        load (own, ownDb, g);
        load (power, maskerPower, g);
        load (range, inRange, g);

        // As powersToDb (maskerPower, 0.0).
        auto masker = power + 1e-12;
        fastmath::powerToDbInPlace (masker);
        // The + 0.0 mirrors the zero offset of the scalar powersToDb call, so both paths give the
        // same bits.
        masker = masker + 0.0;
        std::memcpy (maskerDb.data() + 8 * g, &masker, sizeof masker);

        auto maskerWeight = masker - threshold;
        auto clash = own - masker + 15.0;
        auto presence = own + 72.0;
        rampInPlace (maskerWeight, 10.0);
        rampInPlace (clash, 15.0);
        rampInPlace (presence, 12.0);

        cut[g] = depthDb * maskerWeight * clash * presence * range;
        weight[g] = power * range;
    }

    // Each target against 0.45 x its neighbours' sum, the ends their own neighbours.
    Wide wanted[kGroups];
    for (int g = 0; g < kGroups; ++g)
    {
        const auto& below = g == 0 ? cut[g] : cut[g - 1];
        const auto& above = g == kGroups - 1 ? cut[g] : cut[g + 1];
        // Group 0 repeats its own first lane as its left neighbour; the other groups take the
        // previous group's lane 7 followed by their own lanes 0 to 6. The right neighbours mirror
        // this at the top.
        const auto left = g == 0 ? __builtin_shufflevector (cut[g], cut[g], 0, 0, 1, 2, 3, 4, 5, 6)
                                 : __builtin_shufflevector (below, cut[g], 7, 8, 9, 10, 11, 12, 13, 14);
        const auto right = g == kGroups - 1 ? __builtin_shufflevector (cut[g], cut[g], 1, 2, 3, 4, 5, 6, 7, 7)
                                            : __builtin_shufflevector (cut[g], above, 1, 2, 3, 4, 5, 6, 7, 8);
        const auto spread = 0.45 * (left + right);
        wanted[g] = cut[g] < spread ? spread : cut[g];
    }

    const auto build = 1.0 - retention.attack;
    const auto release = 1.0 - retention.release;
    Wide smoothed[kGroups], weighted[kGroups];
    WideMask moved {};
    for (int g = 0; g < kGroups; ++g)
    {
        Wide current;
        load (current, bandCut, g);
        const auto step = current < wanted[g] ? build - Wide {} : release - Wide {};
        smoothed[g] = current + (wanted[g] - current) * step;
        // Comparing the bit patterns as integers matches the memcmp of the scalar path, so any
        // change in any bit counts as moved.
        moved |= (WideMask) smoothed[g] != (WideMask) current;
        std::memcpy (bandCut.data() + 8 * g, &smoothed[g], sizeof smoothed[g]);
        weighted[g] = smoothed[g] * weight[g];
    }
    const auto cutsMoved = anyLaneSet (moved);

    // Both sums band by band, as in giveWayTargets and duckTargetDb.
    double weightSum = 0.0, weightedSum = 0.0;
    // Summing lane by lane in band order keeps the same rounding as the scalar loops in
    // giveWayTargets and duckTargetDb.
    for (int g = 0; g < kGroups; ++g)
    {
        for (int lane = 0; lane < 8; ++lane)
        {
            weightSum += weight[g][lane];
            weightedSum += weighted[g][lane];
        }
    }

    if (weightSum <= 1e-12)
        return { 0.0, cutsMoved };

    return { std::min (1.4 * (weightedSum / weightSum), depthDb), cutsMoved };
}
#endif
} // namespace

Decision decideCuts (BandValues& bandCut, const BandValues& ownDb, const BandValues& maskerPower,
                     const BandValues& inRange, double depthDb, double sensitivity, CutRetention retention,
                     BandValues& maskerDb, bool allowWideVectors) noexcept
{
#if QL_WIDE_VECTORS
    // Checked at run time; without wide vectors, or when they are not allowed, the scalar steps
    // below run instead.
    if (allowWideVectors && hasWideVectors())
        return decideEightLanes (bandCut, ownDb, maskerPower, inRange, depthDb, sensitivity, retention, maskerDb);
#endif
    juce::ignoreUnused (allowWideVectors);
    maskerDb = powersToDb (maskerPower, 0.0, false);
    const auto targets = giveWayTargets (ownDb, maskerDb, maskerPower, inRange, depthDb, sensitivity);
    // This copy is kept so a bit-for-bit comparison after smoothing can report cutsMoved.
    const auto before = bandCut;
    smoothCuts (bandCut, spreadTargets (targets.cutDb), retention);
    return { duckTargetDb (bandCut, targets, depthDb), std::memcmp (&before, &bandCut, sizeof before) != 0 };
}
} // namespace ql
