#include "InputGuard.h"

#include "Vectorise.h"

namespace ql
{
QL_VECTOR_CLONES
void guardInput (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        // Not a number fails every comparison and ends as 0.
        samples[i] = x >= -kLoudestInput ? (x <= kLoudestInput ? x : kLoudestInput)
                                         : (x < 0.0f ? -kLoudestInput : 0.0f);
    }
}
} // namespace ql
