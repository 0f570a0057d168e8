#include "BandGrid.h"

#include <cmath>

namespace ql
{
namespace
{
// Computed once at load time so the audio thread only reads them.
const std::array<double, kNumBands> centres = []
{
    std::array<double, kNumBands> hz {};
    for (int k = 0; k < kNumBands; ++k)
        hz[(size_t) k] = 40.0 * std::pow (400.0, k / 23.0);
    return hz;
}();

const std::array<double, kEstimatePoints> estimatePoints = []
{
    std::array<double, kEstimatePoints> hz {};
    for (int i = 0; i < kEstimatePoints; ++i)
        hz[(size_t) i] = 40.0 * std::pow (400.0, i / 46.0);
    return hz;
}();
} // namespace

double bandCentreHz (int band) noexcept { return centres[(size_t) band]; }
double estimatePointHz (int point) noexcept { return estimatePoints[(size_t) point]; }
} // namespace ql
