// How a copy is set up before the render: saved state first, then the
// preset, then single parameters; the priority in the report tells.

#include "HostRun.h"

#include <gtest/gtest.h>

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
