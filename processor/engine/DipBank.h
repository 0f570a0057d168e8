#pragma once

#include "Vectorise.h"
#include "processor/BandGrid.h"
#include "processor/Biquad.h"
#include "processor/Cookbook.h"

namespace ql
{
// The 24 dynamic peaking cuts, one per band, in cascade on both channels.
//
// Each 32-sample piece gets its own designs. The designs of up to
// kPiecesPerRun consecutive pieces are planned first and then run together as
// a pipeline (DipPipeline.h), which gives the same samples as running each
// piece's dips one after the other.
struct DipBank
{
    static constexpr int kPiecesPerRun = 8;

    double state[2][kNumBands][2] {}; // [channel][band][z1, z2]
    BandValues applied {};            // depth designed this piece, dB

    // Identity filters, zero states, no depth.
    void reset() noexcept;

    // Each band's filter: its newest design of 0.02 dB or more. They are kept
    // as the plan of the last piece designed, so a design is stored once.
    const std::array<Biquad, kNumBands>& filters() const noexcept { return planned[lastPiece]; }

    // Sets every filter to `section`.
    void setFilters (const Biquad& section) noexcept { planned[lastPiece].fill (section); }

    // Sets every band's depth; those of 0.02 dB and more get a new design,
    // unless their filter was designed at that very depth and Q already.
    // Keeps the designs for piece 0..kPiecesPerRun-1 of the run for
    // `runPlanned`. The angles must stay the same until the next reset. The
    // widest vectors the processor has are used unless `allowWideVectors`
    // is false; the designs are the same.
    void design (const BandValues& depthDb, const std::array<cookbook::Angle, kNumBands>& angles,
                 double q, int piece, bool allowWideVectors = true) noexcept;

    // Plans piece `piece` with the dips of the last piece planned, as a design
    // of the same depths would.
    void repeat (int piece) noexcept;

    // Runs the planned pieces over `length` samples (32 per piece, the last
    // one may be shorter). A dip below 0.02 dB in a piece passes that piece
    // untouched and starts it with cleared states.
    void runPlanned (float* left, float* right, int length, Kernel kernel = Kernel::fastest) noexcept;

private:
    std::array<Biquad, kNumBands> planned[kPiecesPerRun] {};
    bool plannedActive[kPiecesPerRun][kNumBands] {};
    int lastPiece = 0;

    // The depth and Q each band's filter was designed at; NaN before any design.
    alignas (64) double designedDepth[kNumBands] {};
    double designedQ = 0.0;
    void forgetDesigns() noexcept;
};
} // namespace ql
