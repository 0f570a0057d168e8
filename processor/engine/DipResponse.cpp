#include "DipResponse.h"

#include "Vectorise.h"
#include "VectorTypes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ql
{
namespace
{
// The factor of a dip at `steps` estimate points above its centre (a point
// step is a 46th of the span from 40 Hz to 16 kHz, a band step two of them).
double shapeAt (int steps, double q) noexcept
{
    const auto ratio = std::pow (400.0, steps / 46.0);
    const auto detune = ratio - 1.0 / ratio;
    return 1.0 / (1.0 + q * q * detune * detune);
}

// Band k's factors at consecutive points: a window into a table by offset.
struct ShapeRows
{
    const double* table;
    int first; // the offset of band 0's first point
    int step;  // points per band

    const double* of (int band) const noexcept { return table + first - step * band; }
};

// The largest of start + the summed dips over the points, where the dips are
// the bands whose `test` value reaches 0.02 dB, each `depth` deep. Every
// band updates every point at once, so the points' sums are independent
// chains held in vector registers; each point still adds its dips in band
// order. A band below 0.02 dB adds +0, which leaves every sum as it is (but
// a -0 start, whose sign the callers' limits drop anyway), so no list of the
// active bands is needed. Returns start when no band is active.
template <int Lanes, size_t Points, bool Fused>
[[gnu::always_inline]] inline double peakOfLanes (const double* depth, const double* test, const ShapeRows& shapes,
                                                  double start) noexcept
{
    static_assert (Points % Lanes == 0 && kNumBands % Lanes == 0);
    using vd = typename Vectors<Lanes>::Doubles;
    using vi = typename Vectors<Lanes>::Indices;
    constexpr size_t vectors = Points / Lanes;

    // x - 0 is x for every x, -0 included, and compiles to one broadcast.
    // (No lambda here: it would not be built for the caller's vector unit.)
    alignas (64) double active[kNumBands];
    vi any {};
    for (int k = 0; k < kNumBands; k += Lanes)
    {
        vd d, t;
        std::memcpy (&d, depth + k, sizeof d);
        std::memcpy (&t, test + k, sizeof t);
        const auto on = t >= kMinDipDb - vd {};
        any |= on;
        d = on ? d : vd {};
        std::memcpy (active + k, &d, sizeof d);
    }

    if (! anyLaneSet (any))
        return start;

    vd sum[vectors];
    for (size_t v = 0; v < vectors; ++v)
        sum[v] = start - vd {};

    for (int k = 0; k < kNumBands; ++k)
    {
        const auto* row = shapes.of (k);
        const auto d = active[k] - vd {};
        for (size_t v = 0; v < vectors; ++v)
        {
            vd r;
            std::memcpy (&r, row + v * Lanes, sizeof r);
            if constexpr (Fused)
            {
#if QL_FUSED_VECTORS
                fusedMulAdd (sum[v], d, r, sum[v]);
#endif
            }
            else
            {
                sum[v] += d * r;
            }
        }
    }

    // A NaN never wins, as with std::max from a finite start.
    auto peak = -1.0e300 - vd {};
    for (size_t v = 0; v < vectors; ++v)
        peak = peak < sum[v] ? sum[v] : peak;

    auto result = -1.0e300;
    for (int lane = 0; lane < Lanes; ++lane)
        result = std::max (result, peak[lane]);
    return result;
}

template <size_t Points>
QL_VECTOR_CLONES double peakOfFourLanes (const double* depth, const double* test, const ShapeRows& shapes,
                                         double start) noexcept
{
    return peakOfLanes<4, Points, false> (depth, test, shapes, start);
}

#if QL_FUSED_VECTORS
template <size_t Points>
QL_FUSED_VECTOR_TARGET double peakOfFusedFourLanes (const double* depth, const double* test, const ShapeRows& shapes,
                                                    double start) noexcept
{
    return peakOfLanes<4, Points, true> (depth, test, shapes, start);
}
#endif

#if QL_WIDE_VECTORS
template <size_t Points>
QL_WIDE_VECTOR_TARGET double peakOfEightLanes (const double* depth, const double* test, const ShapeRows& shapes,
                                               double start) noexcept
{
    return peakOfLanes<8, Points, QL_FUSED_VECTORS> (depth, test, shapes, start);
}
#endif

template <size_t Points>
double peakOf (const double* depth, const double* test, const ShapeRows& shapes, double start, Kernel kernel) noexcept
{
#if QL_WIDE_VECTORS
    if (kernel == Kernel::fastest && hasWideVectors())
        return peakOfEightLanes<Points> (depth, test, shapes, start);
#endif
#if QL_FUSED_VECTORS
    if (kernel != Kernel::plain && hasFusedVectors())
        return peakOfFusedFourLanes<Points> (depth, test, shapes, start);
#endif
    juce::ignoreUnused (kernel);
    return peakOfFourLanes<Points> (depth, test, shapes, start);
}
} // namespace

void DipResponse::setQ (double newQ) noexcept
{
    if (newQ == q)
        return;

    q = newQ;
    for (int i = 0; i < kPointOffsets; ++i)
        byPointOffset[i] = shapeAt (i - 2 * kBandSteps, q);
    for (int i = 0; i < kCentreOffsets; ++i)
        byCentreOffset[i] = shapeAt (2 * (i - kBandSteps), q);
}

double DipResponse::overlapScale (const std::array<float, kNumBands>& depthDb, Kernel kernel) const noexcept
{
    double depth[kNumBands];
    double maxDip = 0.0;
    for (size_t k = 0; k < depthDb.size(); ++k)
    {
        depth[k] = depthDb[k];
        maxDip = std::max (maxDip, depth[k]);
    }

    if (maxDip <= kMinDipDb)
        return 1.0;

    const auto peak = peakOf<kEstimatePoints> (depth, depth, { byPointOffset, 2 * kBandSteps, 2 }, 0.0, kernel);
    return std::clamp (maxDip / std::max (peak, 1e-6), 0.2, 1.0);
}

double DipResponse::peakCutDb (const BandValues& appliedDip, double duckDb, Kernel kernel) const noexcept
{
    // A dip counts by its depth rounded to float, as the meters show it.
    double rounded[kNumBands];
    for (size_t k = 0; k < appliedDip.size(); ++k)
        rounded[k] = (float) appliedDip[k];

    return std::max (0.0, peakOf<kNumBands> (appliedDip.data(), rounded, { byCentreOffset, kBandSteps, 1 }, duckDb, kernel));
}
} // namespace ql
