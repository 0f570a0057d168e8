/*
 * Checks that ql::EqDesign turns a 20-value EQ parameter array and a sample rate into biquad
 * sections. Each case starts from the default array, overwrites chosen indices through `with`,
 * builds a design and compares either the section count or a section's magnitude, from magnitudeDb
 * or magnitudeOf, with closed-form values at points where the bilinear transform is exact. Further
 * tests pin the order of sections, the limits on frequency and Q, that a rebuild leaves sections
 * past count untouched, and the map from band number to array index.
 */
#include "FilterResponse.h"
#include "processor/EqDesign.h"
#include "processor/Registry.h"

#include <gtest/gtest.h>

using testing_support::magnitudeDb;
using testing_support::magnitudeOf;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kNyquist = kRate / 2.0;

// The defaults design to no sections at all, as the "on, cuts off, gains 0" case checks.
std::array<float, 20> flatEq() { return ql::kEqDefaults; }

ql::EqDesign designOf (const std::array<float, 20>& eq, double rate = kRate)
{
    ql::EqDesign d;
    d.build (eq, rate);
    return d;
}

// The closed-form Audio EQ Cookbook response at the points the bilinear
// transform maps exactly: DC, the design frequency and Nyquist.
struct ResponseCase
{
    const char* what;
    std::array<float, 20> eq;
    int section;
    double hz, expectedDb;
};

// When an index repeats, the later pair wins.
std::array<float, 20> with (std::initializer_list<std::pair<int, float>> values)
{
    auto eq = flatEq();
    for (auto [index, value] : values)
        eq[(size_t) index] = value;
    return eq;
}
} // namespace

TEST (EqDesign, SectionsMatchTheCookbookResponse)
{
    // A second-order cut has magnitude Q at its corner: 1.4142 / 2 = 0.7071, about -3.01 dB.
    const double q12 = 20.0 * std::log10 (1.4142 / 2.0);
    // Two sections multiply: 0.5412 × 1.3066 ≈ 0.7071, so the steep cut also sits near -3.01 dB at
    // its corner.
    const double q24 = 20.0 * std::log10 ((1.0824 / 2.0) * (2.6132 / 2.0));

    // Shelves reach half their gain in dB at their frequency (6 to 3, -12 to -6) and full gain at
    // their far end; bells reach full gain at their centre and none at DC or Nyquist. The bell 2
    // case also sets index 11, which leaves the centre gain at 3 dB.
    const ResponseCase cases[] {
        { "low shelf at DC", with ({ { 5, 6.0f } }), 0, 0.0, 6.0 },
        { "low shelf at its frequency", with ({ { 5, 6.0f } }), 0, 120.0, 3.0 },
        { "low shelf at Nyquist", with ({ { 5, 6.0f } }), 0, kNyquist, 0.0 },
        { "bell 1 at its centre", with ({ { 7, -9.0f } }), 1, 300.0, -9.0 },
        { "bell 1 at DC", with ({ { 7, -9.0f } }), 1, 0.0, 0.0 },
        { "bell 2 at its centre", with ({ { 10, 3.0f }, { 11, 4.0f } }), 2, 1000.0, 3.0 },
        { "bell 3 at its centre", with ({ { 13, 18.0f } }), 3, 4000.0, 18.0 },
        { "bell 3 at Nyquist", with ({ { 13, 18.0f } }), 3, kNyquist, 0.0 },
        { "high shelf at Nyquist", with ({ { 16, -12.0f } }), 4, kNyquist, -12.0 },
        { "high shelf at its frequency", with ({ { 16, -12.0f } }), 4, 8000.0, -6.0 },
        { "high shelf at DC", with ({ { 16, -12.0f } }), 4, 0.0, 0.0 },
        { "12 dB low cut at its frequency", with ({ { 1, 1.0f }, { 2, 200.0f } }), 0, 200.0, q12 },
        { "12 dB low cut at Nyquist", with ({ { 1, 1.0f }, { 2, 200.0f } }), 0, kNyquist, 0.0 },
        { "12 dB high cut at its frequency", with ({ { 17, 1.0f }, { 18, 5000.0f } }), 0, 5000.0, q12 },
        { "12 dB high cut at DC", with ({ { 17, 1.0f }, { 18, 5000.0f } }), 0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto d = designOf (c.eq);
        // ASSERT ends the case before sections is read past count.
        ASSERT_LT (c.section, d.count) << c.what;
        EXPECT_NEAR (magnitudeDb (d.sections[(size_t) c.section], c.hz, kRate), c.expectedDb, 1e-6) << c.what;
    }

    // Two-section cuts: the product of both sections, -3 dB at the corner.
    for (auto eq : { with ({ { 1, 1.0f }, { 2, 200.0f }, { 3, 1.0f } }),
                     with ({ { 17, 1.0f }, { 18, 5000.0f }, { 19, 1.0f } }) })
    {
        const auto d = designOf (eq);
        ASSERT_EQ (d.count, 2);
        // eq[1] is the low-cut switch, so that case uses the 200 Hz corner and the high-cut case
        // uses 5000 Hz.
        const auto corner = eq[1] > 0.5f ? 200.0 : 5000.0;
        // Magnitudes of cascaded sections multiply, so their dB values add.
        EXPECT_NEAR (magnitudeDb (d.sections[0], corner, kRate) + magnitudeDb (d.sections[1], corner, kRate), q24, 1e-6);
    }

    // A cut rejects what it should: nothing at DC for a low cut, at Nyquist for a high cut.
    EXPECT_NEAR (magnitudeOf (designOf (with ({ { 1, 1.0f } })).sections[0], 0.0, kRate), 0.0, 1e-9);
    // These are linear magnitudes of exactly zero: a high-pass has a zero at DC and a low-pass one
    // at Nyquist.
    EXPECT_NEAR (magnitudeOf (designOf (with ({ { 17, 1.0f } })).sections[0], kNyquist, kRate), 0.0, 1e-9);
}

TEST (EqDesign, SectionCountsFollowTheSwitchesAndGains)
{
    struct Case
    {
        const char* what;
        std::array<float, 20> eq;
        double rate;
        int count;
    };

    // Index 0 is the master switch, on from 0.5 up. Any gain past the flat limit, which lies
    // between 0.005 and 0.01 dB, brings all five shelf and bell sections. Each cut adds one
    // section, or two with its second switch, so "everything, steep" is 2 + 5 + 2 = 9. A 20 kHz
    // high cut is left out at 44100 Hz and kept at 48000 Hz.
    const Case cases[] {
        { "master off, everything else on", with ({ { 0, 0.0f }, { 1, 1.0f }, { 7, 6.0f }, { 17, 1.0f } }), kRate, 0 },
        { "master at exactly 0.5 counts as on", with ({ { 0, 0.5f }, { 7, 6.0f } }), kRate, 5 },
        { "on, cuts off, gains 0", flatEq(), kRate, 0 },
        { "one gain brings all five", with ({ { 10, 3.0f } }), kRate, 5 },
        { "+-0.005 dB everywhere is flat", with ({ { 5, 0.005f }, { 7, -0.005f }, { 10, 0.005f }, { 13, -0.005f }, { 16, 0.005f } }), kRate, 0 },
        { "0.01 dB in one gain is not flat", with ({ { 16, 0.01f } }), kRate, 5 },
        { "12 dB low cut", with ({ { 1, 1.0f } }), kRate, 1 },
        { "24 dB low cut", with ({ { 1, 1.0f }, { 3, 1.0f } }), kRate, 2 },
        { "24 dB high cut", with ({ { 17, 1.0f }, { 19, 1.0f } }), kRate, 2 },
        { "everything, steep", with ({ { 1, 1.0f }, { 3, 1.0f }, { 5, 1.0f }, { 17, 1.0f }, { 19, 1.0f } }), kRate, 9 },
        { "high cut at 20 kHz lies above the 44.1 kHz cap", with ({ { 17, 1.0f }, { 18, 20000.0f } }), 44100.0, 0 },
        { "high cut at 20 kHz lies below the 48 kHz cap", with ({ { 17, 1.0f }, { 18, 20000.0f } }), 48000.0, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (designOf (c.eq, c.rate).count, c.count) << c.what;
}

TEST (EqDesign, NineSectionsRunLowCutShelvesBellsHighCut)
{
    // Expected order: two low-cut sections, low shelf, bells 1 to 3, high shelf, two high-cut
    // sections, each told apart by where it acts.
    const auto d = designOf (with ({ { 1, 1.0f }, { 3, 1.0f }, { 5, 4.0f }, { 7, -5.0f }, { 10, 6.0f },
                                     { 13, -7.0f }, { 16, 8.0f }, { 17, 1.0f }, { 19, 1.0f } }));
    ASSERT_EQ (d.count, 9);

    const auto at = [&] (int s, double hz) { return magnitudeDb (d.sections[(size_t) s], hz, kRate); };
    EXPECT_LT (at (0, 5.0), -40.0);    // high-pass
    EXPECT_LT (at (1, 5.0), -40.0);    // high-pass
    EXPECT_NEAR (at (2, 0.0), 4.0, 1e-6);
    EXPECT_NEAR (at (3, 300.0), -5.0, 1e-6);
    EXPECT_NEAR (at (4, 1000.0), 6.0, 1e-6);
    EXPECT_NEAR (at (5, 4000.0), -7.0, 1e-6);
    EXPECT_NEAR (at (6, kNyquist), 8.0, 1e-6);
    // 23900 Hz is just under the 24000 Hz Nyquist, where both low-pass sections must reject
    // strongly.
    EXPECT_LT (at (7, 23900.0), -40.0); // low-pass
    EXPECT_LT (at (8, 23900.0), -40.0); // low-pass
}

TEST (EqDesign, ZeroGainSectionsAreIdentities)
{
    // Only bell 2 has gain, yet the design holds five sections; the four at 0 dB must be flat to
    // 1e-9 dB at every probe frequency.
    const auto d = designOf (with ({ { 10, 3.0f } }));
    for (int s : { 0, 1, 3, 4 })
        for (double hz : { 20.0, 300.0, 5000.0, 20000.0 })
            EXPECT_NEAR (magnitudeDb (d.sections[(size_t) s], hz, kRate), 0.0, 1e-9) << s;
}

TEST (EqDesign, FrequenciesAndQAreLimited)
{
    // A low cut above the cap is designed at 0.45 x the rate.
    const auto high = designOf (with ({ { 1, 1.0f }, { 2, 1000.0f } }), 2000.0);
    // At 2000 Hz the cap is 0.45 × 2000 = 900 Hz, and the 12 dB cut shows magnitude Q = 0.7071
    // there, about -3.01 dB.
    EXPECT_NEAR (magnitudeDb (high.sections[0], 900.0, 2000.0), 20.0 * std::log10 (0.7071), 1e-6);

    // A bell Q of 0.1 is designed as 0.2.
    const auto lowQ = designOf (with ({ { 7, 6.0f }, { 8, 0.1f } }));
    const auto minQ = designOf (with ({ { 7, 6.0f }, { 8, 0.2f } }));
    // The coefficients compare exactly, so the Q floor is applied before any design arithmetic.
    EXPECT_EQ (lowQ.sections[1].b0, minQ.sections[1].b0);
    EXPECT_EQ (lowQ.sections[1].a2, minQ.sections[1].a2);
}

TEST (EqDesign, SectionsBeyondTheCountAreLeftAlone)
{
    auto d = designOf (with ({ { 7, 6.0f } }));
    const auto fifth = d.sections[4];
    // Rebuilding with one section must not touch sections[4], so only count marks which sections
    // are valid.
    d.build (with ({ { 1, 1.0f } }), kRate);
    EXPECT_EQ (d.count, 1);
    EXPECT_EQ (d.sections[4].b0, fifth.b0);
    EXPECT_EQ (d.sections[4].a1, fifth.a1);
}

TEST (EqDesign, BandMapPointsIntoTheEqArray)
{
    struct Band
    {
        const char* name;
        int freq, gain, q;
    };

    // -1 marks a band without that parameter: cuts have no gain or Q index, and shelves have no Q
    // index.
    const Band bands[] { { "LOW CUT", 2, -1, -1 },   { "LOW SHELF", 4, 5, -1 },  { "BELL 1", 6, 7, 8 },
                         { "BELL 2", 9, 10, 11 },    { "BELL 3", 12, 13, 14 },   { "HIGH SHELF", 15, 16, -1 },
                         { "HIGH CUT", 18, -1, -1 } };

    for (int b = 0; b < 7; ++b)
    {
        EXPECT_STREQ (ql::bandName (b), bands[b].name);
        EXPECT_EQ (ql::freqIdx (b), bands[b].freq) << b;
        EXPECT_EQ (ql::gainIdx (b), bands[b].gain) << b;
        EXPECT_EQ (ql::qIdx (b), bands[b].q) << b;
    }
}
