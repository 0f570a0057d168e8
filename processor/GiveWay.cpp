/*
 * Works out, band by band, how far a copy cuts to make room for its maskers. It weights the bands
 * inside the frequency limits and sets target cuts from its own and the maskers' levels. Those
 * cuts spread to neighbouring bands and are smoothed with separate attack and release. A broadband
 * duck is then derived from the smoothed cuts.
 */
#include "GiveWay.h"

#include <algorithm>
#include <cmath>

namespace ql
{
BandValues rangeWeights (double lowHz, double highHz) noexcept
{
    BandValues weights {};
    for (int k = 0; k < kNumBands; ++k)
    {
        const auto f = bandCentreHz (k);
        // Each term is 0.5 at its limit, 1 a quarter octave inside it and 0 a quarter octave
        // outside, so a band's weight changes over half an octave around each limit.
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
        const auto masker = clamp01 ((maskerDb[k] - threshold) / 10.0);
        // Clash is full once this copy's level reaches the masker's and reaches zero 15 dB below
        // it; presence rises from -72 to -60 dB.
        const auto clash = clamp01 ((ownDb[k] - maskerDb[k] + 15.0) / 15.0);
        const auto presence = clamp01 ((ownDb[k] + 72.0) / 12.0);

        t.cutDb[k] = depthDb * masker * clash * presence * inRange[k];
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
        // A band takes at least 45% of its neighbours' sum: neighbours at 4 dB lift an uncut band
        // to 3.6 dB, and each end band counts itself as its missing neighbour.
        spread[k] = std::max (cutDb[k], 0.45 * (left + right));
    }

    return spread;
}

CutRetention cutRetention (double speed, int pieceLength, double sampleRate) noexcept
{
    const auto attackSeconds = 0.06 - 0.055 * speed;
    const auto releaseSeconds = 0.6 - 0.48 * speed;
    return { std::exp (-pieceLength / (sampleRate * attackSeconds)),
             std::exp (-pieceLength / (sampleRate * releaseSeconds)) };
}

void smoothCuts (BandValues& bandCut, const BandValues& wanted, CutRetention retention) noexcept
{
    for (size_t k = 0; k < bandCut.size(); ++k)
    {
        const auto a = bandCut[k] < wanted[k] ? retention.attack : retention.release;
        bandCut[k] += (wanted[k] - bandCut[k]) * (1.0 - a);
    }
}

double duckTargetDb (const BandValues& bandCut, const GiveWayTargets& targets, double depthDb) noexcept
{
    if (targets.weightSum <= 1e-12)
        return 0.0;

    double weighted = 0.0;
    for (size_t k = 0; k < bandCut.size(); ++k)
        weighted += bandCut[k] * targets.weight[k];

    // 1.4 times the masker-weighted mean cut, capped at depthDb.
    return std::min (1.4 * (weighted / targets.weightSum), depthDb);
}
} // namespace ql
