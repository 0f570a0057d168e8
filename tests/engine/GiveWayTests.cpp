#include "processor/engine/BandLevels.h"
#include "processor/engine/DipResponse.h"
#include "processor/engine/GiveWay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
ql::BandValues filled (double v)
{
    ql::BandValues b;
    b.fill (v);
    return b;
}

ql::BandValues power (const ql::BandValues& db)
{
    ql::BandValues p {};
    for (size_t k = 0; k < p.size(); ++k)
        p[k] = std::pow (10.0, 0.1 * db[k]);
    return p;
}

// The target of one band with a masker at maskerDb and this track at ownDb.
double targetOf (double ownDb, double maskerDb, double sensitivity, double depthDb = 6.0)
{
    const auto masker = filled (maskerDb);
    return ql::giveWayTargets (filled (ownDb), masker, power (masker), filled (1.0), depthDb, sensitivity).cutDb[10];
}

constexpr int kBand1k = 12; // 40 x 400^(12/23) = 917 Hz
} // namespace

TEST (GiveWay, BandBelongsToTheGridFrom40HzTo16kHz)
{
    EXPECT_DOUBLE_EQ (ql::bandCentreHz (0), 40.0);
    EXPECT_NEAR (ql::bandCentreHz (23), 16000.0, 1e-9);
    EXPECT_NEAR (ql::bandCentreHz (kBand1k), 40.0 * std::pow (400.0, 12.0 / 23.0), 1e-9);
    for (int k = 0; k < ql::kNumBands; ++k)
        EXPECT_EQ (ql::estimatePointHz (2 * k), ql::bandCentreHz (k)) << k;
    ql::BandValues silence {};
    EXPECT_NEAR (ql::powersToDb (silence, 3.0)[5], -117.0, 1e-9);
}

TEST (GiveWay, MaskerMustRiseAboveTheSensitivityThreshold)
{
    EXPECT_DOUBLE_EQ (ql::maskerThresholdDb (0.0), -26.0);
    EXPECT_DOUBLE_EQ (ql::maskerThresholdDb (0.5), -44.0);
    EXPECT_DOUBLE_EQ (ql::maskerThresholdDb (1.0), -62.0);

    // This track as loud as the masker: clash and presence full.
    EXPECT_DOUBLE_EQ (targetOf (-44.0, -44.0, 0.5), 0.0);
    EXPECT_DOUBLE_EQ (targetOf (-39.0, -39.0, 0.5), 3.0);
    EXPECT_DOUBLE_EQ (targetOf (-34.0, -34.0, 0.5), 6.0);
    EXPECT_DOUBLE_EQ (targetOf (-20.0, -20.0, 0.5), 6.0);
}

TEST (GiveWay, ClashAndPresenceWeightTheCut)
{
    // 15 dB or more below the masker: no clash.
    EXPECT_DOUBLE_EQ (targetOf (-35.0, -20.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ (targetOf (-27.5, -20.0, 1.0), 3.0);
    // This track's band at -72 dB or below is absent; full from -60 dB.
    EXPECT_DOUBLE_EQ (targetOf (-72.0, -72.0, 0.0, 6.0), 0.0);
    EXPECT_DOUBLE_EQ (targetOf (-66.0, -40.0, 1.0), 0.0); // clash 0 as well
    const auto own = filled (-66.0);
    const auto masker = filled (-66.0);
    EXPECT_DOUBLE_EQ (ql::giveWayTargets (own, masker, power (masker), filled (1.0), 6.0, 1.0).cutDb[3], 0.0);
    // Masker 2 dB over the threshold, this track 6 dB below it and half present.
    EXPECT_NEAR (targetOf (-66.0, -60.0, 1.0), 6.0 * 0.2 * 0.6 * 0.5, 1e-12);
}

TEST (GiveWay, LimitsRampOverHalfAnOctave)
{
    const auto w = ql::rangeWeights (100.0, 20000.0);
    for (int k = 0; k < ql::kNumBands; ++k)
    {
        const auto octavesAbove = std::log2 (ql::bandCentreHz (k) / 100.0);
        const auto expected = std::clamp (2.0 * octavesAbove + 0.5, 0.0, 1.0);
        EXPECT_NEAR (w[(size_t) k], expected, 1e-12) << k;
        if (octavesAbove <= -0.25)
        {
            EXPECT_EQ (w[(size_t) k], 0.0) << k;
        }
    }

    // A band right on the limit gets half weight.
    EXPECT_NEAR (ql::rangeWeights (ql::bandCentreHz (5), 20000.0)[5], 0.5, 1e-12);
    EXPECT_NEAR (ql::rangeWeights (20.0, ql::bandCentreHz (18))[18], 0.5, 1e-12);
}

TEST (GiveWay, NeighboursOfACutGetItsSpread)
{
    ql::BandValues t {};
    t[10] = 6.0;
    const auto s = ql::spreadTargets (t);
    EXPECT_DOUBLE_EQ (s[9], 2.7);
    EXPECT_DOUBLE_EQ (s[10], 6.0);
    EXPECT_DOUBLE_EQ (s[11], 2.7);
    EXPECT_DOUBLE_EQ (s[8], 0.0);

    // The edges use themselves as their missing neighbour.
    ql::BandValues edge {};
    edge[0] = 4.0;
    EXPECT_DOUBLE_EQ (ql::spreadTargets (edge)[0], 4.0);
    EXPECT_DOUBLE_EQ (ql::spreadTargets (edge)[1], 1.8);
}

TEST (GiveWay, CutsBuildAndReleaseWithTheSpeedTimeConstants)
{
    struct Case
    {
        double speed, attackSeconds, releaseSeconds;
    };

    for (const auto c : { Case { 0.0, 0.06, 0.6 }, Case { 1.0, 0.005, 0.12 }, Case { 0.5, 0.0325, 0.36 } })
    {
        const double rate = 48000.0;
        const auto r = ql::cutRetention (c.speed, 32, rate);

        const auto timeConstant = [rate] (double retention) { return -32.0 / (rate * std::log (retention)); };
        EXPECT_NEAR (timeConstant (r.attack), c.attackSeconds, 1e-12);
        EXPECT_NEAR (timeConstant (r.release), c.releaseSeconds, 1e-12);

        // A rising cut follows the attack, a falling one the release.
        auto cut = filled (0.0);
        const int pieces = 10;
        for (int i = 0; i < pieces; ++i)
            ql::smoothCuts (cut, filled (6.0), r);
        EXPECT_NEAR (cut[0], 6.0 * (1.0 - std::exp (-pieces * 32.0 / (c.attackSeconds * rate))), 1e-9);

        for (int i = 0; i < pieces; ++i)
            ql::smoothCuts (cut, filled (0.0), r);
        EXPECT_NEAR (cut[0], 6.0 * (1.0 - std::exp (-pieces * 32.0 / (c.attackSeconds * rate)))
                                 * std::exp (-pieces * 32.0 / (c.releaseSeconds * rate)), 1e-9);
    }
}

TEST (GiveWay, DuckFollowsTheMaskersWeightedCut)
{
    ql::GiveWayTargets t;
    t.weight = filled (0.0);
    t.weight[3] = 1e-3;
    t.weight[9] = 3e-3;
    t.weightSum = 4e-3;

    auto cut = filled (0.0);
    cut[3] = 5.0;
    cut[9] = 5.0;
    EXPECT_DOUBLE_EQ (ql::duckTargetDb (cut, t, 12.0), 7.0);
    EXPECT_DOUBLE_EQ (ql::duckTargetDb (cut, t, 6.0), 6.0);

    cut[3] = 1.0; // the louder masker band weighs three times as much
    EXPECT_DOUBLE_EQ (ql::duckTargetDb (cut, t, 12.0), 1.4 * (1.0 * 1e-3 + 5.0 * 3e-3) / 4e-3);

    t.weightSum = 0.0; // nobody masks: no duck, whatever the cuts
    EXPECT_DOUBLE_EQ (ql::duckTargetDb (cut, t, 12.0), 0.0);
}

TEST (DipResponse, OverlappingDipsShrinkTogether)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, float>> dips;
        double focus, scale, tolerance;
    };

    const Case cases[] {
        { "a single dip keeps its depth", { { kBand1k, 6.0f } }, 0.0, 1.0, 0.0 },
        { "two neighbours, broad", { { 10, 6.0f }, { 11, 6.0f } }, 0.0, 0.567, 0.001 },
        { "two neighbours, surgical", { { 10, 6.0f }, { 11, 6.0f } }, 1.0, 0.925, 0.001 },
        { "2.7, 6, 2.7", { { 9, 2.7f }, { 10, 6.0f }, { 11, 2.7f } }, 0.0, 0.632, 0.001 },
        { "nothing at or below 0.02 dB", { { 10, 0.02f }, { 11, 0.02f } }, 0.0, 1.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        ql::DipResponse response;
        response.setQ (ql::dipQ (c.focus));

        std::array<float, ql::kNumBands> depth {};
        for (auto [band, db] : c.dips)
            depth[(size_t) band] = db;

        EXPECT_NEAR (response.overlapScale (depth), c.scale, c.tolerance) << c.what;
    }
}

TEST (DipResponse, PeakCutAddsTheDuckToTheSummedDips)
{
    ql::DipResponse response;
    response.setQ (ql::dipQ (0.0));

    auto dips = filled (0.0);
    EXPECT_DOUBLE_EQ (response.peakCutDb (dips, 0.0), 0.0);
    EXPECT_DOUBLE_EQ (response.peakCutDb (dips, 2.5), 2.5);

    dips[kBand1k] = 6.0;
    EXPECT_DOUBLE_EQ (response.peakCutDb (dips, 0.0), 6.0);
    EXPECT_DOUBLE_EQ (response.peakCutDb (dips, 1.0), 7.0);

    // Two broad neighbours of 6 dB add up to about 10.6 dB between them,
    // but the published figure is read at the band centres.
    dips[kBand1k + 1] = 6.0;
    const auto spill = 6.0 / (1.0 + 1.96 * std::pow (std::pow (400.0, 1.0 / 23.0) - std::pow (400.0, -1.0 / 23.0), 2.0));
    EXPECT_NEAR (response.peakCutDb (dips, 0.0), 6.0 + spill, 1e-9);

    dips.fill (0.0);
    dips[4] = 0.019; // bypassed dips do not count
    EXPECT_DOUBLE_EQ (response.peakCutDb (dips, 0.0), 0.0);
}
