// The engine's fast paths against straightforward versions of the same work.

#include "processor/BandAnalyser.h"
#include "processor/DipBank.h"
#include "processor/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
std::vector<float> noiseOf (int n, unsigned seed, float amplitude = 0.5f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = uniform (random);
    return x;
}

// One section step with each multiply-add rounded once, as the fused kernels do.
double processFused (const ql::Biquad& f, double x, double& z1, double& z2)
{
    const auto y = std::fma (f.b0, x, z1);
    z1 = std::fma (-f.a1, y, std::fma (f.b1, x, z2));
    z2 = std::fma (-f.a2, y, f.b2 * x);
    return y;
}

// The dips of one piece the plain way: each active dip over the piece's
// samples, first left then right, one dip after the other.
void runPieceOneByOne (const std::array<ql::Biquad, ql::kNumBands>& filters, const bool* active,
                       double state[2][ql::kNumBands][2], float* left, float* right, int length, bool fused)
{
    for (int k = 0; k < ql::kNumBands; ++k)
    {
        if (! active[k])
        {
            state[0][k][0] = state[0][k][1] = state[1][k][0] = state[1][k][1] = 0.0;
            continue;
        }

        for (auto [samples, z] : { std::pair { left, state[0][k] }, std::pair { right, state[1][k] } })
            for (int n = 0; n < length; ++n)
                samples[n] = (float) (fused ? processFused (filters[(size_t) k], samples[n], z[0], z[1])
                                            : filters[(size_t) k].process (samples[n], z[0], z[1]));
    }
}
} // namespace

TEST (FastPath, FastLogAndExpMatchTheLibrary)
{
    for (double x = 1e-12; x < 1e4; x *= 1.01)
        ASSERT_NEAR (ql::fastmath::log (x), std::log (x), 1e-15 * std::max (1.0, std::abs (std::log (x)))) << x;

    for (double x = -200.0; x < 200.0; x += 0.0137)
        ASSERT_NEAR (ql::fastmath::exp2 (x), std::exp2 (x), 1e-15 * std::exp2 (x)) << x;

    EXPECT_NEAR (ql::fastmath::powerToDb (1e-12), -120.0, 1e-12);
    EXPECT_NEAR (ql::fastmath::dbToPower (-70.0), 1e-7, 1e-20);
}

TEST (FastPath, AnalyserMatchesEachBandRunAlone)
{
    for (auto kernel : { ql::Kernel::fastest, ql::Kernel::fusedFourLanes, ql::Kernel::plain })
    for (double rate : { 22050.0, 48000.0, 192000.0 })
    {
        ql::BandAnalyser bank;
        bank.prepare (rate);
        const auto left = noiseOf (1000, 1);
        const auto right = noiseOf (1000, 2);
        const auto fused = ql::isFused (kernel);

        double z[ql::kNumBands][2][2] {};
        double env[ql::kNumBands];
        std::fill (std::begin (env), std::end (env), 1e-12);
        const auto envCoef = 1.0 - std::exp (-1.0 / (0.012 * rate));

        for (int start = 0; start < 1000; start += 32)
        {
            const auto length = std::min (32, 1000 - start);
            bank.run (left.data() + start, right.data() + start, length, envCoef, kernel);

            for (int k = 0; k < ql::kNumBands; ++k)
            {
                const auto section = bank.section (k);
                for (int n = start; n < start + length; ++n)
                {
                    const auto x = 0.5 * ((double) left[(size_t) n] + (double) right[(size_t) n]);
                    if (fused)
                    {
                        auto y = x;
                        for (auto& stage : z[k])
                        {
                            const auto in = y;
                            y = std::fma (section.b0, in, stage[0]);
                            stage[0] = std::fma (-section.a1, y, stage[1]);
                            stage[1] = std::fma (-section.a2, y, -(section.b0 * in));
                        }
                        env[k] = std::fma (std::fma (y, y, -env[k]), envCoef, env[k]);
                    }
                    else
                    {
                        const auto y = section.process (section.process (x, z[k][0][0], z[k][0][1]), z[k][1][0], z[k][1][1]);
                        env[k] = env[k] + (y * y - env[k]) * envCoef;
                    }
                }
                ASSERT_EQ (bank.env[k], env[k]) << rate << " Hz, band " << k << ", kernel " << (int) kernel;
            }
        }
    }
}

TEST (FastPath, DipPipelineMatchesDipsRunOneByOne)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<double> depth (0.0, 8.0);
    std::bernoulli_distribution on (0.7);

    std::array<ql::cookbook::Angle, ql::kNumBands> angles {};
    for (int k = 0; k < ql::kNumBands; ++k)
        angles[(size_t) k] = ql::cookbook::angleOf (ql::bandCentreHz (k), 48000.0);

    // Run lengths cover full runs, short runs and a single sample; every kernel.
    for (auto kernel : { ql::Kernel::fastest, ql::Kernel::fusedFourLanes, ql::Kernel::plain })
    for (int length : { 256, 255, 224, 40, 33, 32, 17, 1 })
    {
        ql::DipBank fast;
        fast.reset();
        double plainState[2][ql::kNumBands][2] {};
        auto left = noiseOf (length, 10u + (unsigned) length);
        auto right = noiseOf (length, 20u + (unsigned) length);
        auto plainLeft = left;
        auto plainRight = right;

        for (int round = 0; round < 3; ++round)
        {
            const int pieces = (length + 31) / 32;
            for (int piece = 0; piece < pieces; ++piece)
            {
                ql::BandValues depths {};
                bool active[ql::kNumBands] {};
                for (int k = 0; k < ql::kNumBands; ++k)
                {
                    depths[(size_t) k] = on (random) ? depth (random) : 0.01;
                    active[k] = depths[(size_t) k] >= 0.02;
                }

                fast.design (depths, angles, 1.4 + 0.2 * piece);
                fast.plan (piece);

                const auto start = piece * 32;
                runPieceOneByOne (fast.filters, active, plainState, plainLeft.data() + start,
                                  plainRight.data() + start, std::min (32, length - start), ql::isFused (kernel));
            }

            fast.runPlanned (left.data(), right.data(), length, kernel);

            for (int n = 0; n < length; ++n)
            {
                ASSERT_EQ (left[(size_t) n], plainLeft[(size_t) n]) << "length " << length << ", sample " << n << ", kernel " << (int) kernel;
                ASSERT_EQ (right[(size_t) n], plainRight[(size_t) n]) << "length " << length << ", sample " << n;
            }
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < ql::kNumBands; ++k)
                    for (int s = 0; s < 2; ++s)
                        ASSERT_EQ (fast.state[ch][k][s], plainState[ch][k][s]);
        }
    }
}
