// The output folder: replaced as a whole by a finished render, left as it
// was by a refused, failed or interrupted one.

#include "HostRun.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hosttest;

namespace
{
class OutputFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeWav (scratch.folder.getChildFile ("in.wav"), makeSignal (1, 0.3, [] (double t) { return (float) (0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t)); }));
    }

    // Renders that many tracks into out/; the session file is kept when it
    // already holds them, so that a snapshot of the folder stays valid.
    HostResult render (int tracks, const juce::StringArray& extra = {})
    {
        juce::Array<juce::var> list;
        for (int i = 1; i <= tracks; ++i)
            list.add (trackJson ("Track " + juce::String (i), "in.wav", {}));
        auto file = scratch.folder.getChildFile ("session.json");
        const auto text = juce::JSON::toString (sessionJson ("out", list));
        if (file.loadFileAsString() != text)
            file.replaceWithText (text);
        juce::StringArray args { file.getFullPathName(), "--quiet" };
        args.addArray (extra);
        return runHost (args);
    }

    juce::StringArray namesIn (const juce::String& folder) const
    {
        juce::StringArray names;
        auto root = scratch.folder.getChildFile (folder);
        for (auto& file : root.findChildFiles (juce::File::findFiles, true))
            names.add (file.getRelativePathFrom (root));
        names.sort (false);
        return names;
    }

    juce::File out() const { return scratch.folder.getChildFile ("out"); }

    ScratchFolder scratch;
};
} // namespace

TEST_F (OutputFolder, ARenderIntoAUsedFolderLeavesExactlyItsOwnFiles)
{
    ASSERT_EQ (render (3).exitCode, 0);
    auto result = render (1);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    EXPECT_EQ (namesIn ("out"), juce::StringArray ({ "give-way.png", "mix.wav", "report.json", "states/01 Track 1.state", "tracks/01 Track 1.wav" }));
    EXPECT_TRUE (scratch.folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").isEmpty()) << "no staging left behind";
}

TEST_F (OutputFolder, FilesBesideTheRendersOwnAreLeftAlone)
{
    ASSERT_EQ (render (3).exitCode, 0);
    out().getChildFile ("window.png").replaceWithText ("another tool's picture");
    auto result = render (1);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    EXPECT_EQ (namesIn ("out"), juce::StringArray ({ "give-way.png", "mix.wav", "report.json", "states/01 Track 1.state",
                                                     "tracks/01 Track 1.wav", "window.png" }));
    EXPECT_EQ (out().getChildFile ("window.png").loadFileAsString(), "another tool's picture");
}

TEST_F (OutputFolder, ForeignFilesWhereTheRenderWritesAreRefusedUnlessOverwritten)
{
    out().getChildFile ("tracks").createDirectory();
    out().getChildFile ("tracks/notes.txt").replaceWithText ("mine");
    ASSERT_EQ (render (1).exitCode, 1);
    const auto before = snapshotOf (scratch.folder);

    auto refused = render (1);
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (refused.output.trim().contains ("holds tracks with files this host did not write")) << refused.output;
    EXPECT_FALSE (refused.output.trim().containsChar ('\n')) << refused.output;
    EXPECT_EQ (snapshotOf (scratch.folder), before);

    auto replaced = render (1, { "--overwrite" });
    ASSERT_EQ (replaced.exitCode, 0) << replaced.output;
    EXPECT_EQ (namesIn ("out/tracks"), juce::StringArray ({ "01 Track 1.wav" }));
}

TEST_F (OutputFolder, AnInterruptedRenderLeavesTheFolderAsItWas)
{
    ASSERT_EQ (render (1).exitCode, 0);
    const auto before = snapshotOf (scratch.folder);

    // Eight copies over 60 s take a good while to render; the interrupt
    // arrives long before the end.
    writeWav (scratch.folder.getChildFile ("long.wav"), makeSignal (1, 60.0, [] (double t) { return (float) (0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t)); }));
    juce::Array<juce::var> tracks;
    for (int i = 0; i < 8; ++i)
        tracks.add (trackJson ("Track " + juce::String (i + 1), "long.wav", { { "preset", "Keys: Piano & Keys" } }));
    auto file = scratch.folder.getChildFile ("long.json");
    file.replaceWithText (juce::JSON::toString (sessionJson ("out", tracks)));
    const auto withLong = snapshotOf (scratch.folder);

    EXPECT_EQ (interruptHost ({ file.getFullPathName(), "--quiet" }, 1500), 130);
    EXPECT_EQ (snapshotOf (scratch.folder), withLong);
    EXPECT_NE (before, withLong);
}

TEST_F (OutputFolder, ALongTrackNameRendersWithAFileNameThatFits)
{
    // 168 characters, 252 bytes: longer than a VST3 channel name and than a file name may be.
    const auto name = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 ")), 42);
    auto file = writeSession (scratch.folder, sessionJson ("out", { trackJson (name, "in.wav", {}) }));
    auto result = runHost ({ file.getFullPathName(), "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto written = out().getChildFile ("tracks").findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (written.size(), 1);
    EXPECT_TRUE (written[0].getFileName().startsWith ("01 \xc3\xa9t\xc3\xa9"));
    EXPECT_LE (written[0].getFileName().getNumBytesAsUTF8(), 128u);
    EXPECT_EQ (juce::JSON::parse (out().getChildFile ("report.json"))["tracks"][0]["name"].toString(), name);
}
