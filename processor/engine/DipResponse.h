#pragma once

#include "Vectorise.h"
#include "processor/BandGrid.h"

namespace ql
{
// Dips shallower than this are bypassed.
constexpr double kMinDipDb = 0.02;

// Focus 0..1 to the dips' Q: 1.4 broad to 6.4 surgical.
inline double dipQ (double focus) noexcept { return 1.4 + 5.0 * focus; }

// Bell-shaped estimate of how the dips add up: each dip of depth d at f_k
// cuts about d / (1 + Q^2 (f/f_k - f_k/f)^2) dB at f. The shape factors
// depend only on Q and, the band centres being every second estimate point
// of one log grid, on how many points f lies from f_k: so they are tabulated
// once per Q, by that offset, in tables small enough to stay in the cache
// with many copies running.
class DipResponse
{
public:
    void setQ (double q) noexcept;

    // Scale (0.2..1) that shrinks overlapping dips together until the summed
    // estimate peaks at the deepest single dip; 1 while no dip reaches 0.02 dB.
    // Both estimates add each dip with a fused multiply-add where `kernel`
    // has it (isFused).
    double overlapScale (const std::array<float, kNumBands>& depthDb, Kernel kernel = Kernel::fastest) const noexcept;

    // The deepest estimated total cut over the band centres, duck included, at least 0.
    double peakCutDb (const BandValues& appliedDip, double duckDb, Kernel kernel = Kernel::fastest) const noexcept;

private:
    static constexpr int kBandSteps = kNumBands - 1;
    static constexpr int kPointOffsets = kEstimatePoints + 2 * kBandSteps; // point i - 2 k, from -46
    static constexpr int kCentreOffsets = 2 * kBandSteps + 1;               // centre j - k, from -23

    double q = -1.0;
    double byPointOffset[kPointOffsets] {};
    double byCentreOffset[kCentreOffsets] {};
};
} // namespace ql
