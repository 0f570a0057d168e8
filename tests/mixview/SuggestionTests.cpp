/*
 * Checks ql::suggestMoves, which takes tracks with a slot, name, rank, per-band levels and current
 * EQ, and returns moves, each a slot, a text and a list of EQ parameter changes. Small builders
 * make spectra, EQ arrays and expected change lists. One parameterised test compares each returned
 * move, in order, with its expected slot, text and changes, putting eq_on = 1 first. Case groups
 * cover who gives way, silence, low cuts, rounding, bell choice, merging of neighbouring cuts, a
 * keeper giving back, and a small mix.
 */
#include "mixview/Suggestions.h"

#include <gtest/gtest.h>

#include <limits>

// Every expected move below was worked out apart from this code: the band
// centres, scores, depths and roundings with a short python3 computation
// of the rules (decimal rounding, halves away from zero), then the chosen
// band and bell of each case checked again by hand.
namespace
{
using Bands = std::array<float, ql::kNumBands>;
using Eq = std::array<float, ql::kEqSize>;

// Every band at floorDb but the listed ones.
Bands bandsOf (float floorDb, std::initializer_list<std::pair<int, float>> levels = {})
{
    Bands bands;
    bands.fill (floorDb);
    for (auto [band, db] : levels)
        bands[(size_t) band] = db;
    return bands;
}

// One loud band.
Bands peakAt (int band, float topDb = -20.0f, float floorDb = -60.0f)
{
    // For example, peakAt(1) is -20 dB at band 1 and -60 dB everywhere else.
    return bandsOf (floorDb, { { band, topDb } });
}

// A loud band with both neighbours 6 dB down, so the smoothed peak is the band itself.
Bands tentAt (int band, float topDb = -20.0f, float floorDb = -60.0f)
{
    // Neighbours outside the band range are skipped, so tentAt(0) raises only band 1.
    auto bands = peakAt (band, topDb, floorDb);
    for (auto k : { band - 1, band + 1 })
        if (k >= 0 && k < ql::kNumBands)
            bands[(size_t) k] = topDb - 6.0f;
    return bands;
}

// Quiet below `firstLoud`, 15 dB under the top from there up, the top at band 12.
Bands guitarFrom (int firstLoud)
{
    // For example, guitarFrom(3) has bands 0..2 at -60, band 3 and up at -35 and band 12 at -20.
    // Band 3 is then the first within 18 dB of the top (15 dB under), while band 2 is 40 dB under.
    auto bands = bandsOf (-60.0f);
    for (int k = firstLoud; k < ql::kNumBands; ++k)
        bands[(size_t) k] = -35.0f;
    bands[12] = -20.0f;
    return bands;
}

Eq eqWith (std::initializer_list<std::pair<int, float>> values)
{
    // Starts from ql::kEqDefaults and overrides only the listed places.
    auto eq = ql::kEqDefaults;
    for (auto [param, value] : values)
        eq[(size_t) param] = value;
    return eq;
}

// EQ array places.
constexpr int lcOn = 1, lcFreq = 2, b1Freq = 6, b1Gain = 7, b2Freq = 9, b2Gain = 10, b3Freq = 12, b3Gain = 13;

ql::SuggestTrack track (int slot, const char* name, int rank, Bands bands, Eq eq = ql::kEqDefaults)
{
    return { slot, name, rank, bands, eq };
}

using Changes = std::vector<std::pair<int, float>>;

Changes lowCut (float hz)
{
    // The low cut's switch and frequency at places 1 and 2, then place 3 set to 0, in that order.
    return { { 1, 1.0f }, { 2, hz }, { 3, 0.0f } };
}

Changes bell (int number, float hz, float gainDb)
{
    // Bell n's frequency place is 6 + 3(n - 1), so 6, 9 and 12 for bells 1 to 3, followed by its
    // gain and a Q of 1.4.
    const auto freq = 6 + 3 * (number - 1);
    return { { freq, hz }, { freq + 1, gainDb }, { freq + 2, 1.4f } };
}

struct Expected
{
    int slot;
    std::string text;
    Changes changes; // after "eq_on" = 1, which every move starts with
};

Expected moveOf (int slot, std::string text, std::initializer_list<Changes> parts)
{
    // Parts are joined in the given order, which the test checks index by index.
    Changes changes;
    for (const auto& part : parts)
        changes.insert (changes.end(), part.begin(), part.end());
    return { slot, std::move (text), std::move (changes) };
}

// A description, the input tracks in order, and the moves expected in order.
struct Case
{
    const char* what;
    std::vector<ql::SuggestTrack> tracks;
    std::vector<Expected> moves;
};

// Lets gtest print a case by its description alone.
void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.what;
}

class SuggestMoves : public ::testing::TestWithParam<Case>
{
};

TEST_P (SuggestMoves, GivesTheMovesWorkedOutByHand)
{
    const auto& c = GetParam();
    const auto moves = ql::suggestMoves (c.tracks);

    // ASSERT, so a wrong count stops the test before moves are indexed against the expectations.
    ASSERT_EQ (moves.size(), c.moves.size());
    for (size_t m = 0; m < moves.size(); ++m)
    {
        const auto& move = moves[m];
        const auto& expected = c.moves[m];
        SCOPED_TRACE (expected.text);

        EXPECT_EQ (move.slot, expected.slot);
        EXPECT_EQ (move.text.toStdString(), expected.text);

        auto changes = expected.changes;
        // Each expected list leaves out eq_on; it is put first here to match the returned changes.
        changes.insert (changes.begin(), { 0, 1.0f });
        ASSERT_EQ (move.changes.size(), changes.size());
        for (size_t i = 0; i < changes.size(); ++i)
        {
            // Every change must target the move's own slot.
            EXPECT_EQ (move.changes[i].slot, expected.slot) << "change " << i;
            EXPECT_EQ (move.changes[i].param, changes[i].first) << "change " << i;
            // Exact float comparison: values must come out as the rounded numbers, such as -4.5
            // and 1530, not merely near them.
            EXPECT_EQ (move.changes[i].value, changes[i].second) << "change " << i;
        }
    }
}

// Rank 1 keeps its sound over rank 3. With equal ranks, the louder track (-17 against -20 dB)
// keeps its sound even when listed second. With equal ranks and levels, the earlier track keeps
// it.
INSTANTIATE_TEST_SUITE_P (
    WhoGivesWay, SuggestMoves,
    ::testing::Values (
        Case { "equal spectra at band 14, ranks 1 and 3: the rank-3 track cuts with bell 2",
               { track (3, "Vox", 1, tentAt (14)), track (7, "Keys", 3, tentAt (14)) },
               { moveOf (7, "Keys: -4.5 dB at 1.5 kHz so the Vox has room", { bell (2, 1530.0f, -4.5f) }) } },
        Case { "equal ranks: the louder track keeps its sound, wherever it is in the list",
               { track (0, "Soft", 4, tentAt (14)), track (1, "Loud", 4, tentAt (14, -17.0f)) },
               { moveOf (0, "Soft: -4.5 dB at 1.5 kHz so the Loud has room", { bell (2, 1530.0f, -4.5f) }) } },
        Case { "equal ranks and energies: the earlier track keeps its sound",
               { track (0, "First", 4, tentAt (14)), track (1, "Second", 4, tentAt (14)) },
               { moveOf (1, "Second: -4.5 dB at 1.5 kHz so the First has room", { bell (2, 1530.0f, -4.5f) }) } }));

// A track is silent when its loudest band is under -70 dB or all its bands are NaN. Silent tracks
// are dropped as keepers and yielders alike, and with one track left no move is made. A single NaN
// band does not silence a track.
INSTANTIATE_TEST_SUITE_P (
    Silence, SuggestMoves,
    ::testing::Values (
        Case { "a loudest band of exactly -70 dB still counts",
               { track (0, "Vox", 1, tentAt (14)), track (1, "Keys", 3, tentAt (14, -70.0f, -110.0f)) },
               { moveOf (1, "Keys: -4.5 dB at 1.5 kHz so the Vox has room", { bell (2, 1530.0f, -4.5f) }) } },
        Case { "just under -70 dB is silent, leaving one track",
               { track (0, "Vox", 1, tentAt (14)), track (1, "Keys", 3, tentAt (14, -70.01f, -110.0f)) },
               {} },
        Case { "a track that never played is dropped",
               { track (0, "Vox", 1, tentAt (14)), track (1, "Keys", 3, bandsOf (-120.0f)) },
               {} },
        Case { "a silent keeper is dropped too, so nobody makes room for it",
               { track (0, "Vox", 1, tentAt (14, -71.0f, -110.0f)), track (1, "Keys", 3, tentAt (14)) },
               {} },
        Case { "a spectrum gone NaN counts as silent",
               { track (0, "Vox", 1, tentAt (14)), track (1, "Keys", 3, bandsOf (std::numeric_limits<float>::quiet_NaN())) },
               {} },
        Case { "one NaN band reads as a very quiet one",
               { track (3, "Vox", 1, tentAt (14)),
                 track (7, "Keys", 3, bandsOf (-60.0f, { { 0, std::numeric_limits<float>::quiet_NaN() }, { 13, -26.0f }, { 14, -20.0f }, { 15, -26.0f } })) },
               { moveOf (7, "Keys: -4.5 dB at 1.5 kHz so the Vox has room", { bell (2, 1530.0f, -4.5f) }) } }));

// Band centres: 3 -> 87.4 Hz, 2 -> 67.3 Hz, 7 -> 247.7 Hz, 8 -> 321.5 Hz;
// 0.8 of them: 69.9, 53.9 (not above 55), 198.2, 257.2 (clamped to 250).
INSTANTIATE_TEST_SUITE_P (
    LowCut, SuggestMoves,
    ::testing::Values (
        Case { "first band within 18 dB is band 3: 70 Hz",
               { track (0, "Kick", 1, peakAt (1)), track (1, "Guitar", 4, guitarFrom (3)) },
               { moveOf (1, "Guitar: low cut at 70 Hz to clear room for the Kick", { lowCut (70.0f) }) } },
        Case { "band 2 would put it at 53.9 Hz: none",
               { track (0, "Kick", 1, peakAt (1)), track (1, "Guitar", 4, guitarFrom (2)) },
               {} },
        Case { "band 7: 198 Hz",
               { track (0, "Kick", 1, peakAt (1)), track (1, "Guitar", 4, guitarFrom (7)) },
               { moveOf (1, "Guitar: low cut at 198 Hz to clear room for the Kick", { lowCut (198.0f) }) } },
        Case { "band 8 or higher: 250 Hz",
               { track (0, "Kick", 1, peakAt (1)), track (1, "Guitar", 4, guitarFrom (8)) },
               { moveOf (1, "Guitar: low cut at 250 Hz to clear room for the Kick", { lowCut (250.0f) }) } },
        Case { "two bass-heavy tracks named with \"and\"",
               { track (0, "Kick", 1, peakAt (1)), track (1, "Bass", 2, peakAt (3)), track (3, "Guitar", 4, guitarFrom (8)) },
               { moveOf (3, "Guitar: low cut at 250 Hz to clear room for the Kick and Bass", { lowCut (250.0f) }) } },
        Case { "three bass-heavy tracks (band 5, 147 Hz, still counts)",
               { track (0, "Kick", 1, peakAt (1)), track (1, "Bass", 2, peakAt (3)), track (2, "Synth", 3, peakAt (5)),
                 track (3, "Guitar", 4, guitarFrom (8)) },
               { moveOf (3, "Guitar: low cut at 250 Hz to clear room for the Kick, Bass and Synth", { lowCut (250.0f) }) } },
        Case { "a low cut already on: none added; a cut at 321.5 Hz stays above 1.6 x 200 Hz",
               { track (0, "Kick", 1, peakAt (1)), track (1, "Lead", 1, tentAt (8)),
                 track (2, "Pad", 2, tentAt (8), eqWith ({ { lcOn, 1.0f }, { lcFreq, 200.0f } })) },
               { moveOf (1, "Lead: low cut at 198 Hz to clear room for the Kick", { lowCut (198.0f) }),
                 moveOf (2, "Pad: -4.5 dB at 321 Hz so the Lead has room", { bell (1, 321.0f, -4.5f) }) } },
        Case { "a low cut already on at 201 Hz: the cut at 321.5 Hz is under 1.6 x 201 Hz and dropped",
               { track (0, "Kick", 1, peakAt (1)), track (1, "Lead", 1, tentAt (8)),
                 track (2, "Pad", 2, tentAt (8), eqWith ({ { lcOn, 1.0f }, { lcFreq, 201.0f } })) },
               { moveOf (1, "Lead: low cut at 198 Hz to clear room for the Kick", { lowCut (198.0f) }) } },
        Case { "a new low cut at 153 Hz drops the cut at 190.9 Hz",
               { track (0, "Kick", 1, peakAt (1)), track (1, "Lead", 1, peakAt (6)),
                 track (2, "Pad", 2, bandsOf (-60.0f, { { 6, -25.0f }, { 12, -20.0f } })) },
               { moveOf (1, "Lead: low cut at 153 Hz to clear room for the Kick", { lowCut (153.0f) }),
                 moveOf (2, "Pad: low cut at 153 Hz to clear room for the Kick", { lowCut (153.0f) }) } }));

// The yielder's band 10 sits m dB under its own top: depth = (m + 10) / 4 + 2.
Case gainCase (const char* what, float m, std::vector<Expected> moves)
{
    // With m = -9, depth = (-9 + 10) / 4 + 2 = 2.25, halfway between 2.0 and 2.5, which rounds
    // away from zero to 2.5; m = -12 gives 1.5, which is raised to 2.
    return { what, { track (0, "Lead", 1, peakAt (10)), track (1, "Pad", 4, bandsOf (-60.0f, { { 20, -20.0f }, { 10, -20.0f + m } })) },
             std::move (moves) };
}

// Two tracks alike, ranks 1 and 2, peaking at `band`: a -4.5 dB cut there.
Case frequencyCase (int band, int bellNumber, float hz, const char* shown)
{
    // Equal tents mean m = 0, so the depth is (0 + 10) / 4 + 2 = 4.5 in every frequency case,
    // leaving only the frequency text and the bell to vary.
    return { shown,
             { track (0, "A", 1, tentAt (band)), track (1, "B", 2, tentAt (band)) },
             { moveOf (1, std::string ("B: -4.5 dB at ") + shown + " so the A has room", { bell (bellNumber, hz, -4.5f) }) } };
}

// Texts show whole hertz below 1 kHz and kHz with one decimal above it, halves away from zero, so
// 1180 Hz reads 1.2 kHz and 4350 Hz reads 4.4 kHz. With the default EQ, band 10 lands on bell 1,
// bands 12 to 15 on bell 2, and bands 18 and 23 on bell 3.
INSTANTIATE_TEST_SUITE_P (
    Rounding, SuggestMoves,
    ::testing::Values (
        frequencyCase (12, 2, 911.0f, "911 Hz"),
        frequencyCase (13, 2, 1180.0f, "1.2 kHz"),
        frequencyCase (15, 2, 1990.0f, "2.0 kHz"),
        frequencyCase (18, 3, 4350.0f, "4.4 kHz"),
        frequencyCase (23, 3, 16000.0f, "16.0 kHz"),
        frequencyCase (10, 1, 541.0f, "541 Hz"),
        gainCase ("depth 3.3 -> -3.5", -4.8f, { moveOf (1, "Pad: -3.5 dB at 541 Hz so the Lead has room", { bell (1, 541.0f, -3.5f) }) }),
        gainCase ("depth 3.2 -> -3.0", -5.2f, { moveOf (1, "Pad: -3.0 dB at 541 Hz so the Lead has room", { bell (1, 541.0f, -3.0f) }) }),
        gainCase ("depth 2.25 -> -2.5", -9.0f, { moveOf (1, "Pad: -2.5 dB at 541 Hz so the Lead has room", { bell (1, 541.0f, -2.5f) }) }),
        gainCase ("depth 1.5 clamped to 2", -12.0f, { moveOf (1, "Pad: -2.0 dB at 541 Hz so the Lead has room", { bell (1, 541.0f, -2.0f) }) }),
        gainCase ("both at their tops: 4.5", 0.0f, { moveOf (1, "Pad: -4.5 dB at 541 Hz so the Lead has room", { bell (1, 541.0f, -4.5f) }) }),
        gainCase ("yielder more than 12 dB down: no clash", -12.5f, {})));

// A rank-3 track with gains on some bells, under a rank-1 track alike.
Case bellsCase (const char* what, Eq eq, std::vector<Expected> moves)
{
    // Vox and Keys share a tent at band 14, so Keys' plain choice is a 4.5 dB cut at 1530 Hz; only
    // which bell carries it, if any, varies.
    return { what, { track (3, "Vox", 1, tentAt (14)), track (7, "Keys", 3, tentAt (14), eq) }, std::move (moves) };
}

// The yielder's cuts: 4.0 at band 20 (7.3 kHz), 3.75 at band 8 (321 Hz), 3.0 at band 12.
Case threePlansCase (const char* what, Eq eq, std::vector<Expected> moves)
{
    // Y, at rank 4, tops at band 17. Band 8 at -23 is 3 dB under that top, giving (-3 + 10) / 4 +
    // 2 = 3.75, which rounds to 4.0.
    return { what,
             { track (0, "A", 1, peakAt (8)), track (1, "B", 1, peakAt (12)), track (2, "C", 1, peakAt (20)),
               track (3, "Y", 4, bandsOf (-60.0f, { { 17, -20.0f }, { 8, -23.0f }, { 12, -26.0f }, { 20, -22.0f } }), eq) },
             std::move (moves) };
}

// A bell is free at exactly 0.1 dB but not at 0.11 or 0.2. The nearest free bell is measured in
// octaves; ties go to the lower frequency, then to the earlier bell. The deepest cut is listed
// first. The shallowest of three cuts gets no bell even with all three bells free, and with one
// bell free only the deepest cut is made. With every bell in use, a planned low cut still goes
// ahead alone.
INSTANTIATE_TEST_SUITE_P (
    Bells, SuggestMoves,
    ::testing::Values (
        bellsCase ("all three bells in use: nothing", eqWith ({ { b1Gain, 0.2f }, { b2Gain, -3.0f }, { b3Gain, 1.0f } }), {}),
        bellsCase ("a bell at exactly 0.1 dB is free", eqWith ({ { b1Gain, 0.1f }, { b2Gain, 0.5f }, { b3Gain, -0.5f } }),
                   { moveOf (7, "Keys: -4.5 dB at 1.5 kHz so the Vox has room", { bell (1, 1530.0f, -4.5f) }) }),
        bellsCase ("the nearest free bell in octaves", eqWith ({ { b1Gain, -0.1f }, { b2Gain, 0.11f } }),
                   { moveOf (7, "Keys: -4.5 dB at 1.5 kHz so the Vox has room", { bell (3, 1530.0f, -4.5f) }) }),
        Case { "all bells in use but a low cut planned: the low cut alone",
               { track (0, "Kick", 1, peakAt (1)), track (3, "Vox", 1, tentAt (14)),
                 track (7, "Keys", 3, tentAt (14), eqWith ({ { b1Gain, 0.2f }, { b2Gain, -3.0f }, { b3Gain, 1.0f } })) },
               { moveOf (3, "Vox: low cut at 250 Hz to clear room for the Kick", { lowCut (250.0f) }),
                 moveOf (7, "Keys: low cut at 250 Hz to clear room for the Kick", { lowCut (250.0f) }) } },
        Case { "equally near bells (80 and 20 Hz around 40 Hz): the lower one",
               { track (0, "A", 1, peakAt (0)), track (1, "B", 2, peakAt (0), eqWith ({ { b1Freq, 80.0f }, { b2Freq, 20.0f } })) },
               { moveOf (1, "B: -4.5 dB at 40 Hz so the A has room", { bell (2, 40.0f, -4.5f) }) } },
        Case { "bells on one frequency: the first",
               { track (0, "A", 1, peakAt (0)),
                 track (1, "B", 2, peakAt (0), eqWith ({ { b1Freq, 40.0f }, { b2Freq, 40.0f }, { b3Freq, 40.0f } })) },
               { moveOf (1, "B: -4.5 dB at 40 Hz so the A has room", { bell (1, 40.0f, -4.5f) }) } },
        threePlansCase ("three cuts: the two deepest get bells, deepest first", ql::kEqDefaults,
                        { moveOf (3, "Y: -4.0 dB at 7.3 kHz so the C has room; -4.0 dB at 321 Hz so the A has room",
                                  { bell (3, 7320.0f, -4.0f), bell (1, 321.0f, -4.0f) }) }),
        threePlansCase ("the nearest bell in use: the next nearest", eqWith ({ { b3Gain, 2.0f } }),
                        { moveOf (3, "Y: -4.0 dB at 7.3 kHz so the C has room; -4.0 dB at 321 Hz so the A has room",
                                  { bell (2, 7320.0f, -4.0f), bell (1, 321.0f, -4.0f) }) }),
        threePlansCase ("one bell free: only the deepest cut", eqWith ({ { b1Gain, 2.0f }, { b3Gain, -1.0f } }),
                        { moveOf (3, "Y: -4.0 dB at 7.3 kHz so the C has room", { bell (2, 7320.0f, -4.0f) }) })));

// Keepers A (rank 1, band 10) and B (rank 2, band 11) over Y, whose bands
// 10 and 11 sit m1 and m2 dB under its top at band 20.
Case mergeCase (const char* what, float m1, float m2, std::vector<Expected> moves)
{
    // Y's depths come from m1 and m2: m1 = -2 gives (-2 + 10) / 4 + 2 = 4.0 at band 10, and m2 =
    // -4 gives 3.5 at band 11.
    return { what,
             { track (0, "A", 1, peakAt (10)), track (1, "B", 2, peakAt (11)),
               track (2, "Y", 5, bandsOf (-60.0f, { { 20, -20.0f }, { 10, -20.0f + m1 }, { 11, -20.0f + m2 } })) },
             std::move (moves) };
}

// Cuts on neighbouring bands merge into one, keeping the deeper cut or, when equal, the first.
// Cuts two bands apart both stay, deepest listed first: 3.5 at 911 Hz before 3.0 at 541 Hz.
INSTANTIATE_TEST_SUITE_P (
    Merging, SuggestMoves,
    ::testing::Values (
        mergeCase ("neighbouring cuts: the later, deeper one wins", -8.0f, -4.0f,
                   { moveOf (2, "Y: -3.5 dB at 702 Hz so the B has room", { bell (2, 702.0f, -3.5f) }) }),
        mergeCase ("neighbouring cuts equally deep: the first stays", -6.0f, -6.0f,
                   { moveOf (2, "Y: -3.0 dB at 541 Hz so the A has room", { bell (1, 541.0f, -3.0f) }) }),
        mergeCase ("neighbouring cuts, the first deeper: it stays", -2.0f, -6.0f,
                   { moveOf (2, "Y: -4.0 dB at 541 Hz so the A has room", { bell (1, 541.0f, -4.0f) }) }),
        Case { "cuts two bands apart: both kept",
               { track (0, "A", 1, peakAt (10)), track (1, "B", 2, peakAt (12)),
                 track (2, "Y", 5, bandsOf (-60.0f, { { 20, -20.0f }, { 10, -26.0f }, { 12, -24.0f } })) },
               { moveOf (2, "Y: -3.5 dB at 911 Hz so the B has room; -3.0 dB at 541 Hz so the A has room",
                         { bell (2, 911.0f, -3.5f), bell (1, 541.0f, -3.0f) }) } }));

// Keys (rank 2): top at band 10, bands 9..16 5 dB down. Pad (rank 3): top at
// band 15, bands 14 and 16 10 dB down. The pad cuts 2 dB at band 14; Keys
// gives back 0.55 x 2, raised to 1.5 dB, at the pad's peak.
Bands keys()
{
    // Keys sits 5 dB under its top at the pad's peak, band 15, inside the 10 dB that the
    // exactly-10 case shows is too far down.
    auto bands = bandsOf (-60.0f);
    for (int k = 9; k <= 16; ++k)
        bands[(size_t) k] = -25.0f;
    bands[10] = -20.0f;
    return bands;
}

// Pad's top at -20 stands 40 dB over its 13th lowest band at -60, far more prominent than the 6
// the give-back needs.
const auto pad = bandsOf (-60.0f, { { 15, -20.0f }, { 14, -30.0f }, { 16, -30.0f } });

Case returnCase (const char* what, int keeperRank, Bands keeper, Bands yielder, std::vector<Expected> moves)
{
    return { what, { track (0, "Keys", keeperRank, keeper), track (1, "Pad", 3, yielder) }, std::move (moves) };
}

// The give-back move is listed first, at band 15's 1990 Hz on bell 2.
const auto giveBack = moveOf (0, "Keys: -1.5 dB at 2.0 kHz so the Pad has its own spot", { bell (2, 1990.0f, -1.5f) });
// Pad at band 14 is 10 dB under its top: (-10 + 10) / 4 + 2 = 2.0 dB.
const auto padCut = moveOf (1, "Pad: -2.0 dB at 1.5 kHz so the Keys has room", { bell (2, 1530.0f, -2.0f) });

// A copy with one band set, used to move single bands of keys().
Bands with (Bands bands, int band, float db)
{
    bands[(size_t) band] = db;
    return bands;
}

// A flatter pad, 5 dB under its top but for bands 0..11 at `lowDb`.
Bands padWithLowerHalfAt (float lowDb)
{
    // A base of -25 with bands 0..11 at lowDb, so with lowDb = -40 the 12 lowest bands are 20 dB
    // under the top and the 13th only 5.
    auto bands = bandsOf (-25.0f, { { 15, -20.0f }, { 14, -22.0f }, { 16, -22.0f } });
    std::fill (bands.begin(), bands.begin() + 12, lowDb);
    return bands;
}

// A give-back needs a keeper ranked below 1, a pad prominence of at least 6, peaks more than one
// band apart, the keeper less than 10 dB down at the pad's peak, and the pad's smoothed peak less
// than 6 dB under its top. Each case sits on one of these edges. Changing the pad's spectrum also
// moves the pad's own cut.
INSTANTIATE_TEST_SUITE_P (
    ReturnCut, SuggestMoves,
    ::testing::Values (
        returnCase ("all four conditions hold", 2, keys(), pad, { giveBack, padCut }),
        returnCase ("a rank-1 keeper never gives back", 1, keys(), pad, { padCut }),
        returnCase ("prominence exactly 6", 2, keys(), bandsOf (-26.0f, { { 15, -20.0f }, { 14, -22.0f }, { 16, -22.0f } }),
                    { giveBack, moveOf (1, "Pad: -3.0 dB at 541 Hz so the Keys has room", { bell (1, 541.0f, -3.0f) }) }),
        returnCase ("prominence 5: the 13th lowest band is 5 dB down, the 12th 20", 2, keys(), padWithLowerHalfAt (-40.0f),
                    { moveOf (1, "Pad: -3.5 dB at 911 Hz so the Keys has room", { bell (2, 911.0f, -3.5f) }) }),
        returnCase ("peaks one band apart", 2, with (with (keys(), 10, -25.0f), 14, -20.0f), pad, { padCut }),
        returnCase ("keeper exactly 10 dB down at the pad's peak", 2, with (keys(), 15, -30.0f), pad, { padCut }),
        returnCase ("pad's smoothed peak exactly 6 dB under its top", 2, keys(),
                    bandsOf (-60.0f, { { 20, -20.0f }, { 14, -26.0f }, { 15, -26.0f }, { 16, -26.0f } }),
                    { moveOf (1, "Pad: -3.0 dB at 1.5 kHz so the Keys has room", { bell (2, 1530.0f, -3.0f) }) })));

// A small band. Kick and bass peak at 52 and 87 Hz; the bass cuts 3 dB at the
// kick's band (score -1.8 beats -2.0 at band 2). Vox and guitar get their low
// cut at band 5 (0.8 x 147 Hz); the guitar cuts 4 dB at the vox's top, band 13.
const Bands kick { -30, -22, -24, -30, -36, -40, -42, -44, -45, -46, -47, -44, -42, -44, -46, -48, -50, -52, -55, -58, -62, -66, -70, -75 };
const Bands bass { -34, -28, -24, -22, -25, -30, -34, -38, -40, -42, -45, -48, -50, -53, -56, -60, -64, -68, -72, -76, -80, -84, -88, -92 };
const Bands vox { -80, -75, -68, -60, -50, -42, -36, -32, -30, -28, -27, -26, -25, -24, -25, -26, -28, -30, -33, -36, -40, -45, -50, -56 };
const Bands guitar { -78, -72, -64, -56, -46, -40, -35, -31, -29, -28, -27, -27, -28, -29, -30, -31, -33, -36, -39, -43, -48, -53, -58, -64 };

// Vox and guitar share one 118 Hz low cut that names both bass-heavy tracks; the guitar's move
// joins its low cut and its bell with a semicolon.
INSTANTIATE_TEST_SUITE_P (
    Band, SuggestMoves,
    ::testing::Values (
        Case { "kick, bass, vox and guitar",
               { track (0, "Kick", 1, kick), track (1, "Bass", 2, bass), track (2, "Vox", 1, vox), track (3, "Guitar", 3, guitar) },
               { moveOf (1, "Bass: -3.0 dB at 52 Hz so the Kick has room", { bell (1, 52.0f, -3.0f) }),
                 moveOf (2, "Vox: low cut at 118 Hz to clear room for the Kick and Bass", { lowCut (118.0f) }),
                 moveOf (3, "Guitar: low cut at 118 Hz to clear room for the Kick and Bass; -4.0 dB at 1.2 kHz so the Vox has room",
                         { lowCut (118.0f), bell (2, 1180.0f, -4.0f) }) } }));

// An empty list and a single track both return no moves.
TEST (SuggestMovesInput, FewerThanTwoTracksGiveNothing)
{
    EXPECT_TRUE (ql::suggestMoves ({}).empty());
    EXPECT_TRUE (ql::suggestMoves ({ track (0, "Vox", 1, tentAt (14)) }).empty());
}
} // namespace
