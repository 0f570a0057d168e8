#include "BandAnalyser.h"

#include "Cookbook.h"
#include "Vectorise.h"

namespace ql
{
void BandAnalyser::prepare (double sampleRate) noexcept
{
    for (int k = 0; k < kNumBands; ++k)
    {
        const auto s = cookbook::bandPass (cookbook::angleOf (bandCentreHz (k), sampleRate), 2.4);
        b0[k] = s.b0;
        a1[k] = s.a1;
        a2[k] = s.a2;
        z1[0][k] = z1[1][k] = z2[0][k] = z2[1][k] = 0.0;
        env[k] = 1e-12;
    }
}

Biquad BandAnalyser::section (int band) const noexcept
{
    return { b0[band], 0.0, -b0[band], a1[band], a2[band] };
}

QL_VECTOR_CLONES
void BandAnalyser::run (const float* left, const float* right, int length, double envCoef) noexcept
{
    for (int n = 0; n < length; ++n)
    {
        const auto x = 0.5 * ((double) left[n] + (double) right[n]);

        for (int k = 0; k < kNumBands; ++k)
        {
            const auto t1 = b0[k] * x;
            const auto y1 = t1 + z1[0][k];
            z1[0][k] = z2[0][k] - a1[k] * y1;
            z2[0][k] = -t1 - a2[k] * y1;

            const auto t2 = b0[k] * y1;
            const auto y = t2 + z1[1][k];
            z1[1][k] = z2[1][k] - a1[k] * y;
            z2[1][k] = -t2 - a2[k] * y;

            env[k] += (y * y - env[k]) * envCoef;
        }
    }
}
} // namespace ql
