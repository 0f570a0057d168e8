// How a copy is set up before the render: saved state first, then the
// preset, then single parameters, then prepared; the priority in the report
// and the values in the saved states tell.

#include "HostRun.h"
#include "host/PluginState.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hosttest;

namespace
{
class CopySetUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeWav (scratch.folder.getChildFile ("in.wav"), makeSignal (1, 0.5, [] (double) { return 0.0f; }));
    }

    // Renders one track with the given settings into `output`; returns the
    // priority the report reads from the copy's saved state.
    int renderedRank (const juce::String& output, const juce::NamedValueSet& settings)
    {
        auto file = writeSession (scratch.folder, sessionJson (output, { trackJson ("Track", "in.wav", settings) }));
        auto result = runHost ({ file.getFullPathName(), "--quiet" });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        auto report = juce::JSON::parse (scratch.folder.getChildFile (output + "/report.json"));
        return (int) report["tracks"][0]["rank"];
    }

    juce::String stateOf (const juce::String& output)
    {
        return scratch.folder.getChildFile (output + "/states/01 Track.state").getFullPathName();
    }

    static juce::var params (const char* id, const juce::var& value)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty (id, value);
        return juce::var (object);
    }

    ScratchFolder scratch;
};
} // namespace

TEST_F (CopySetUp, ParametersGoOnTopOfThePreset)
{
    EXPECT_EQ (renderedRank ("a", { { "preset", "Drums: Kick" } }), 2);
    EXPECT_EQ (renderedRank ("b", { { "preset", "Drums: Kick" }, { "params", params ("rank", 6) } }), 6);
}

TEST_F (CopySetUp, APresetReplacesARestoredStateEvenTheFirstProgram)
{
    // A state saved with program 0 current and the priority edited to 7:
    // asking for program 0 again must still load it.
    ASSERT_EQ (renderedRank ("edited", { { "preset", "Start: Default (Priority 4)" }, { "params", params ("rank", 7) } }), 7);
    EXPECT_EQ (renderedRank ("restored", { { "state", stateOf ("edited") } }), 7);
    EXPECT_EQ (renderedRank ("reloaded", { { "state", stateOf ("edited") }, { "preset", "Start: Default (Priority 4)" } }), 4);
    EXPECT_EQ (renderedRank ("other", { { "state", stateOf ("edited") }, { "preset", "Vocals: Lead Vocal (Priority 1)" } }), 1);
}

namespace
{
struct Accepted
{
    const char* id;
    juce::var written;
    double held;   // the plain value the copy's saved state then holds
};

const Accepted kAccepted[] = {
    { "rank", 6, 5.0 },                        // choices are held by index
    { "rank", "2", 1.0 },
    { "depth", "up to 8.0 dB", 8.0 },          // the plug-in's own text
    { "depth", "8 dB", 8.0 },
    { "depth", 8.04, 8.0 },                    // snapped to the plug-in's step
    { "depth", 11.96, 12.0 },
    { "output", "-6 dB", -6.0 },
    { "high", "14 kHz", 14000.0 },
    { "high", "14.0 kHz", 14000.0 },
    { "style", "30 / 70", 70.0 },
    { "b1_q", "Q 2.50", 2.5 },
    { "gain_match", true, 1.0 },
    { "gain_match", "off", 0.0 },
    { "lc_slope", "24 dB/oct", 1.0 },
};
} // namespace

TEST_F (CopySetUp, ValuesAreReadAsThePluginReadsThemAndHeldExactly)
{
    juce::Array<juce::var> tracks;
    for (auto& value : kAccepted)
    {
        auto* params = new juce::DynamicObject();
        params->setProperty (value.id, value.written);
        tracks.add (trackJson ("Track " + juce::String (tracks.size() + 1), "in.wav", { { "params", juce::var (params) } }));
    }
    auto file = writeSession (scratch.folder, sessionJson ("out", tracks));
    auto result = runHost ({ file.getFullPathName(), "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    for (int i = 0; i < tracks.size(); ++i)
    {
        const auto& value = kAccepted[i];
        juce::MemoryBlock saved;
        scratch.folder.getChildFile ("out/states").getChildFile (juce::String (i + 1).paddedLeft ('0', 2) + " Track " + juce::String (i + 1) + ".state")
            .loadFileAsData (saved);
        const auto held = host::readPluginState (saved).plainValue (value.id);
        ASSERT_TRUE (held.has_value()) << value.id;
        EXPECT_NEAR (*held, value.held, 1.0e-4 * std::max (1.0, std::abs (value.held)))
            << value.id << " written as " << juce::JSON::toString (value.written, true);
    }
}

TEST (CopyStart, ATrackSetToOutputMinusSixStartsSixDecibelsDownFromItsFirstSample)
{
    ScratchFolder scratch;
    const auto input = makeSignal (1, 0.3, [] (double t) { return (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)); });
    writeWav (scratch.folder.getChildFile ("in.wav"), input);
    auto* params = new juce::DynamicObject();
    params->setProperty ("output", -6);
    auto file = writeSession (scratch.folder, sessionJson ("out", { trackJson ("Quiet", "in.wav", { { "params", juce::var (params) } }) }));
    auto result = runHost ({ file.getFullPathName(), "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto output = readWav (scratch.folder.getChildFile ("out/tracks/01 Quiet.wav"));
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    const auto gain = std::pow (10.0, -6.0 / 20.0);
    for (int i = 0; i < 2400; ++i)
        ASSERT_NEAR (output.getSample (0, i), gain * input.getSample (0, i), 1.0e-4) << "sample " << i;
}
