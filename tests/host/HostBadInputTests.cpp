// Bad input: one line naming the problem, a non-zero exit, nothing written.

#include "HostRun.h"

#include <gtest/gtest.h>

using namespace hosttest;

namespace
{
struct BadInput
{
    const char* what;
    const char* session;   // JSON; the folder holds good.wav (48 kHz), other-rate.wav (44.1 kHz) and not-audio.wav
    const char* expected;  // part of the one-line message
    const char* plugin = nullptr;   // a --plugin argument, relative to the folder
};

const BadInput kCases[] = {
    { "missing audio file", R"({"tracks":[{"name":"A","file":"nowhere.wav"}]})", "audio file not found" },
    { "unreadable audio file", R"({"tracks":[{"name":"A","file":"not-audio.wav"}]})", "cannot read audio file" },
    { "different sample rates", R"({"tracks":[{"name":"A","file":"good.wav"},{"name":"B","file":"other-rate.wav"}]})", "sample rates differ" },
    { "unknown preset", R"({"tracks":[{"name":"A","file":"good.wav","preset":"Drums: Cowbell"}]})", "unknown preset \"Drums: Cowbell\"" },
    { "unknown parameter id", R"({"tracks":[{"name":"A","file":"good.wav","params":{"wobble":3}}]})", "unknown parameter id \"wobble\"" },
    { "malformed session", R"({"tracks":[{"name":"A","file":"good.wav"})", "malformed JSON" },
    { "unknown session key", R"({"blocksize":64,"tracks":[{"name":"A","file":"good.wav"}]})", "unknown key \"blocksize\"" },
    { "no tracks", R"({"tracks":[]})", "\"tracks\" must be a non-empty array" },
    { "missing plug-in", R"({"tracks":[{"name":"A","file":"good.wav"}]})", "plug-in not found", "nothing.vst3" },
    { "plug-in that does not load", R"({"tracks":[{"name":"A","file":"good.wav"}]})", "plug-in does not load", "not-audio.wav" },
};

class HostBadInput : public ::testing::TestWithParam<BadInput> {};
} // namespace

TEST_P (HostBadInput, FailsWithOneLineAndWritesNothing)
{
    const auto& bad = GetParam();
    ScratchFolder scratch;
    auto quiet = makeSignal (1, 0.2, [] (double) { return 0.0f; });
    writeWav (scratch.folder.getChildFile ("good.wav"), quiet);
    writeWav (scratch.folder.getChildFile ("other-rate.wav"), quiet, 44100.0);
    scratch.folder.getChildFile ("not-audio.wav").replaceWithText ("just text");
    auto session = scratch.folder.getChildFile ("session.json");
    session.replaceWithText (bad.session);

    juce::StringArray args { session.getFullPathName() };
    if (bad.plugin != nullptr)
        args.addArray ({ "--plugin", scratch.folder.getChildFile (bad.plugin).getFullPathName() });
    auto result = runHost (args);

    EXPECT_NE (result.exitCode, 0) << bad.what;
    auto message = result.output.trimEnd();
    EXPECT_FALSE (message.containsChar ('\n')) << bad.what << ": " << message;
    EXPECT_TRUE (message.startsWith ("quillet-host: ")) << bad.what << ": " << message;
    EXPECT_TRUE (message.contains (bad.expected)) << bad.what << ": " << message;
    EXPECT_FALSE (scratch.folder.getChildFile ("out").exists()) << bad.what;
}

INSTANTIATE_TEST_SUITE_P (Cases, HostBadInput, ::testing::ValuesIn (kCases),
                          [] (const auto& testCase)
                          { return juce::String (testCase.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz ").replaceCharacter (' ', '_').toStdString(); });
