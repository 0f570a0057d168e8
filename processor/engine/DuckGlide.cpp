#include "DuckGlide.h"

#include "Vectorise.h"

namespace ql
{
namespace
{
QL_VECTOR_CLONES
void scaleSamples (float* left, float* right, int length, double gain) noexcept
{
    for (int n = 0; n < length; ++n)
    {
        left[n] = (float) (left[n] * gain);
        right[n] = (float) (right[n] * gain);
    }
}
} // namespace

void glideDuck (float* left, float* right, int length, double target, double& gain) noexcept
{
    for (int n = 0; n < length; ++n)
    {
        const auto next = gain + (target - gain) * 0.02;
        const auto settled = next == gain;
        gain = next;
        left[n] = (float) (left[n] * next);
        right[n] = (float) (right[n] * next);

        // A step that changes nothing changes nothing from then on, so the
        // rest of the piece takes this gain without the serial chain.
        if (settled)
        {
            scaleSamples (left + n + 1, right + n + 1, length - n - 1, next);
            return;
        }
    }
}
} // namespace ql
