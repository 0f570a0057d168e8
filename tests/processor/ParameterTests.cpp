/*
 * Checks the processor's parameter layout against a hand-written table, and checks the text shown
 * for parameter values and read back from it. kTable is walked by index alongside getParameters(),
 * so the table's row order must match the processor's parameter order. Other tests cover the EQ
 * slice of the id list, choice and value texts, the free text functions in ql, and how plain
 * values set through setParameter reach the currentParams() snapshot.
 */
#include "processor/PluginProcessor.h"
#include "tests/support/SetParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One expected parameter. start, end, step and skew are compared with the parameter's
// NormalisableRange, defaultValue is in plain units, and version is compared with the version
// hint.
struct ParameterRow
{
    const char* id;
    const char* name;
    float start, end, step, skew, defaultValue;
    const char* label;
    int version;
};

// Returns the skew that puts centre at normalised 0.5, from 0.5 = ((centre - start) / (end -
// start))^skew. For Q over 0.3..8 with centre 1.2, the fraction is 0.9 / 7.7 ≈ 0.117 and the skew
// is ln 0.5 / ln 0.117 ≈ 0.323. centre must lie strictly between start and end, or the result is
// not a finite positive skew.
double skewForCentre (double start, double end, double centre)
{
    return std::log (0.5) / std::log ((centre - start) / (end - start));
}

// The centre is the geometric mean of 30 and 18000, about 735 Hz, so each octave takes equal knob
// travel around the middle.
const double bellFreqSkew = skewForCentre (30, 18000, std::sqrt (30.0 * 18000.0));
const double qSkew = skewForCentre (0.3, 8, 1.2);

// Choices and switches appear with their index range and step 1.
const ParameterRow kTable[] {
    { "rank", "Priority", 0, 7, 1, 1, 3, "", 1 },
    { "depth", "Depth", 0, 12, 0.1f, 1, 4, "dB", 1 },
    { "sensitivity", "Sensitivity", 0, 100, 0.1f, 1, 50, "%", 1 },
    { "speed", "Speed", 0, 100, 0.1f, 1, 50, "", 1 },
    { "focus", "Focus", 0, 100, 0.1f, 1, 40, "", 1 },
    { "low", "Low Limit", 20, 1000, 1, 0.4f, 60, "Hz", 1 },
    { "high", "High Limit", 1000, 20000, 1, 0.4f, 14000, "Hz", 1 },
    { "style", "Style", 0, 100, 0.1f, 1, 0, "", 1 },
    { "listen", "Listen to Cut", 0, 1, 1, 1, 0, "", 1 },
    { "mix", "Mix", 0, 100, 0.1f, 1, 100, "%", 1 },
    { "output", "Output", -24, 24, 0.1f, 1, 0, "dB", 1 },
    { "gain_match", "Gain Match", 0, 1, 1, 1, 0, "", 1 },
    { "eq_on", "EQ On", 0, 1, 1, 1, 1, "", 2 },
    { "lc_on", "Low Cut On", 0, 1, 1, 1, 0, "", 2 },
    { "lc_freq", "Low Cut Freq", 20, 1000, 0.1f, 0.3319f, 80, "Hz", 2 },
    { "lc_slope", "Low Cut Slope", 0, 1, 1, 1, 0, "", 2 },
    { "ls_freq", "Low Shelf Freq", 30, 500, 0.1f, 0.4263f, 120, "Hz", 2 },
    { "ls_gain", "Low Shelf Gain", -18, 18, 0.1f, 1, 0, "dB", 2 },
    { "b1_freq", "Bell 1 Freq", 30, 18000, 0.1f, (float) bellFreqSkew, 300, "Hz", 2 },
    { "b1_gain", "Bell 1 Gain", -18, 18, 0.1f, 1, 0, "dB", 2 },
    { "b1_q", "Bell 1 Q", 0.3f, 8, 0.01f, (float) qSkew, 1, "", 2 },
    { "b2_freq", "Bell 2 Freq", 30, 18000, 0.1f, (float) bellFreqSkew, 1000, "Hz", 2 },
    { "b2_gain", "Bell 2 Gain", -18, 18, 0.1f, 1, 0, "dB", 2 },
    { "b2_q", "Bell 2 Q", 0.3f, 8, 0.01f, (float) qSkew, 1, "", 2 },
    { "b3_freq", "Bell 3 Freq", 30, 18000, 0.1f, (float) bellFreqSkew, 4000, "Hz", 2 },
    { "b3_gain", "Bell 3 Gain", -18, 18, 0.1f, 1, 0, "dB", 2 },
    { "b3_q", "Bell 3 Q", 0.3f, 8, 0.01f, (float) qSkew, 1, "", 2 },
    { "hs_freq", "High Shelf Freq", 1500, 16000, 0.1f, 0.4778f, 8000, "Hz", 2 },
    { "hs_gain", "High Shelf Gain", -18, 18, 0.1f, 1, 0, "dB", 2 },
    { "hc_on", "High Cut On", 0, 1, 1, 1, 0, "", 2 },
    { "hc_freq", "High Cut Freq", 1000, 20000, 0.1f, 0.4078f, 18000, "Hz", 2 },
    { "hc_slope", "High Cut Slope", 0, 1, 1, 1, 0, "", 2 },
    { "compare", "Compare (Dry)", 0, 1, 1, 1, 0, "", 1 },
};
} // namespace

// The size check is an ASSERT so that a length mismatch stops the test before kTable is indexed
// past its end.
TEST (Parameters, MatchTheTableInOrder)
{
    PriorityProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (kTable));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = kTable[i];
        // Every parameter must be a ranged parameter; a null cast aborts this test.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (row.id);

        EXPECT_EQ (p->paramID, row.id);
        // ql::kParamIds must list the ids in the same order as the processor registers them.
        EXPECT_EQ (juce::String (ql::kParamIds[(size_t) i]), row.id);
        // A limit of 100 characters keeps the full name from being shortened.
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), row.label);
        EXPECT_EQ (p->getVersionHint(), row.version);

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        // Skews are compared loosely because the table holds rounded literals such as 0.3319 and
        // float casts of computed values.
        EXPECT_NEAR (range.skew, row.skew, 1e-4);
        EXPECT_FALSE (range.symmetricSkew);
        // The default is held normalised, so it is mapped back to plain units before comparing
        // with the table's default.
        EXPECT_NEAR (range.convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1e-3);

        // Only float parameters have their step compared; the step 1 that the table gives choices
        // and switches is not checked.
        if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)
        {
            EXPECT_FLOAT_EQ (range.interval, row.step);
        }
    }
}

// kEqIds must equal kParamIds from index 12 (eq_on) onward, so EQ slot k is parameter 12 + k; for
// example, eq[10] is b2_gain at index 22.
TEST (Parameters, EqIdsFollowTheParameterOrder)
{
    for (size_t k = 0; k < ql::kEqIds.size(); ++k)
        EXPECT_STREQ (ql::kEqIds[k], ql::kParamIds[12 + k]);

    PriorityProcessor processor;
    // A fresh processor's EQ snapshot must hold exactly ql::kEqDefaults.
    const auto eq = processor.currentParams().eq;

    for (size_t k = 0; k < ql::kEqSize; ++k)
        EXPECT_FLOAT_EQ (eq[k], ql::kEqDefaults[k]) << ql::kEqIds[k];
}

// Choice texts are one-based: rank's stored default 3 shows "4". The slope choices show their
// slopes, index 0 as "12 dB/oct" and index 1 as "24 dB/oct".
TEST (Parameters, ChoiceTextsAreTheChoices)
{
    PriorityProcessor processor;
    EXPECT_EQ (processor.apvts.getParameter ("rank")->getCurrentValueAsText(), "4");
    EXPECT_EQ (processor.apvts.getParameter ("lc_slope")->getCurrentValueAsText(), "12 dB/oct");
    EXPECT_EQ (processor.apvts.getParameter ("hc_slope")->getText (1.0f, 100), "24 dB/oct");
}

struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

// Each TextCase is a plain value and the exact text the parameter must show for it.
class ValueTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P (ValueTexts, ReadAsTheHostShowsThem)
{
    PriorityProcessor processor;
    const auto& c = GetParam();
    auto* p = processor.apvts.getParameter (c.id);
    ASSERT_NE (p, nullptr);
    // Texts are shown for values the parameter can hold; test them unsnapped.
    EXPECT_EQ (p->getText (p->getNormalisableRange().convertTo0to1 (c.value), 100), c.text);
}

// The cases pin each band edge: speed is Slow below 25, Medium from 25, Fast from 60 and Instant
// from 85; focus is Broad below 30, Balanced from 30 and Surgical from 70. Hz values show as whole
// Hz below 1000, with two kHz decimals below 10 kHz and one decimal above. Gains carry "+" only
// above zero, and percents drop the decimal when whole. The name lambda adds the index because ids
// repeat.
INSTANTIATE_TEST_SUITE_P (
    AllKinds, ValueTexts,
    ::testing::Values (
        TextCase { "speed", 24.9f, "Slow" }, TextCase { "speed", 25, "Medium" },
        TextCase { "speed", 59.9f, "Medium" }, TextCase { "speed", 60, "Fast" },
        TextCase { "speed", 84.9f, "Fast" }, TextCase { "speed", 85, "Instant" },
        TextCase { "focus", 29.9f, "Broad" }, TextCase { "focus", 30, "Balanced" },
        TextCase { "focus", 69.9f, "Balanced" }, TextCase { "focus", 70, "Surgical" },
        TextCase { "style", 0, "Frequencies" }, TextCase { "style", 30, "70 / 30" },
        TextCase { "style", 50, "50 / 50" }, TextCase { "style", 99.6f, "Volume" },
        TextCase { "low", 60, "60 Hz" }, TextCase { "high", 1000, "1.00 kHz" },
        TextCase { "high", 1500, "1.50 kHz" }, TextCase { "high", 10000, "10.0 kHz" },
        TextCase { "hc_freq", 18000, "18.0 kHz" }, TextCase { "depth", 4, "up to 4.0 dB" },
        TextCase { "depth", 0, "up to 0.0 dB" }, TextCase { "b1_gain", 0, "0.0 dB" },
        TextCase { "b1_gain", 0.1f, "+0.1 dB" }, TextCase { "ls_gain", -3, "-3.0 dB" },
        TextCase { "output", 0, "0.0 dB" }, TextCase { "output", -24, "-24.0 dB" },
        TextCase { "b2_q", 1, "Q 1.00" }, TextCase { "b3_q", 0.3f, "Q 0.30" },
        TextCase { "mix", 100, "100%" }, TextCase { "sensitivity", 33.3f, "33.3%" },
        TextCase { "sensitivity", 50, "50%" }, TextCase { "sensitivity", 50.1f, "50.1%" }),
    [] (const auto& test) { return std::string (test.param.id) + "_" + std::to_string (test.index); });

// What a parameter shows reads back as the value shown, so a host's or a
// value box's text entry of it changes nothing. (Speed and focus show names
// that stand for ranges of values.)
TEST (Parameters, ShownTextsReadBackAsTheValueTheyShow)
{
    // Named bands read back as their lower edge: speed 70 shows "Fast", which reads back as 60,
    // and 60 also shows "Fast", so the text is unchanged.
    PriorityProcessor processor;
    const std::pair<const char*, float> cases[] { { "depth", 4.0f }, { "depth", 11.9f }, { "sensitivity", 33.3f },
                                                  { "low", 60.0f }, { "high", 1500.0f }, { "high", 14000.0f },
                                                  { "style", 0.0f }, { "style", 30.0f }, { "style", 100.0f },
                                                  { "mix", 100.0f }, { "output", -24.0f }, { "b1_gain", 0.1f },
                                                  { "ls_gain", -3.0f }, { "b2_q", 0.7f }, { "hc_freq", 18000.0f },
                                                  { "speed", 10.0f }, { "speed", 50.0f }, { "speed", 70.0f },
                                                  { "speed", 99.0f }, { "focus", 50.0f }, { "focus", 90.0f } };
    for (const auto& [id, value] : cases)
    {
        auto* p = processor.apvts.getParameter (id);
        const auto shown = p->getText (p->convertTo0to1 (value), 100);
        // getValueForText returns a normalised value, so it is converted to plain units before
        // being shown again.
        const auto readBack = p->convertFrom0to1 (p->getValueForText (shown));
        EXPECT_EQ (p->getText (p->convertTo0to1 (readBack), 100), shown) << id << " read back as " << readBack;
    }
}

// ql::valueFromText accepts a bare number, a k, Hz or kHz multiplier, padding spaces, a "Q "
// prefix and the name "Volume", which is 100.
TEST (Parameters, PlainNumbersAndUnitsAreTakenAsTyped)
{
    for (auto [text, value] : { std::pair { "8", 8.0f }, std::pair { "-3.5", -3.5f }, std::pair { "12k", 12000.0f },
                                std::pair { "440 Hz", 440.0f }, std::pair { " 2.5 kHz ", 2500.0f },
                                std::pair { "Q 0.7", 0.7f }, std::pair { "Volume", 100.0f } })
        EXPECT_FLOAT_EQ (ql::valueFromText (text), value) << text;
}

// readValueText returns an empty optional for texts with no value. A number is required, so "12
// dB/oct" and "up to dB" fail. "70 / 30" reads as its second number, 30, and band names match in
// any case, giving the lower edge of each band: "Fast" is 60 and "SURGICAL" is 70.
TEST (Parameters, TextsThatNameNoValueReadAsNothing)
{
    const std::pair<const char*, std::optional<float>> cases[] {
        { "banana", {} }, { "", {} }, { "   ", {} }, { "-", {} }, { ".", {} }, { "Q", {} }, { "kHz", {} },
        { "up to dB", {} }, { "a / b", {} }, { "12 dB/oct", {} },
        { "2.50 kHz", 2500.0f }, { "Q 2.00", 2.0f }, { "+3.5 dB", 3.5f }, { "50.1%", 50.1f },
        { "70 / 30", 30.0f }, { "Fast", 60.0f }, { "SURGICAL", 70.0f }, { "frequencies", 0.0f },
    };
    for (const auto& [text, value] : cases)
    {
        const auto read = ql::readValueText (text);
        // Presence is compared first, and values only when both sides have one, so a missing value
        // is never dereferenced.
        EXPECT_EQ (read.has_value(), value.has_value()) << "'" << text << "'";
        if (read && value)
        {
            EXPECT_FLOAT_EQ (*read, *value) << text;
        }
    }
}

TEST (Parameters, TextFunctionsAtValuesBetweenSteps)
{
    // Values the ranges cannot hold, but the text functions still define.
    EXPECT_EQ (ql::styleText (0.4f), "Frequencies");
    // At 2.5 the split shows as "98 / 2".
    EXPECT_EQ (ql::styleText (2.5f), "98 / 2");
    // The choice between Hz and kHz is made on the unrounded value: 999.6 stays in Hz and rounds
    // to "1000 Hz", while 9999.9 takes the below-10 kHz form with two decimals and shows "10.00
    // kHz".
    EXPECT_EQ (ql::hzText (999.6f), "1000 Hz");
    EXPECT_EQ (ql::hzText (9999.9f), "10.00 kHz");
}

// A stored choice index of rank, paired with the one-based rank that the snapshot must report.
struct RankCase
{
    float stored;
    int rank;
};

// Each snapshot rank is the stored index plus one, so stored values 0 to 7 become ranks 1 to 8.
TEST (Parameters, SnapshotMapsStoredValues)
{
    using testing_support::setParameter;
    PriorityProcessor processor;

    for (auto c : { RankCase { 3, 4 }, RankCase { 7, 8 }, RankCase { 0, 1 } })
    {
        setParameter (processor, "rank", c.stored);
        EXPECT_EQ (processor.currentParams().rank, c.rank) << c.stored;
    }

    const auto setPlain = [&] (const char* id, float value) { setParameter (processor, id, value); };

    setPlain ("depth", 7.5f);
    setPlain ("sensitivity", 20);
    setPlain ("speed", 90);
    setPlain ("focus", 10);
    setPlain ("low", 150);
    setPlain ("high", 9000);
    setPlain ("style", 60);
    setPlain ("b2_gain", -4.5f);

    // Percent parameters reach the snapshot divided by 100 (sensitivity 20 becomes 0.2), while dB
    // and Hz values pass through unchanged.
    const auto p = processor.currentParams();
    EXPECT_DOUBLE_EQ (p.depthDb, 7.5);
    EXPECT_NEAR (p.sensitivity, 0.2, 1e-6);
    EXPECT_NEAR (p.speed, 0.9, 1e-6);
    EXPECT_NEAR (p.focus, 0.1, 1e-6);
    EXPECT_DOUBLE_EQ (p.lowHz, 150);
    EXPECT_DOUBLE_EQ (p.highHz, 9000);
    EXPECT_NEAR (p.style, 0.6, 1e-6);
    // eq[10] is b2_gain, because the EQ slice starts at parameter index 12.
    EXPECT_FLOAT_EQ (p.eq[10], -4.5f);
    // With no "targets" property set on the state, the snapshot counts no targets.
    EXPECT_EQ (p.targetCount, 0);
}
