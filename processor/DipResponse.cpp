#include "DipResponse.h"

#include <algorithm>

namespace ql
{
namespace
{
double shape (double f, double centre, double q) noexcept
{
    const auto detune = f / centre - centre / f;
    return 1.0 / (1.0 + q * q * detune * detune);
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

    double response[kEstimatePoints] {};
    for (int k = 0; k < kNumBands; ++k)
    {
        const double d = depthDb[(size_t) k];
        if (d < kMinDipDb)
            continue;

        for (int i = 0; i < kEstimatePoints; ++i)
            response[i] += d * atPoints[k][i];
    }

    const auto peak = *std::max_element (std::begin (response), std::end (response));
    return std::clamp (maxDip / std::max (peak, 1e-6), 0.2, 1.0);
}

double DipResponse::peakCutDb (const BandValues& appliedDip, double duckDb) const noexcept
{
    double total[kNumBands];
    std::fill (std::begin (total), std::end (total), duckDb);

    for (int k = 0; k < kNumBands; ++k)
    {
        const auto d = appliedDip[(size_t) k];
        if ((double) (float) d < kMinDipDb)
            continue;

        for (int j = 0; j < kNumBands; ++j)
            total[j] += d * atCentres[k][j];
    }

    return std::max (0.0, *std::max_element (std::begin (total), std::end (total)));
}
} // namespace ql
