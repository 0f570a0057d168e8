/*
 * Runs the mono sum through every band's two cascaded band-pass sections in transposed direct
 * form, and follows each band's output power with a one-pole envelope. prepare fills the
 * band-major coefficient arrays and clears the states; run picks a kernel, and every kernel reads
 * and writes the same arrays, so states carry over from one call to the next whichever kernel ran.
 */
#include "BandAnalyser.h"

#include "Vectorise.h"
#include "VectorTypes.h"
#include "processor/Cookbook.h"

#include <algorithm>
#include <cstring>

namespace ql
{
void BandAnalyser::prepare (double sampleRate) noexcept
{
    for (int k = 0; k < kNumBands; ++k)
    {
        // Both cascaded stages share this one design; only b0, a1 and a2 are kept, as b1 is zero
        // and b2 is -b0.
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
    // Puts back the two coefficients the arrays do not keep: b1 = 0 and b2 = -b0.
    return { b0[band], 0.0, -b0[band], a1[band], a2[band] };
}

namespace
{
#if QL_WIDE_VECTORS
// Groups of Lanes bands, coefficients and states held in vectors for the
// whole piece (all in registers at eight lanes). Fused kernels round each
// multiply-add once:
//   y1 = b0 x + z1,  z1 = z2 - a1 y1,  z2 = -(b0 x) - a2 y1   (twice, in cascade)
//   env = env + (y y - env) c
// the plain ones round as the band-by-band loop does.
template <int Lanes, bool Fused>
[[gnu::always_inline]] inline void runInVectors (BandAnalyser& a, const float* left, const float* right,
                                                 int length, double envCoef) noexcept
{
    using vd = typename Vectors<Lanes>::Doubles;
    // Integer division, so kNumBands must be a multiple of Lanes for every band to be run.
    constexpr size_t groups = kNumBands / Lanes;

    vd b0[groups], minusB0[groups], minusA1[groups], minusA2[groups], env[groups];
    vd z1[2][groups], z2[2][groups];

    const auto load = [] (vd& v, const double* from) QL_INLINE_LAMBDA { std::memcpy (&v, from, sizeof v); };
    const auto store = [] (double* to, const vd& v) QL_INLINE_LAMBDA { std::memcpy (to, &v, sizeof v); };

    for (size_t g = 0; g < groups; ++g)
    {
        load (b0[g], a.b0 + Lanes * g);
        // a1 and a2 land in minusA1 and minusA2 and are negated below, so each update is a sum of
        // products; negating is exact, so z2 + (-a1) y equals z2 - a1 y bit for bit and the plain
        // branch rounds as runBandByBand does.
        load (minusA1[g], a.a1 + Lanes * g);
        load (minusA2[g], a.a2 + Lanes * g);
        minusB0[g] = -b0[g];
        minusA1[g] = -minusA1[g];
        minusA2[g] = -minusA2[g];
        load (env[g], a.env + Lanes * g);
        for (size_t stage = 0; stage < 2; ++stage)
        {
            load (z1[stage][g], a.z1[stage] + Lanes * g);
            load (z2[stage][g], a.z2[stage] + Lanes * g);
        }
    }

    const auto coef = vd {} + envCoef;

    // The mono sums of up to a piece first, in vectors, so the filter loop
    // only broadcasts each from memory (x - 0 is x, -0 included).
    alignas (64) double mono[kPieceLength];

    // Pieces of at most kPieceLength samples so mono fits its buffer; a length of 0 skips this and
    // stores the states back unchanged.
    for (int start = 0; start < length; start += kPieceLength)
    {
        const auto count = std::min (kPieceLength, length - start);
        for (int n = 0; n < count; ++n)
            mono[n] = 0.5 * ((double) left[start + n] + (double) right[start + n]);

        for (int n = 0; n < count; ++n)
        {
            const auto x = mono[n] - vd {};

            for (size_t g = 0; g < groups; ++g)
            {
                // Stage 0 filters the mono sample and stage 1 its output, so y ends as the second
                // stage's output.
                vd in = x, y {};
                for (size_t stage = 0; stage < 2; ++stage)
                {
                    const auto minusB0x = minusB0[g] * in;
                    if constexpr (Fused)
                    {
#if QL_FUSED_VECTORS
                        // Each call rounds its product and sum once; minusB0x is still rounded on
                        // its own.
                        fusedMulAdd (y, b0[g], in, z1[stage][g]);
                        fusedMulAdd (z1[stage][g], minusA1[g], y, z2[stage][g]);
                        fusedMulAdd (z2[stage][g], minusA2[g], y, minusB0x);
#endif
                    }
                    else
                    {
                        y = z1[stage][g] - minusB0x;
                        z1[stage][g] = z2[stage][g] + minusA1[g] * y;
                        z2[stage][g] = minusB0x + minusA2[g] * y;
                    }
                    in = y;
                }

                if constexpr (Fused)
                {
#if QL_FUSED_VECTORS
                    vd rise;
                    // rise = y y - env, then env = rise c + env: the plain branch's step with two
                    // roundings instead of four.
                    fusedMulAdd (rise, y, y, -env[g]);
                    fusedMulAdd (env[g], rise, coef, env[g]);
#endif
                }
                else
                {
                    env[g] += (y * y - env[g]) * coef;
                }
            }
        }
    }

    // Stores the registers back so the next call, of any kernel, goes on from here.
    for (size_t g = 0; g < groups; ++g)
    {
        store (a.env + Lanes * g, env[g]);
        for (size_t stage = 0; stage < 2; ++stage)
        {
            store (a.z1[stage] + Lanes * g, z1[stage][g]);
            store (a.z2[stage] + Lanes * g, z2[stage][g]);
        }
    }
}

QL_WIDE_VECTOR_TARGET
void runEightLanes (BandAnalyser& a, const float* left, const float* right, int length, double envCoef) noexcept
{
    runInVectors<8, QL_FUSED_VECTORS> (a, left, right, length, envCoef);
}
#endif

#if QL_FUSED_VECTORS
QL_FUSED_VECTOR_TARGET
void runFusedFourLanes (BandAnalyser& a, const float* left, const float* right, int length, double envCoef) noexcept
{
    runInVectors<4, true> (a, left, right, length, envCoef);
}
#endif

// Reference kernel: one sample at a time through all bands, on the arrays in place.
QL_VECTOR_CLONES
void runBandByBand (BandAnalyser& a, const float* left, const float* right, int length, double envCoef) noexcept
{
    for (int n = 0; n < length; ++n)
    {
        const auto x = 0.5 * ((double) left[n] + (double) right[n]);

        for (int k = 0; k < kNumBands; ++k)
        {
            // t1 = b0 x feeds y1 and, negated, the z2 update, as b2 = -b0.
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

// Eight lanes only when the fastest kernel is asked for and the wide units exist; any kernel but
// plain takes fused four lanes where available; otherwise band by band.
void BandAnalyser::run (const float* left, const float* right, int length, double envCoef, Kernel kernel) noexcept
{
#if QL_WIDE_VECTORS
    if (kernel == Kernel::fastest && hasWideVectors())
        return runEightLanes (*this, left, right, length, envCoef);
#endif
#if QL_FUSED_VECTORS
    if (kernel != Kernel::plain && hasFusedVectors())
        return runFusedFourLanes (*this, left, right, length, envCoef);
#endif
    juce::ignoreUnused (kernel);
    runBandByBand (*this, left, right, length, envCoef);
}
} // namespace ql
