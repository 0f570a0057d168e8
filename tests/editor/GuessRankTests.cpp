/*
 * Table tests for qlui::guessRank, which takes a track name and a per-band spectrum in dB, returns
 * a rank and writes a reason string. Name rules come first, tried in order of the numbered steps
 * in the table, so an earlier step beats a later one. The rules match substrings with separators
 * intact or whole tokens split on spaces and some punctuation. Only when no name rule matches does
 * the spectrum decide: its first loudest band, once that band reaches -70 dB. Otherwise the rank
 * is 5 with the reason "unclear name, not played yet".
 */
#include "views/AutoArrange.h"

#include <gtest/gtest.h>

namespace
{
using Spectrum = std::array<float, ql::kNumBands>;

// Nothing played yet: every band still reads -120 dB.
Spectrum unplayed()
{
    Spectrum s;
    // -120 dB is below the -70 dB at which a band counts as played, so this spectrum never decides
    // a rank.
    s.fill (-120.0f);
    return s;
}

// Quiet everywhere but one band.
Spectrum loudestAt (int band, float levelDb = -20.0f)
{
    auto s = unplayed();
    s[(size_t) band] = levelDb;
    return s;
}

struct NameCase
{
    const char* name;
    int rank;
    const char* reason;
};

class GuessRankByName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P (GuessRankByName, GivesTheTabledRankAndReason)
{
    const auto& c = GetParam();
    juce::String reason;
    // The name cases pass an unplayed spectrum, so an unmatched name always falls to rank 5.
    EXPECT_EQ (qlui::guessRank (c.name, unplayed(), reason), c.rank) << c.name;
    EXPECT_EQ (reason, c.reason) << c.name;
}

// Step order decides overlaps: "Vox Reverb" holds a vocal word but step 1 gives 8, and "Vocal
// Double" is a backing vocal before step 4 can see it. "LD" alone is unclear, though "LD Gtr" is
// featured. A comma or tab does not split tokens, so "Lead,Voc" stays unclear.
INSTANTIATE_TEST_SUITE_P (
    Steps, GuessRankByName,
    ::testing::Values (
        // 1: effect returns, by substring or by the tokens fx and aux.
        NameCase { "Vox Reverb", 8, "effect return" },
        NameCase { "Snare Verb", 8, "effect return" },
        NameCase { "FX", 8, "effect return" },
        NameCase { "Aux 2", 8, "effect return" },
        NameCase { "Drum_FX", 8, "effect return" },
        NameCase { "Ambience", 8, "effect return" },
        // 2: an instrument that is led or solo.
        NameCase { "Lead Guitar", 2, "featured part" },
        NameCase { "LD Gtr", 2, "featured part" },
        NameCase { "Piano Solo", 2, "featured part" },
        NameCase { "Sax(solo)", 2, "featured part" },
        // 3: backing vocals come before lead vocals.
        NameCase { "Vocal Double", 3, "backing vocal" },
        NameCase { "BGV 1", 3, "backing vocal" },
        NameCase { "Ad-Lib", 3, "backing vocal" },
        // 4: lead vocals.
        NameCase { "Lead", 1, "lead vocal" },
        NameCase { "Lead_Voc", 1, "lead vocal" },
        NameCase { "Solo Vocal", 1, "lead vocal" },
        NameCase { "Main VX", 1, "lead vocal" },
        NameCase { "lv[2]", 1, "lead vocal" },
        NameCase { "Singer", 1, "lead vocal" },
        NameCase { "Lead Voc", 1, "lead vocal" },
        // 5: featured parts without an instrument word.
        NameCase { "Solo", 2, "featured part" },
        // 6: kick and snare.
        NameCase { "SN top", 2, "kick / snare" },
        NameCase { "Kik In", 2, "kick / snare" },
        NameCase { "BD", 2, "kick / snare" },
        NameCase { "kd.sub", 2, "kick / snare" },
        // 7: bass.
        NameCase { "Bass Guitar", 3, "bass" },
        NameCase { "Sub", 3, "bass" },
        NameCase { "808 Boom", 3, "bass" },
        // 8: drums.
        NameCase { "OH", 4, "drums" },
        NameCase { "Room Mic", 4, "drums" },
        NameCase { "HH/Ride", 4, "drums" },
        NameCase { "Kit", 4, "drums" },
        // 9: guitars and keys.
        NameCase { "Guitar", 5, "guitar / keys" },
        NameCase { "Synth Pad", 5, "guitar / keys" },
        NameCase { "Rhodes", 5, "guitar / keys" },
        NameCase { "Ac Gt", 5, "guitar / keys" },
        // 10: strings and pads.
        NameCase { "Cello", 6, "strings / pad" },
        NameCase { "String Section", 6, "strings / pad" },
        // Whole tokens, not substrings or other separators.
        NameCase { "Subgroup", 5, "unclear name, not played yet" },
        NameCase { "Leader", 5, "unclear name, not played yet" },
        NameCase { "LD", 5, "unclear name, not played yet" },
        NameCase { "Lead,Voc", 5, "unclear name, not played yet" },
        NameCase { "Lead\tVoc", 5, "unclear name, not played yet" },
        NameCase { "Track 3", 5, "unclear name, not played yet" },
        NameCase { "", 5, "unclear name, not played yet" }));

// "lead voc" is a substring test on the name with its separators untouched.
TEST (GuessRank, SubstringsSeeTheSeparators)
{
    juce::String reason;
    // The separators stay in the name for substring tests, so a space matches and an underscore
    // does not.
    EXPECT_EQ (qlui::guessRank ("Lead Voc", unplayed(), reason), 1);
    // Found through the token voc instead.
    EXPECT_EQ (qlui::guessRank ("Lead_Voc", unplayed(), reason), 1);
    // "ad-lib" holds the hyphen, "ad lib" does not.
    EXPECT_EQ (qlui::guessRank ("ad lib", unplayed(), reason), 5);
}

struct SpectrumCase
{
    const char* what;
    Spectrum spectrum;
    int rank;
    const char* reason;
};

class GuessRankBySound : public ::testing::TestWithParam<SpectrumCase>
{
};

TEST_P (GuessRankBySound, FallsBackToTheLoudestBand)
{
    const auto& c = GetParam();
    juce::String reason;
    // "Track 7" matches no name rule, so every case here is decided by the spectrum.
    EXPECT_EQ (qlui::guessRank ("Track 7", c.spectrum, reason), c.rank) << c.what;
    EXPECT_EQ (reason, c.reason) << c.what;
}

Spectrum twoPeaks()
{
    // Bands 2 and 9 are equally loud; the first, band 2, wins and gives the low-end rank 3.
    auto s = loudestAt (9);
    s[2] = -20.0f;
    return s;
}

Spectrum withNaN()
{
    // The NaN in band 0 is skipped, so band 20 is the loudest and gives rank 5.
    auto s = loudestAt (20);
    s[0] = std::numeric_limits<float>::quiet_NaN();
    return s;
}

// The -70 dB threshold is inclusive. Bands 0 to 5 give the low-end rank 3, and band 6 onward gives
// rank 5 "by its sound".
INSTANTIATE_TEST_SUITE_P (
    Steps, GuessRankBySound,
    ::testing::Values (
        SpectrumCase { "not played", unplayed(), 5, "unclear name, not played yet" },
        SpectrumCase { "just below -70 dB", loudestAt (0, -70.01f), 5, "unclear name, not played yet" },
        SpectrumCase { "exactly -70 dB counts as played", loudestAt (0, -70.0f), 3, "low-end sound" },
        SpectrumCase { "band 0", loudestAt (0), 3, "low-end sound" },
        SpectrumCase { "band 5 (147 Hz)", loudestAt (5), 3, "low-end sound" },
        SpectrumCase { "band 6 (191 Hz)", loudestAt (6), 5, "by its sound" },
        SpectrumCase { "band 23", loudestAt (23), 5, "by its sound" },
        SpectrumCase { "a tie: the first loudest band decides", twoPeaks(), 3, "low-end sound" },
        SpectrumCase { "a NaN band is passed over", withNaN(), 5, "by its sound" }));
} // namespace
