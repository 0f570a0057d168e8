// The engine's fast paths against straightforward versions of the same work.

#include "processor/engine/BandAnalyser.h"
#include "processor/engine/BandLevels.h"
#include "processor/engine/DipBank.h"
#include "processor/engine/DipResponse.h"
#include "processor/engine/DuckGlide.h"
#include "processor/engine/FastMath.h"
#include "processor/engine/GiveWay.h"
#include "processor/engine/MaskerScan.h"
#include "processor/engine/SectionCascade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace
{
// Fixed seeds make each buffer repeatable, so the fast and plain copies start from identical
// samples.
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
    // A transposed direct form II step in which z1 takes the old z2 before z2 is overwritten, so
    // the update order is part of the result. The reference must round exactly like the kernels,
    // since every comparison below is bitwise.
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
    // Dips run one after another in band order over the whole piece; an inactive dip has both
    // channels' states zeroed, so it restarts from rest when it comes back.
    for (int k = 0; k < ql::kNumBands; ++k)
    {
        if (! active[k])
        {
            state[0][k][0] = state[0][k][1] = state[1][k][0] = state[1][k][1] = 0.0;
            continue;
        }

        // Each pair holds one channel's samples and that channel's state row for dip k, so the
        // state persists across pieces.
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

    // 10 log10(1e-12) = -120 dB, and -70 dB is 10^-7 in power.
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

        // Each band runs its section twice in cascade, hence two stages of two states. env starts
        // at 1e-12 and must equal the bank's envelope exactly from the first piece on.
        double z[ql::kNumBands][2][2] {};
        double env[ql::kNumBands];
        std::fill (std::begin (env), std::end (env), 1e-12);
        // One-pole smoothing with a 12 ms time constant: at 48000 Hz, 1 - exp(-1/576) ≈ 0.001735.
        const auto envCoef = 1.0 - std::exp (-1.0 / (0.012 * rate));

        // The pieces are 32 samples, the last one 1000 - 992 = 8 samples long, and the envelopes
        // are compared after every piece.
        for (int start = 0; start < 1000; start += 32)
        {
            const auto length = std::min (32, 1000 - start);
            bank.run (left.data() + start, right.data() + start, length, envCoef, kernel);

            for (int k = 0; k < ql::kNumBands; ++k)
            {
                const auto section = bank.section (k);
                for (int n = start; n < start + length; ++n)
                {
                    // The analyser's input is the mean of left and right, formed in double.
                    const auto x = 0.5 * ((double) left[(size_t) n] + (double) right[(size_t) n]);
                    if (fused)
                    {
                        auto y = x;
                        // The fused branch uses only b0, a1 and a2, which fits a section with b1
                        // zero and b2 equal to -b0; the plain branch uses all five coefficients.
                        for (auto& stage : z[k])
                        {
                            const auto in = y;
                            y = std::fma (section.b0, in, stage[0]);
                            stage[0] = std::fma (-section.a1, y, stage[1]);
                            stage[1] = std::fma (-section.a2, y, -(section.b0 * in));
                        }
                        // The fused form of env += (y² - env) × envCoef.
                        env[k] = std::fma (std::fma (y, y, -env[k]), envCoef, env[k]);
                    }
                    else
                    {
                        const auto y = section.process (section.process (x, z[k][0][0], z[k][0][1]), z[k][1][0], z[k][1][1]);
                        env[k] = env[k] + (y * y - env[k]) * envCoef;
                    }
                }
                // Exact double equality: the bank must round as this reference does.
                ASSERT_EQ (bank.env[k], env[k]) << rate << " Hz, band " << k << ", kernel " << (int) kernel;
            }
        }
    }
}

TEST (FastPath, DipPipelineMatchesDipsRunOneByOne)
{
    std::mt19937 random (3);
    // Active dips take depths of 0 to 8 dB; the rest get 0.01, below the 0.02 threshold the active
    // mask uses.
    std::uniform_real_distribution<double> depth (0.0, 8.0);

    std::array<ql::cookbook::Angle, ql::kNumBands> angles {};
    for (int k = 0; k < ql::kNumBands; ++k)
        angles[(size_t) k] = ql::cookbook::angleOf (ql::bandCentreHz (k), 48000.0);

    // Run lengths cover full runs, short runs and a single sample; every
    // kernel; from nearly all dips active to one or none, so that the kernels
    // fill one to all of their vectors.
    for (auto kernel : { ql::Kernel::fastest, ql::Kernel::fusedFourLanes, ql::Kernel::plain })
    for (double activeShare : { 0.7, 0.15, 0.03 })
    for (int length : { 256, 255, 224, 40, 33, 32, 17, 1 })
    {
        std::bernoulli_distribution on (activeShare);
        ql::DipBank fast;
        fast.reset();
        double plainState[2][ql::kNumBands][2] {};
        auto left = noiseOf (length, 10u + (unsigned) length);
        auto right = noiseOf (length, 20u + (unsigned) length);
        auto plainLeft = left;
        auto plainRight = right;

        ql::BandValues lastDepths {};
        // Three rounds over the same buffers, so the second and third process the previous round's
        // output and states carry across runPlanned calls.
        for (int round = 0; round < 3; ++round)
        {
            // Pieces are 32 samples, rounded up: 255 samples give 8 pieces, the last 31 long; 1
            // sample gives one piece.
            const int pieces = (length + 31) / 32;
            for (int piece = 0; piece < pieces; ++piece)
            {
                ql::BandValues depths {};
                for (auto& d : depths)
                    d = on (random) ? depth (random) : 0.01;

                // Now and then a piece with the last piece's depths and Q,
                // which takes that piece's dips as they are.
                if (piece > 0 && piece % 3 == 0)
                {
                    depths = lastDepths;
                    // repeat takes the previous piece's filters for pieces 3, 6 and so on; copying
                    // the depths keeps the active mask in step.
                    fast.repeat (piece);
                }
                else
                {
                    // Q rises 0.2 per piece so consecutive designs differ; the last argument is
                    // true only for Kernel::fastest.
                    fast.design (depths, angles, 1.4 + 0.2 * piece, piece, kernel == ql::Kernel::fastest);
                }
                lastDepths = depths;
                bool active[ql::kNumBands] {};
                for (int k = 0; k < ql::kNumBands; ++k)
                    active[k] = depths[(size_t) k] >= 0.02;

                const auto start = piece * 32;
                // The reference runs each piece right after its design, reading fast.filters() at
                // that moment. The bank runs every planned piece later in one runPlanned call, so
                // it must keep each piece's filters until then.
                runPieceOneByOne (fast.filters(), active, plainState, plainLeft.data() + start,
                                  plainRight.data() + start, std::min (32, length - start), ql::isFused (kernel));
            }

            fast.runPlanned (left.data(), right.data(), length, kernel);

            for (int n = 0; n < length; ++n)
            {
                ASSERT_EQ (left[(size_t) n], plainLeft[(size_t) n]) << "length " << length << ", sample " << n << ", kernel " << (int) kernel << ", share " << activeShare;
                ASSERT_EQ (right[(size_t) n], plainRight[(size_t) n]) << "length " << length << ", sample " << n;
            }
            // States are compared too, since the next round starts from them.
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < ql::kNumBands; ++k)
                    for (int s = 0; s < 2; ++s)
                        ASSERT_EQ (fast.state[ch][k][s], plainState[ch][k][s]);
        }
    }
}

TEST (FastPath, CascadeMatchesSectionsRunOneByOne)
{
    std::mt19937 random (4);
    std::uniform_real_distribution<double> unit (-1.0, 1.0);

    // A stable section: poles inside the unit circle, any zeros.
    const auto anySection = [&]
    {
        // A pole radius of 0.5 to 0.99 and an angle below 3.1 rad give a1 = -2 r cos θ and a2 =
        // r², a complex pole pair inside the unit circle, so 517 samples through 30 sections stay
        // bounded.
        const auto radius = 0.5 + 0.49 * std::abs (unit (random));
        const auto angle = 3.1 * std::abs (unit (random));
        return ql::Biquad { unit (random), unit (random), unit (random), -2.0 * radius * std::cos (angle), radius * radius };
    };

    // The EQ's counts, and more than one group of every kernel; blocks
    // shorter and longer than the pipeline, three in a row to carry states.
    for (auto kernel : { ql::Kernel::fastest, ql::Kernel::fusedFourLanes, ql::Kernel::plain })
    for (int count : { 1, 2, 5, 7, 9, 13, 30 })
    for (int length : { 1, 3, 11, 12, 13, 64, 517 })
    {
        std::vector<ql::Biquad> sections;
        for (int s = 0; s < count; ++s)
            sections.push_back (anySection());

        // Four states per section. runCascade gets all left-channel pairs first, then all
        // right-channel pairs starting count rows in, the same layout the reference indexes as 2 ×
        // (ch × count + s).
        std::vector<double> state ((size_t) (4 * count)), plainState ((size_t) (4 * count));
        for (size_t i = 0; i < state.size(); ++i)
            state[i] = plainState[i] = 0.1 * unit (random);

        for (int block = 0; block < 3; ++block)
        {
            auto left = noiseOf (length, 40u + (unsigned) (length + block));
            auto right = noiseOf (length, 50u + (unsigned) (count + block));
            auto plainLeft = left;
            auto plainRight = right;

            ql::runCascade ({ sections.data(), count, (double (*)[2]) state.data(), (double (*)[2]) state.data() + count,
                              left.data(), right.data(), length }, kernel);

            for (int ch = 0; ch < 2; ++ch)
            {
                auto* samples = ch == 0 ? plainLeft.data() : plainRight.data();
                // The reference runs each section over the whole block before the next and rounds
                // to float between sections, so the kernel must give the same float after every
                // section.
                for (int s = 0; s < count; ++s)
                {
                    auto* z = plainState.data() + 2 * (ch * count + s);
                    for (int n = 0; n < length; ++n)
                        samples[n] = (float) (ql::isFused (kernel) ? processFused (sections[(size_t) s], samples[n], z[0], z[1])
                                                                   : sections[(size_t) s].process (samples[n], z[0], z[1]));
                }
            }

            ASSERT_EQ (left, plainLeft) << count << " sections, length " << length << ", kernel " << (int) kernel;
            ASSERT_EQ (right, plainRight) << count << " sections, length " << length << ", kernel " << (int) kernel;
            // Equal states make the next block start identically.
            ASSERT_EQ (state, plainState) << count << " sections, length " << length << ", kernel " << (int) kernel;
        }
    }
}

TEST (FastPath, DipEstimatesMatchTheSumsBandByBand)
{
    // The bell estimate of every active dip at each point, added band by
    // band. Band k's centre is estimate point 2 k, so a point `steps` points
    // above it lies at 400^(steps / 46) times its frequency.
    const auto plainPeak = [] (const auto& depth, double q, double start, bool atCentres, bool fused)
    {
        double peak = -1.0e300;
        for (int i = 0; i < (atCentres ? ql::kNumBands : ql::kEstimatePoints); ++i)
        {
            auto sum = start;
            for (int k = 0; k < ql::kNumBands; ++k)
            {
                // A dip counts only if its depth, rounded to float, reaches kMinDipDb.
                if ((double) (float) depth[(size_t) k] < ql::kMinDipDb)
                    continue;
                // At centres, point i and band k are 2 (i - k) points apart; over all estimate
                // points, band k's centre is point 2 k.
                const auto steps = atCentres ? 2 * (i - k) : i - 2 * k;
                const auto ratio = std::pow (400.0, steps / 46.0);
                const auto detune = ratio - 1.0 / ratio;
                const auto shape = 1.0 / (1.0 + q * q * detune * detune);
                // fma is used when the kernel is fused, so the rounding matches the kernel under
                // test.
                sum = fused ? std::fma ((double) depth[(size_t) k], shape, sum) : sum + (double) depth[(size_t) k] * shape;
            }
            peak = std::max (peak, sum);
        }
        return peak;
    };

    std::mt19937 random (5);
    std::uniform_real_distribution<double> depth (0.0, 12.0);
    std::bernoulli_distribution on (0.6);

    for (auto kernel : { ql::Kernel::fastest, ql::Kernel::fusedFourLanes, ql::Kernel::plain })
    for (double q : { 1.4, 3.9, 6.4 })
    for (int round = 0; round < 200; ++round)
    {
        ql::DipResponse response;
        response.setQ (q);

        std::array<float, ql::kNumBands> share {};
        ql::BandValues applied {};
        for (size_t k = 0; k < share.size(); ++k)
        {
            // Every 50th round has no active dip; inactive bands get 0 on even rounds and 0.019 on
            // odd ones.
            applied[k] = round % 50 != 0 && on (random) ? depth (random) : 0.019 * (double) (round % 2);
            share[k] = (float) applied[k];
        }
        // duck is 0 every third round; it is the starting sum for the peak-cut estimate.
        const auto duck = round % 3 == 0 ? 0.0 : depth (random);

        const auto maxShare = (double) *std::max_element (share.begin(), share.end());
        // The scale is 1 when no share exceeds kMinDipDb. Otherwise it is the largest share over
        // the peak estimate, with the peak floored at 1e-6 and the result clamped to 0.2 to 1; in
        // the two-dip example that is 6 / 10.6 ≈ 0.57.
        const auto expectedScale = maxShare <= ql::kMinDipDb
                                       ? 1.0
                                       : std::clamp (maxShare / std::max (plainPeak (share, q, 0.0, false, ql::isFused (kernel)), 1e-6), 0.2, 1.0);

        ASSERT_EQ (response.overlapScale (share, kernel), expectedScale) << "Q " << q << ", round " << round << ", kernel " << (int) kernel;
        // The peak cut starts from duck, is taken at band centres only and is never below 0.
        ASSERT_EQ (response.peakCutDb (applied, duck, kernel), std::max (0.0, plainPeak (applied, q, duck, true, ql::isFused (kernel))))
            << "Q " << q << ", round " << round << ", kernel " << (int) kernel;
    }
}

TEST (FastPath, BandLevelsMatchTheScalarConversion)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> exponent (-30.0, 4.0);

    for (bool wide : { true, false })
    for (double offset : { 0.0, 3.0 })
    for (int round = 0; round < 200; ++round)
    {
        ql::BandPair power {};
        // Every 7th round is all zero, which checks the 1e-12 floor: 0 becomes -120 dB plus
        // offset.
        for (auto& p : power)
            p = round % 7 == 0 ? 0.0 : std::pow (10.0, exponent (random));

        // Bands alone and as a pair.
        ql::BandValues bands {};
        // The first kNumBands values of the pair form the band array, so both overloads are
        // checked against one expected value per band.
        std::copy (power.begin(), power.begin() + ql::kNumBands, bands.begin());
        const auto bandsDb = ql::powersToDb (bands, offset, wide);
        const auto pairDb = ql::powersToDb (power, offset, wide);

        for (size_t k = 0; k < power.size(); ++k)
        {
            const auto expected = ql::fastmath::powerToDb (power[k] + 1e-12) + offset;
            ASSERT_EQ (pairDb[k], expected) << "value " << k << (wide ? ", wide" : "");
            if (k < bands.size())
            {
                ASSERT_EQ (bandsDb[k], expected) << "band " << k << (wide ? ", wide" : "");
            }
        }
    }
}

TEST (FastPath, MaskerScanMatchesTheRulesSlotBySlot)
{
    std::mt19937 random (9);
    std::uniform_real_distribution<float> level (-90.0f, 10.0f);
    std::uniform_int_distribution<int> rank (1, 8);
    std::bernoulli_distribution half (0.5);
    // uids run from 10 to 14 (10 + i % 5), so 11, 12 and 13 are listed and 10 and 14 are not.
    const int64_t targets[] { 11, 12, 13 };
    constexpr double now = 10000.0;

    for (bool wide : { true, false })
    for (int round = 0; round < 40; ++round)
    {
        auto network = std::make_unique<ql::Network>();
        for (int i = 0; i < ql::kNumSlots; ++i)
        {
            auto& slot = network->slots[(size_t) i];
            // A slot is used with probability 1 - 0.5 × 0.5 = 0.75.
            slot.used.store (half (random) || half (random) ? 1 : 0);
            slot.rank.store (rank (random));
            slot.uid.store (10 + i % 5);
            // Ages are 10 ms or 299, 300 or 301 ms; the rule drops ages of 300 ms or more, so of
            // those only 299 survives.
            slot.lastActiveMs.store (now - (half (random) ? 10.0 : 299.0 + (double) (i % 3)));
            slot.levelDb.store (level (random));
            std::array<float, ql::kNumBands> bands;
            // Every 5th round the bands are ±205 dB, beyond the ±200 dB clamp.
            for (auto& band : bands)
                band = round % 5 == 0 ? 205.0f * (half (random) ? 1.0f : -1.0f) : 2.0f * level (random);
            // A NaN band, which the scan must count as -200 dB.
            if (i == 3)
                bands[4] = std::numeric_limits<float>::quiet_NaN();
            ql::publishFastBands (slot, bands.data(), wide);
        }

        // targetCount is 3 on every third round, switching from the rank rule to the uid list;
        // rank runs from 1 to 8.
        const ql::GiveWayRule rule { 1 + round % 8, targets, round % 3 == 0 ? 3 : 0 };
        // The scanner's own slot, 0 or 17, is always skipped.
        const auto ownSlot = round % 4 == 0 ? 0 : 17;

        // The rules one slot at a time, each published level with the scalar conversion.
        ql::BandValues power {};
        int count = 0;
        for (int i = 0; i < ql::kNumSlots; ++i)
        {
            const auto& slot = network->slots[(size_t) i];
            const auto listed = std::find (std::begin (targets), std::end (targets), slot.uid.load()) != std::end (targets);
            // A slot is skipped if it is the own slot, unused, silent for 300 ms or more, below
            // -70 dB, or not a masker by the rule: a listed uid when there are targets, otherwise
            // a strictly lower rank.
            if (i == ownSlot || slot.used.load() == 0 || now - slot.lastActiveMs.load() >= 300.0
                || slot.levelDb.load() < -70.0f || ! (rule.targetCount > 0 ? listed : slot.rank.load() < rule.rank))
                continue;

            for (size_t k = 0; k < power.size(); ++k)
            {
                const auto db = slot.fastBandsDb[k].load();
                // NaN is replaced first because std::clamp passes NaN through, since every
                // comparison with it is false.
                power[k] += ql::fastmath::dbToPower (std::isnan (db) ? -200.0f : std::clamp (db, -200.0f, 200.0f));
            }
            // Powers add in slot index order, and the bitwise check holds the scan to that
            // rounding.
            ++count;
        }

        const auto maskers = ql::scanMaskers (*network, ownSlot, now, rule);
        ASSERT_EQ (maskers.count, count) << "round " << round;
        for (size_t k = 0; k < power.size(); ++k)
            ASSERT_EQ (maskers.power[k], power[k]) << "round " << round << ", band " << k << (wide ? ", wide" : "");
    }
}

TEST (FastPath, DipDesignsMatchTheCookbookPeakingCut)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<double> depth (0.0, 12.0);
    std::bernoulli_distribution on (0.7);

    for (bool wide : { true, false })
    for (double rate : { 44100.0, 96000.0 })
    {
        std::array<ql::cookbook::Angle, ql::kNumBands> angles {};
        for (int k = 0; k < ql::kNumBands; ++k)
            angles[(size_t) k] = ql::cookbook::angleOf (ql::bandCentreHz (k), rate);

        ql::DipBank bank;
        bank.reset();

        // Depths and Q held for a few pieces now and then, a dip back at an
        // earlier depth after a pause, the same depths at a new Q.
        ql::BandValues depths {}, earlier {};
        for (int round = 0; round < 50; ++round)
        {
            // Q steps by 0.1 every three rounds: 1.4 for rounds 0 to 2, 1.5 for rounds 3 to 5.
            const auto q = 1.4 + 0.1 * (round / 3);
            for (size_t k = 0; k < depths.size(); ++k)
            {
                const auto next = round % 10 != 0 && on (random) ? depth (random) : 0.0199; // now and then no dip at all
                // Where round % 4 is 1, last round's depths are held; otherwise, where round % 7
                // is 3, a band returns to the last depth it had at or above kMinDipDb; otherwise
                // it takes a new depth.
                const auto kept = round % 4 == 1 ? depths[k] : (round % 7 == 3 ? earlier[k] : next);
                // earlier is updated from the outgoing depth before that depth is replaced.
                earlier[k] = depths[k] >= ql::kMinDipDb ? depths[k] : earlier[k];
                depths[k] = kept;
            }

            // auto copies the filters, keeping the designs from before this call.
            const auto before = bank.filters();
            bank.design (depths, angles, q, round % ql::DipBank::kPiecesPerRun, wide);

            for (size_t k = 0; k < depths.size(); ++k)
            {
                // A = 10^(-depth / 40); a dip below 0.02 dB keeps its last design.
                const auto expected = depths[k] >= ql::kMinDipDb
                                          ? ql::cookbook::peaking (angles[k], ql::fastmath::exp2 (depths[k] * -0.08304820237218406), q)
                                          : before[k];
                const auto& f = bank.filters()[k];
                // applied holds the requested depth even when the previous design is kept.
                ASSERT_EQ (bank.applied[k], depths[k]);
                ASSERT_EQ (f.b0, expected.b0) << "band " << k << (wide ? ", wide" : "");
                ASSERT_EQ (f.b1, expected.b1) << "band " << k;
                ASSERT_EQ (f.b2, expected.b2) << "band " << k;
                ASSERT_EQ (f.a1, expected.a1) << "band " << k;
                ASSERT_EQ (f.a2, expected.a2) << "band " << k;
            }
        }
    }
}

TEST (FastPath, WideDecisionMatchesTheStepsOneByOne)
{
    std::mt19937 random (13);
    std::uniform_real_distribution<double> level (-130.0, 0.0);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::bernoulli_distribution often (0.8);

    for (int round = 0; round < 300; ++round)
    {
        ql::BandValues own {}, power {}, range {}, cut {};
        for (size_t k = 0; k < own.size(); ++k)
        {
            own[k] = level (random);
            // Every 10th round has no masker power at all.
            power[k] = round % 10 == 0 ? 0.0 : std::pow (10.0, 0.1 * level (random));
            range[k] = often (random) ? 1.0 : unit (random);
            cut[k] = often (random) ? 12.0 * unit (random) : 0.0;
        }
        const auto depth = 12.0 * unit (random);
        const auto sensitivity = unit (random);
        // Retention for 32-sample pieces at 48000 Hz.
        const auto retention = ql::cutRetention (unit (random), 32, 48000.0);

        const auto plainMaskerDb = ql::powersToDb (power, 0.0);

        // Now and then bands right at the ends of the clash and presence ramps.
        if (round % 7 == 0)
        {
            const double offsets[] { -15.0, 0.0, -15.0 + 1e-13, 1e-13 };
            // The first eight bands sit at -72 or -60 dB; the rest sit at the masker level minus
            // 15, at it, or 1e-13 above either, so values on both sides of the ramp ends are hit.
            for (size_t k = 0; k < own.size(); ++k)
                own[k] = k < 8 ? (k % 2 == 0 ? -72.0 : -60.0) : plainMaskerDb[k] + offsets[k % 4];
        }

        auto plainCut = cut;
        // The plain chain: targets, spread, smoothed into plainCut, then the duck depth from the
        // smoothed cuts.
        const auto targets = ql::giveWayTargets (own, plainMaskerDb, power, range, depth, sensitivity);
        ql::smoothCuts (plainCut, ql::spreadTargets (targets.cutDb), retention);
        const auto plainDuck = ql::duckTargetDb (plainCut, targets, depth);

        for (bool wide : { true, false })
        {
            auto fastCut = cut;
            ql::BandValues maskerDb {};
            // decideCuts smooths fastCut in place and writes the masker levels into maskerDb; it
            // runs once with wide true and once with it false.
            const auto decision = ql::decideCuts (fastCut, own, power, range, depth, sensitivity, retention, maskerDb, wide);
            ASSERT_EQ (decision.duckDb, plainDuck) << "round " << round << (wide ? ", wide" : "");
            // cutsMoved must be true exactly when some band's cut changed.
            ASSERT_EQ (decision.cutsMoved, plainCut != cut) << "round " << round << (wide ? ", wide" : "");
            ASSERT_EQ (maskerDb, plainMaskerDb) << "round " << round << (wide ? ", wide" : "");
            for (size_t k = 0; k < cut.size(); ++k)
                ASSERT_EQ (fastCut[k], plainCut[k]) << "round " << round << ", band " << k << (wide ? ", wide" : "");

            // Cuts already on their targets stay, to the bit, and say so.
            auto settledCut = ql::spreadTargets (targets.cutDb);
            // Starting from the spread targets, smoothing toward the same targets must leave every
            // value unchanged.
            const auto wanted = settledCut;
            EXPECT_FALSE (ql::decideCuts (settledCut, own, power, range, depth, sensitivity, retention, maskerDb, wide).cutsMoved)
                << "round " << round << (wide ? ", wide" : "");
            ASSERT_EQ (settledCut, wanted) << "round " << round << (wide ? ", wide" : "");
        }
    }
}

TEST (FastPath, DuckGlideMatchesTheSampleBySampleGlide)
{
    // Gains still gliding, close to their target and long settled on it.
    for (double target : { 1.0, 0.5, 0.251188643150958 })
    for (double start : { 1.0, 0.5, 0.3, 0.25118864315095796 })
    for (int length : { 32, 17, 1 })
    {
        // Each of the 400 pieces owns 32 samples but processes only length of them, so the gain
        // carries across pieces and the rest stays untouched.
        auto left = noiseOf (32 * 400, 30);
        auto right = noiseOf (32 * 400, 31);
        auto plainLeft = left;
        auto plainRight = right;
        auto gain = start;
        auto plainGain = start;

        for (int piece = 0; piece < 400; ++piece)
        {
            const auto offset = (size_t) (piece * 32);
            ql::glideDuck (left.data() + offset, right.data() + offset, length, target, gain);
            for (size_t n = offset; n < offset + (size_t) length; ++n)
            {
                // The gain moves 2 % of the remaining distance each sample and is updated before
                // it scales the sample, so going from 1 toward 0.5 the first sample gets 0.99.
                // Over 12800 samples the gap shrinks to nothing, while 400 single samples leave
                // 0.98^400 ≈ 3e-4 of it.
                plainGain += (target - plainGain) * 0.02;
                plainLeft[n] = (float) (plainLeft[n] * plainGain);
                plainRight[n] = (float) (plainRight[n] * plainGain);
            }
            // The gain is checked after each piece, so the glide state must carry exactly between
            // calls.
            ASSERT_EQ (gain, plainGain) << "piece " << piece;
        }
        ASSERT_EQ (left, plainLeft);
        ASSERT_EQ (right, plainRight);
    }
}
