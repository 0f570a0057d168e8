/*
 * Measures each band's level. The mid signal, half of left plus right, passes through the band's
 * band-pass section twice in series, and a one-pole smoother tracks the square of the result.
 * prepare designs the sections and clears every state. run then carries states and envelopes from
 * call to call. It uses the eight-lane register kernel when the caller allows it and the machine
 * supports it, else the band-by-band loop with the same arithmetic.
 */
#include "BandAnalyser.h"

#include "Cookbook.h"
#include "VectorTypes.h"
#include "Vectorise.h"

#include <cstring>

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

// Only b0, a1 and a2 are stored, since a cookbook band-pass has b1 = 0 and b2 = -b0; this rebuilds
// the full section from them.
Biquad BandAnalyser::section (int band) const noexcept
{
    return { b0[band], 0.0, -b0[band], a1[band], a2[band] };
}

namespace
{
void runBandByBand (BandAnalyser& a, const float* left, const float* right, int length, double envCoef) noexcept;

#if QL_WIDE_VECTORS
// Three vectors of eight bands hold every coefficient and state in registers
// for the whole piece; the arithmetic is that of the band-by-band loop.
QL_WIDE_VECTOR_TARGET
void runInRegisters (BandAnalyser& a, const float* left, const float* right, int length, double envCoef) noexcept
{
    using vd = Vectors<8>::Doubles;
    constexpr int groups = kNumBands / 8;

    vd b0[groups], a1[groups], a2[groups], env[groups];
    vd z1[2][groups], z2[2][groups];

    // memcpy moves eight doubles between the arrays and a vector without needing the arrays to be
    // vector-aligned.
    const auto load = [] (vd& v, const double* from) { std::memcpy (&v, from, sizeof v); };
    const auto store = [] (double* to, const vd& v) { std::memcpy (to, &v, sizeof v); };

    for (int g = 0; g < groups; ++g)
    {
        load (b0[g], a.b0 + 8 * g);
        load (a1[g], a.a1 + 8 * g);
        load (a2[g], a.a2 + 8 * g);
        load (env[g], a.env + 8 * g);
        for (int stage = 0; stage < 2; ++stage)
        {
            load (z1[stage][g], a.z1[stage] + 8 * g);
            load (z2[stage][g], a.z2[stage] + 8 * g);
        }
    }

    const auto coef = vd {} + (envCoef);

    for (int n = 0; n < length; ++n)
    {
        // Adding a scalar to a zero vector fills every lane, so all eight bands of a group take
        // the same mid sample.
        const auto x = vd {} + (0.5 * ((double) left[n] + (double) right[n]));

        for (int g = 0; g < groups; ++g)
        {
            // Transposed direct form II with b1 = 0 and b2 = -b0 folded in: z1 = z2 - a1 y and z2
            // = -b0 x - a2 y.
            const auto t1 = b0[g] * x;
            const auto y1 = t1 + z1[0][g];
            z1[0][g] = z2[0][g] - a1[g] * y1;
            z2[0][g] = -t1 - a2[g] * y1;

            // The second stage runs the same coefficients on the first stage's output, squaring
            // the band-pass response.
            const auto t2 = b0[g] * y1;
            const auto y = t2 + z1[1][g];
            z1[1][g] = z2[1][g] - a1[g] * y;
            z2[1][g] = -t2 - a2[g] * y;

            // One-pole smoothing of the squared output: with envCoef 0.01, env moves 1 % of the
            // way to y squared on each sample.
            env[g] += (y * y - env[g]) * coef;
        }
    }

    // The coefficients never change here, so only envelopes and states go back to the analyser.
    for (int g = 0; g < groups; ++g)
    {
        store (a.env + 8 * g, env[g]);
        for (int stage = 0; stage < 2; ++stage)
        {
            store (a.z1[stage] + 8 * g, z1[stage][g]);
            store (a.z2[stage] + 8 * g, z2[stage][g]);
        }
    }
}
#endif

QL_VECTOR_CLONES
void runBandByBand (BandAnalyser& a, const float* left, const float* right, int length, double envCoef) noexcept
{
    for (int n = 0; n < length; ++n)
    {
        const auto x = 0.5 * ((double) left[n] + (double) right[n]);

        for (int k = 0; k < kNumBands; ++k)
        {
            const auto t1 = a.b0[k] * x;
            const auto y1 = t1 + a.z1[0][k];
            a.z1[0][k] = a.z2[0][k] - a.a1[k] * y1;
            a.z2[0][k] = -t1 - a.a2[k] * y1;

            const auto t2 = a.b0[k] * y1;
            const auto y = t2 + a.z1[1][k];
            a.z1[1][k] = a.z2[1][k] - a.a1[k] * y;
            a.z2[1][k] = -t2 - a.a2[k] * y;

            a.env[k] += (y * y - a.env[k]) * envCoef;
        }
    }
}
} // namespace

void BandAnalyser::run (const float* left, const float* right, int length, double envCoef,
                        bool allowWideVectors) noexcept
{
#if QL_WIDE_VECTORS
    if (allowWideVectors && hasWideVectors())
        return runInRegisters (*this, left, right, length, envCoef);
#endif
    juce::ignoreUnused (allowWideVectors);
    runBandByBand (*this, left, right, length, envCoef);
}
} // namespace ql
