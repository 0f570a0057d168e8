// Bad input: one line naming the problem, a non-zero exit, nothing written.

#include "HostRun.h"
#include "host/PluginState.h"

#include <gtest/gtest.h>

using namespace hosttest;

namespace
{
struct BadInput
{
    const char* what;
    juce::String session;   // JSON; the folder holds the files that BadInputFolder writes
    const char* expected;   // part of the one-line message
    const char* plugin = nullptr;   // a --plugin argument, relative to the folder unless it is a URI
};

juce::String oneTrack (const char* settings, const char* file = "good.wav")
{
    return juce::String (R"({"tracks":[{"name":"A","file":")") + file + "\"" + settings + "}]}";
}

juce::String withParams (const char* params)
{
    return oneTrack ((juce::String (R"(,"params":)") + params).toRawUTF8());
}

const BadInput kCases[] = {
    // Files
    { "missing audio file", oneTrack ("", "nowhere.wav"), "audio file not found" },
    { "unreadable audio file", oneTrack ("", "not-audio.wav"), "this build reads WAV and AIFF files only, not FLAC" },
    { "twelve bit samples", oneTrack ("", "twelve-bit.wav"), "has 12-bit samples" },
    { "a rate of one hertz", oneTrack ("", "one-hertz.wav"), "is at 1 Hz; the plug-in runs at 22050 to 192000 Hz" },
    { "a rate of two gigahertz", oneTrack ("", "two-gigahertz.wav"), "is at 2000000000 Hz" },
    { "different sample rates", R"({"tracks":[{"name":"A","file":"good.wav"},{"name":"B","file":"other-rate.wav"}]})", "sample rates differ" },
    { "garbage state file", oneTrack (R"(,"state":"garbage.state")"), "holds no saved state of this plug-in" },
    { "deeply nested state file", oneTrack (R"(,"state":"nested.state")"), "holds no saved state of this plug-in" },
    { "state file with a processing instruction", oneTrack (R"(,"state":"instruction.state")"), "holds no saved state of this plug-in" },
    { "missing state file", oneTrack (R"(,"state":"nowhere.state")"), "state file not found" },

    // Session shapes
    { "malformed session", R"({"tracks":[{"name":"A","file":"good.wav"})", "malformed JSON" },
    { "session that is an array", "[]", "the session must be a JSON object" },
    { "session that is an array of one", "[1]", "the session must be a JSON object" },
    { "track that is an array", R"({"tracks":[[]]})", "track 1 is not an object" },
    { "params that are an array", withParams ("[]"), "\"params\" must be an object" },
    { "session nested deeply", juce::String::repeatedString ("[", 100000), "nested too deeply" },
    { "track name on two lines", R"({"tracks":[{"name":"A\nB","file":"good.wav"}]})", "must be one line of text" },
    { "unknown session key", R"({"blocksize":64,"tracks":[{"name":"A","file":"good.wav"}]})", "unknown key \"blocksize\"" },
    { "no tracks", R"({"tracks":[]})", "\"tracks\" must be a non-empty array" },
    { "input where the render writes", R"({"output":".","tracks":[{"name":"A","file":"tracks/stem.wav"}]})", "holds an input of this run where the render writes" },

    // The plug-in and its values
    { "unknown preset", oneTrack (R"(,"preset":"Drums: Cowbell")"),
      "unknown preset \"Drums: Cowbell\"; the presets are \"Start: Default (Priority 4)\", \"Vocals: Lead Vocal (Priority 1)\"" },
    { "unknown parameter id", withParams (R"({"wobble":3})"), "unknown parameter id \"wobble\"" },
    { "rank above eight", withParams (R"({"rank":12})"), "parameter \"rank\" cannot be 12: it takes one of 1, 2, 3, 4, 5, 6, 7, 8" },
    { "rank zero", withParams (R"({"rank":0})"), "parameter \"rank\" cannot be 0: it takes one of 1, 2" },
    { "negative rank", withParams (R"({"rank":-3})"), "parameter \"rank\" cannot be -3: it takes one of" },
    { "fractional rank", withParams (R"({"rank":6.6})"), "parameter \"rank\" cannot be 6.6: it takes one of" },
    { "rank as a word", withParams (R"({"rank":"loud"})"), "parameter \"rank\" cannot be \"loud\": it takes one of" },
    { "rank as a switch", withParams (R"({"rank":true})"), "parameter \"rank\" cannot be true: it takes one of" },
    { "depth as a word", withParams (R"({"depth":"deep"})"), "parameter \"depth\" cannot be \"deep\": it takes a number from 0 to 12 dB" },
    { "depth above its range", withParams (R"({"depth":20})"), "parameter \"depth\" cannot be 20: it takes a number from 0 to 12 dB" },
    { "depth with a foreign unit", withParams (R"({"depth":"8 Hz"})"), "parameter \"depth\" cannot be \"8 Hz\"" },
    { "output below its range", withParams (R"({"output":-30})"), "parameter \"output\" cannot be -30: it takes a number from -24 to 24 dB" },
    { "high limit below its range", withParams (R"({"high":"600 Hz"})"), "parameter \"high\" cannot be \"600 Hz\": it takes a number from 1000 to 20000 Hz" },
    { "switch as a word", withParams (R"({"gain_match":"maybe"})"), "parameter \"gain_match\" cannot be \"maybe\": it takes true or false" },
    { "slope by number", withParams (R"({"lc_slope":12})"), "parameter \"lc_slope\" cannot be 12: it takes one of 12 dB/oct, 24 dB/oct" },
    { "missing plug-in", oneTrack (""), "plug-in not found", "nothing.vst3" },
    { "plug-in that does not load", oneTrack (""), "plug-in does not load", "not-audio.wav" },
    { "unknown LV2 URI", oneTrack (""), "LV2 plug-in urn:nothing:here not found; looked in", "urn:nothing:here" },
};

class HostBadInput : public ::testing::TestWithParam<BadInput>
{
protected:
    void SetUp() override
    {
        auto quiet = makeSignal (1, 0.2, [] (double) { return 0.0f; });
        writeWav (file ("good.wav"), quiet);
        file ("tracks").createDirectory();
        writeWav (file ("tracks/stem.wav"), quiet);
        writeWav (file ("other-rate.wav"), quiet, 44100.0);
        file ("not-audio.wav").replaceWithText ("just text");
        writePcmWav (file ("twelve-bit.wav"), 48000, 12, 1, 4800);
        writePcmWav (file ("one-hertz.wav"), 1, 16, 1, 4800);
        writePcmWav (file ("two-gigahertz.wav"), 2000000000u, 16, 1, 4800);
        file ("garbage.state").replaceWithText ("just text");
        const auto nested = host::stateBlockOf ("<?xml version=\"1.0\"?> " + juce::String::repeatedString ("<a>", 100000)
                                        + juce::String::repeatedString ("</a>", 100000));
        file ("nested.state").replaceWithData (nested.getData(), nested.getSize());
        const auto instruction = host::stateBlockOf ("<?xml version=\"1.0\"?> <?work x?><VST3PluginState/>");
        file ("instruction.state").replaceWithData (instruction.getData(), instruction.getSize());
    }

    juce::File file (const char* name) const { return scratch.folder.getChildFile (name); }

    ScratchFolder scratch;
};
} // namespace

TEST_P (HostBadInput, FailsWithOneLineAndWritesNothing)
{
    const auto& bad = GetParam();
    auto session = file ("session.json");
    session.replaceWithText (bad.session);
    const auto before = snapshotOf (scratch.folder);

    juce::StringArray args { session.getFullPathName() };
    if (bad.plugin != nullptr)
        args.addArray ({ "--plugin", juce::String (bad.plugin).startsWith ("urn:") ? juce::String (bad.plugin)
                                                                                  : file (bad.plugin).getFullPathName() });
    auto result = runHost (args);

    EXPECT_EQ (result.exitCode, 1) << bad.what;
    auto message = result.output.trimEnd();
    EXPECT_FALSE (message.containsChar ('\n')) << bad.what << ": " << message;
    EXPECT_TRUE (message.startsWith ("quillet-host: ")) << bad.what << ": " << message;
    EXPECT_TRUE (message.contains (bad.expected)) << bad.what << ": " << message;
    EXPECT_EQ (snapshotOf (scratch.folder), before) << bad.what;
}

INSTANTIATE_TEST_SUITE_P (Cases, HostBadInput, ::testing::ValuesIn (kCases),
                          [] (const auto& testCase)
                          { return juce::String (testCase.param.what).toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 ").replaceCharacter (' ', '_').toStdString(); });
