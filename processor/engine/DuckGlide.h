#pragma once

namespace ql
{
// The duck's per-sample glide over one piece: gain <- gain + (target - gain)
// x 0.02 for every sample, and both channels' samples times that gain.
void glideDuck (float* left, float* right, int length, double target, double& gain) noexcept;
} // namespace ql
