#pragma once

#include "Vectorise.h"
#include "processor/Biquad.h"

namespace ql
{
// A fixed chain of sections in cascade over both channels of a block, with
// the states carried from block to block: the EQ stage's filter.
struct CascadeJob
{
    const Biquad* sections; // run in order 0..count-1
    int count;
    double (*leftState)[2]; // [section][z1, z2]
    double (*rightState)[2];
    float* left;
    float* right;
    int length;
};

// Runs the job in vectors: both channels and several sections at once as a
// pipeline, states and coefficients in registers for the whole block. The
// samples and states equal running each section over the block in turn,
// left then right, each multiply-add rounded once where `kernel` fuses them
// (isFused) and as written otherwise.
void runCascade (const CascadeJob& job, Kernel kernel = Kernel::fastest) noexcept;
} // namespace ql
