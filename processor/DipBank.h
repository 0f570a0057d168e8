#pragma once

#include "BandGrid.h"
#include "Biquad.h"
#include "Cookbook.h"

namespace ql
{
// The 24 dynamic peaking cuts, one per band, run in cascade on both channels.
struct DipBank
{
    std::array<Biquad, kNumBands> filters {};
    double state[2][kNumBands][2] {}; // [channel][band][z1, z2]
    BandValues applied {};            // depth designed this piece, dB

    // Identity filters, zero states, no depth.
    void reset() noexcept;

    // Sets every band's depth; those of 0.02 dB and more get a new design.
    void design (const BandValues& depthDb, const std::array<cookbook::Angle, kNumBands>& angles,
                 double q) noexcept;

    // Runs the active dips in cascade over both channels, each in place; a
    // bypassed dip has its states cleared.
    void run (float* left, float* right, int length) noexcept;
};
} // namespace ql
