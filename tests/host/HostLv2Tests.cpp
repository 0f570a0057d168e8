// The LV2 road: the built bundle by path or by URI, ranks and values as with
// the VST3, and no loader noise from other bundles.

#include "HostRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace hosttest;

namespace
{
class Lv2Render : public ::testing::Test
{
protected:
    void SetUp() override
    {
        input = makeSignal (2, 1.0, [] (double t) { return (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t)); });
        writeWav (scratch.folder.getChildFile ("in.wav"), input);
    }

    HostResult render (const juce::String& plugin, const juce::NamedValueSet& settings)
    {
        auto file = writeSession (scratch.folder, sessionJson ("out", { trackJson ("Alone", "in.wav", settings) }));
        return runHost ({ file.getFullPathName(), "--quiet", "--plugin", plugin });
    }

    int reportedRank() const
    {
        return (int) juce::JSON::parse (scratch.folder.getChildFile ("out/report.json"))["tracks"][0]["rank"];
    }

    ScratchFolder scratch;
    juce::AudioBuffer<float> input;
};

juce::var params (const char* id, const juce::var& value)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (id, value);
    return juce::var (object);
}
} // namespace

TEST_F (Lv2Render, TheBundleLoadsPassesAudioWhenAloneAndShowsItsRank)
{
    auto result = render (QUILLET_LV2_BUNDLE, { { "preset", "Keys: Piano & Keys" } });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto output = readWav (scratch.folder.getChildFile ("out/tracks/01 Alone.wav"));
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (output.getSample (ch, i) - input.getSample (ch, i)));
    EXPECT_LT (worst, 1.0e-5f) << "a copy with no one above it leaves the track as it is";
    EXPECT_EQ (reportedRank(), 5);
}

TEST_F (Lv2Render, TheUriIsFoundBesideTheBuiltBundleAndTakesValues)
{
    auto result = render ("https://voth6.example/plugins/quillet", { { "params", params ("rank", 6) } });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (reportedRank(), 6);

    auto refused = render ("https://voth6.example/plugins/quillet", { { "params", params ("rank", 9) } });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (refused.output.contains ("parameter \"rank\" cannot be 9: it takes one of 1, 2, 3, 4, 5, 6, 7, 8")) << refused.output;
}

TEST_F (Lv2Render, OtherBundlesWarningsStayOutOfTheOutput)
{
    // A broken bundle on the LV2 path makes the loader complain.
    auto broken = scratch.folder.getChildFile ("lv2/broken.lv2");
    broken.createDirectory();
    broken.getChildFile ("manifest.ttl").replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n<urn:broken> a lv2:Plugin ; lv2:binary <nothing.so> ; ;;; garbage\n");
    setenv ("LV2_PATH", scratch.folder.getChildFile ("lv2").getFullPathName().toRawUTF8(), 1);
    auto result = render (QUILLET_LV2_BUNDLE, {});
    unsetenv ("LV2_PATH");
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto lines = juce::StringArray::fromLines (result.output.trim());
    EXPECT_TRUE (lines[0].startsWith ("quillet-host: ") && lines[0].contains ("loader warnings held back")) << result.output;
    EXPECT_TRUE (lines[1].startsWith ("Track ")) << "then the table: " << result.output;
}
