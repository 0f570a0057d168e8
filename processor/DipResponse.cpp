#include "DipResponse.h"

#include "VectorTypes.h"
#include "Vectorise.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace ql
{
namespace
{
double shape (double f, double centre, double q) noexcept
{
    const auto detune = f / centre - centre / f;
    return 1.0 / (1.0 + q * q * detune * detune);
}

// The dips of 0.02 dB and more, in band order. Every band is written and
// only the active ones are counted, so building the list takes no branch.
struct ActiveDips
{
    int band[kNumBands];
    double depth[kNumBands];
    int count = 0;

    void offer (int k, double d, bool active) noexcept
    {
        band[count] = k;
        depth[count] = d;
        count += active ? 1 : 0;
    }
};

// The largest of start + the summed dips over the points. Each dip updates
// every point at once, so the points' sums are independent chains held in
// vector registers; each point still adds its dips in band order.
template <int Lanes, size_t Points>
[[gnu::always_inline]] inline double peakOfLanes (const ActiveDips& dips, const double (&shapes)[kNumBands][Points],
                                                  double start) noexcept
{
    static_assert (Points % Lanes == 0);
    using vd = typename Vectors<Lanes>::Doubles;
    constexpr size_t vectors = Points / Lanes;

    // x - 0 is x for every x, -0 included, and compiles to one broadcast.
    // (No lambda here: it would not be built for the caller's vector unit.)
    vd sum[vectors];
    for (size_t v = 0; v < vectors; ++v)
        sum[v] = start - vd {};

    for (int j = 0; j < dips.count; ++j)
    {
        const auto* row = shapes[(size_t) dips.band[j]];
        const auto d = dips.depth[j] - vd {};
        for (size_t v = 0; v < vectors; ++v)
        {
            vd r;
            std::memcpy (&r, row + v * Lanes, sizeof r);
            sum[v] += d * r;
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
QL_VECTOR_CLONES double peakOfFourLanes (const ActiveDips& dips, const double (&shapes)[kNumBands][Points],
                                         double start) noexcept
{
    return peakOfLanes<4> (dips, shapes, start);
}

#if QL_WIDE_VECTORS
template <size_t Points>
QL_WIDE_VECTOR_TARGET double peakOfEightLanes (const ActiveDips& dips, const double (&shapes)[kNumBands][Points],
                                               double start) noexcept
{
    return peakOfLanes<8> (dips, shapes, start);
}
#endif

template <size_t Points>
double peakOf (const ActiveDips& dips, const double (&shapes)[kNumBands][Points], double start,
               bool allowWideVectors) noexcept
{
#if QL_WIDE_VECTORS
    if (allowWideVectors && hasWideVectors())
        return peakOfEightLanes (dips, shapes, start);
#endif
    juce::ignoreUnused (allowWideVectors);
    return peakOfFourLanes (dips, shapes, start);
}
} // namespace

void DipResponse::setQ (double newQ) noexcept
{
    if (newQ == q)
        return;

    q = newQ;
    for (int k = 0; k < kNumBands; ++k)
    {
        const auto centre = bandCentreHz (k);
        for (int i = 0; i < kEstimatePoints; ++i)
            atPoints[k][i] = shape (estimatePointHz (i), centre, q);
        for (int j = 0; j < kNumBands; ++j)
            atCentres[k][j] = shape (bandCentreHz (j), centre, q);
    }
}

double DipResponse::overlapScale (const std::array<float, kNumBands>& depthDb, bool allowWideVectors) const noexcept
{
    double maxDip = 0.0;
    ActiveDips active;
    for (int k = 0; k < kNumBands; ++k)
    {
        const auto d = (double) depthDb[(size_t) k];
        maxDip = std::max (maxDip, d);
        active.offer (k, d, d >= kMinDipDb);
    }

    if (maxDip <= kMinDipDb)
        return 1.0;

    const auto peak = peakOf (active, atPoints, 0.0, allowWideVectors);
    return std::clamp (maxDip / std::max (peak, 1e-6), 0.2, 1.0);
}

double DipResponse::peakCutDb (const BandValues& appliedDip, double duckDb, bool allowWideVectors) const noexcept
{
    ActiveDips active;
    for (int k = 0; k < kNumBands; ++k)
        active.offer (k, appliedDip[(size_t) k], (double) (float) appliedDip[(size_t) k] >= kMinDipDb);

    return std::max (0.0, peakOf (active, atCentres, duckDb, allowWideVectors));
}
} // namespace ql
