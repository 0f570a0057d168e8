#pragma once

namespace ql
{
// One normalised second-order section (a0 = 1), run in transposed direct
// form II in double precision. The default section passes its input through.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    double process (double x, double& z1, double& z2) const noexcept
    {
        const auto y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};
} // namespace ql
