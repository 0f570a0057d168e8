#include "DipResponse.h"

#include "Vectorise.h"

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

struct ActiveDips
{
    int band[kNumBands];
    double depth[kNumBands];
    int count = 0;

    void add (int k, double d) noexcept
    {
        band[count] = k;
        depth[count++] = d;
    }
};

// The largest of start + the summed dips over the points, eight points at a
// time so the sums stay in vector registers.
template <size_t Points>
QL_VECTOR_CLONES double peakOf (const ActiveDips& dips, const double (&shapes)[kNumBands][Points], double start) noexcept
{
    static_assert (Points % 8 == 0);
    using v4d = double __attribute__ ((vector_size (32)));
    double peak = -1.0e300;

    for (size_t i0 = 0; i0 < Points; i0 += 8)
    {
        v4d low { start, start, start, start };
        v4d high = low;

        for (int j = 0; j < dips.count; ++j)
        {
            const auto* row = shapes[(size_t) dips.band[j]] + i0;
            v4d a, b;
            std::memcpy (&a, row, sizeof a);
            std::memcpy (&b, row + 4, sizeof b);
            const auto d = dips.depth[j];
            low += d * a;
            high += d * b;
        }

        for (int i = 0; i < 4; ++i)
            peak = std::max ({ peak, low[i], high[i] });
    }

    return peak;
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

double DipResponse::overlapScale (const std::array<float, kNumBands>& depthDb) const noexcept
{
    double maxDip = 0.0;
    for (auto d : depthDb)
        maxDip = std::max (maxDip, (double) d);

    if (maxDip <= kMinDipDb)
        return 1.0;

    ActiveDips active;
    for (int k = 0; k < kNumBands; ++k)
        if ((double) depthDb[(size_t) k] >= kMinDipDb)
            active.add (k, depthDb[(size_t) k]);

    const auto peak = peakOf<(size_t) kEstimatePoints> (active, atPoints, 0.0);
    return std::clamp (maxDip / std::max (peak, 1e-6), 0.2, 1.0);
}

double DipResponse::peakCutDb (const BandValues& appliedDip, double duckDb) const noexcept
{
    ActiveDips active;
    for (int k = 0; k < kNumBands; ++k)
        if ((double) (float) appliedDip[(size_t) k] >= kMinDipDb)
            active.add (k, appliedDip[(size_t) k]);

    return std::max (0.0, peakOf<(size_t) kNumBands> (active, atCentres, duckDb));
}
} // namespace ql
