#pragma once

#include "processor/BandGrid.h"

namespace ql
{
// The give-way decision of one 32-sample piece, as pure functions of the
// band levels so each rule can be checked on its own.

inline double clamp01 (double v) noexcept { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Masker level at which giving way starts: -26 dB at sensitivity 0, -62 dB at 1.
inline double maskerThresholdDb (double sensitivity) noexcept { return 36.0 * (1.0 - sensitivity) - 62.0; }

// How far each band lies inside the Low..High range: half-octave ramps
// centred on each limit.
BandValues rangeWeights (double lowHz, double highHz) noexcept;

struct GiveWayTargets
{
    BandValues cutDb {};       // cut wanted per band before spreading
    BandValues weight {};      // maskers' linear power inside the range
    double weightSum = 0.0;
};

GiveWayTargets giveWayTargets (const BandValues& ownDb, const BandValues& maskerDb,
                               const BandValues& maskerPower, const BandValues& inRange,
                               double depthDb, double sensitivity) noexcept;

// A band's cut also pulls its neighbours down to 0.45 x their summed targets.
BandValues spreadTargets (const BandValues& cutDb) noexcept;

// Per-piece retention of the cut smoother while building and while releasing.
struct CutRetention
{
    double attack, release;
};

CutRetention cutRetention (double speed, int pieceLength, double sampleRate) noexcept;

void smoothCuts (BandValues& bandCut, const BandValues& wanted, CutRetention retention) noexcept;

// Whole-track duck wanted: 1.4 x the maskers' power-weighted mean cut, at most
// the depth; 0 as soon as nothing masks.
double duckTargetDb (const BandValues& bandCut, const GiveWayTargets& targets, double depthDb) noexcept;

struct Decision
{
    double duckDb;  // the duck target
    bool cutsMoved; // whether any band's smoothed cut changed, by a bit or more
};

// The whole decision of one piece: the masker levels (into `maskerDb`, as
// powersToDb (maskerPower, 0)), targets, spread and smoothing of `bandCut`.
// The same as the steps above one after the other, in one pass over wide
// vectors when the processor has them and `allowWideVectors` is true.
Decision decideCuts (BandValues& bandCut, const BandValues& ownDb, const BandValues& maskerPower,
                     const BandValues& inRange, double depthDb, double sensitivity, CutRetention retention,
                     BandValues& maskerDb, bool allowWideVectors = true) noexcept;
} // namespace ql
