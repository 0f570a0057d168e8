// The output folder: replaced as a whole by a finished render, left as it
// was by a refused, failed or interrupted one.

#include "HostRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <unistd.h>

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

    for (auto signalNumber : { SIGINT, SIGTERM })
    {
        auto result = interruptHost ({ file.getFullPathName(), "--quiet" }, 500, signalNumber);
        EXPECT_EQ (result.exitCode, 130) << result.output;
        EXPECT_EQ (result.output.trim(), "quillet-host: interrupted; nothing was written");
        EXPECT_EQ (snapshotOf (scratch.folder), withLong);
    }
    EXPECT_NE (before, withLong);
}

namespace
{
// Every file of a folder with its bytes (states only by name: each new copy
// draws a random id), to tell one render's folder from another's.
juce::StringArray contentsOf (const juce::File& folder)
{
    juce::StringArray entries;
    for (auto& file : folder.findChildFiles (juce::File::findFiles, true))
    {
        const auto path = file.getRelativePathFrom (folder);
        juce::MemoryBlock bytes;
        if (! path.startsWith ("states"))
            file.loadFileAsData (bytes);
        entries.add (path + " " + juce::String (bytes.toBase64Encoding().hashCode64()));
    }
    entries.sort (false);
    return entries;
}

juce::StringArray stagingLeftBeside (const juce::File& folder)
{
    juce::StringArray names;
    for (auto& entry : folder.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "." + folder.getFileName() + ".*"))
        names.add (entry.getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST_F (OutputFolder, AKillAtAnyStepOfTheSwitchLeavesTheWholeOldOrTheWholeNewFolderAndTheNextRunCleansUp)
{
    // What the new render holds, another tool's entries beside it.
    ASSERT_EQ (render (1, { "--out", scratch.folder.getChildFile ("reference").getFullPathName() }).exitCode, 0);
    auto reference = scratch.folder.getChildFile ("reference");
    reference.getChildFile ("window.png").replaceWithText ("another tool's picture");
    reference.getChildFile ("notes/today.txt").create();
    reference.getChildFile ("notes/today.txt").replaceWithText ("mine");
    const auto whollyNew = contentsOf (reference);
    auto oneTrack = scratch.folder.getChildFile ("one.json");
    oneTrack.replaceWithText (juce::JSON::toString (sessionJson ("out", { trackJson ("Track 1", "in.wav", {}) })));

    bool sawOld = false, sawNew = false, sawLeftovers = false, finished = false;
    for (int step = 1; step <= 20 && ! finished; ++step)
    {
        ASSERT_EQ (render (3).exitCode, 0);
        out().getChildFile ("window.png").replaceWithText ("another tool's picture");
        out().getChildFile ("notes/today.txt").create();
        out().getChildFile ("notes/today.txt").replaceWithText ("mine");
        const auto whollyOld = contentsOf (out());
        ASSERT_TRUE (stagingLeftBeside (out()).isEmpty()) << "the run before cleaned up after the killed one";

        auto killed = runHost ({ oneTrack.getFullPathName(), "--quiet" }, { "QUILLET_HOST_KILL_AT_COMMIT_STEP=" + juce::String (step) });
        finished = killed.exitCode == 0;
        if (! finished)
        {
            ASSERT_EQ (killed.exitCode, 128 + SIGKILL) << "step " << step << ": " << killed.output;
        }

        const auto now = contentsOf (out());
        EXPECT_TRUE (now == whollyOld || now == whollyNew) << "step " << step << ":\n" << now.joinIntoString ("\n");
        sawOld = sawOld || now == whollyOld;
        sawNew = sawNew || now == whollyNew;
        sawLeftovers = sawLeftovers || ! stagingLeftBeside (out()).isEmpty();
    }
    EXPECT_TRUE (finished) << "the render ends once the hook asks for a step it never takes";
    EXPECT_TRUE (sawOld && sawNew && sawLeftovers);

    ASSERT_EQ (runHost ({ oneTrack.getFullPathName(), "--quiet" }).exitCode, 0);
    EXPECT_EQ (contentsOf (out()), whollyNew);
    EXPECT_TRUE (stagingLeftBeside (out()).isEmpty());
}

TEST_F (OutputFolder, AKilledFirstRenderLeavesNoFolderAndTheNextRunCleansUp)
{
    auto killed = runHost ({ writeSession (scratch.folder, sessionJson ("out", { trackJson ("Track 1", "in.wav", {}) })).getFullPathName(), "--quiet" },
                           { "QUILLET_HOST_KILL_AT_COMMIT_STEP=1" });
    ASSERT_EQ (killed.exitCode, 128 + SIGKILL) << killed.output;
    EXPECT_FALSE (out().exists());
    EXPECT_EQ (stagingLeftBeside (out()).size(), 1);

    ASSERT_EQ (render (1).exitCode, 0);
    EXPECT_TRUE (out().getChildFile ("mix.wav").existsAsFile());
    EXPECT_TRUE (stagingLeftBeside (out()).isEmpty());
}

TEST_F (OutputFolder, OnlyTheStagingFoldersOfEndedRunsAreRemoved)
{
    // Staging names of runs that ended (no such process), of this host and
    // of its earlier versions; a live run's; and names that only look alike.
    const juce::StringArray ended { ".out.999999999.partial", ".out.999999998.old" };
    const juce::StringArray kept { ".out." + juce::String ((int) getpid()) + ".partial", ".out.abc.partial", ".other.999999999.partial",
                                   "out.999999999.partial", ".out.999999999.partial.keep", ".out.1234567890.old" };
    for (auto& name : ended)
        scratch.folder.getChildFile (name).getChildFile ("tracks/01 A.wav").create();
    for (auto& name : kept)
        scratch.folder.getChildFile (name).getChildFile ("mine.txt").create();
    scratch.folder.getChildFile (".out.999999997.old").create();   // a file, not a folder a run makes

    ASSERT_EQ (render (1).exitCode, 0);

    for (auto& name : ended)
        EXPECT_FALSE (scratch.folder.getChildFile (name).exists()) << name;
    for (auto& name : kept)
        EXPECT_TRUE (scratch.folder.getChildFile (name).getChildFile ("mine.txt").existsAsFile()) << name;
    EXPECT_TRUE (scratch.folder.getChildFile (".out.999999997.old").existsAsFile());
}

TEST_F (OutputFolder, TheRenderTimeGoesIntoItsOwnFileAndNeverIntoTheOutputs)
{
    auto timing = scratch.folder.getChildFile ("timing.json");
    auto result = render (2, { "--timing", timing.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto figures = juce::JSON::parse (timing);
    EXPECT_GT ((double) figures["renderSeconds"], 0.0);
    EXPECT_DOUBLE_EQ ((double) figures["lengthSeconds"], 0.3);
    EXPECT_EQ ((int) figures["tracks"], 2);
    EXPECT_FALSE (out().getChildFile ("report.json").loadFileAsString().contains ("renderSeconds"));

    for (auto clash : { out().getChildFile ("report.json"), out().getChildFile ("tracks/time.json"), scratch.folder.getChildFile ("in.wav") })
    {
        const auto before = snapshotOf (scratch.folder);
        auto refused = render (2, { "--timing", clash.getFullPathName() });
        EXPECT_EQ (refused.exitCode, 1) << clash.getFullPathName();
        EXPECT_TRUE (refused.output.contains ("would overwrite an input or an output of the render")) << refused.output;
        EXPECT_EQ (snapshotOf (scratch.folder), before);
    }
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
