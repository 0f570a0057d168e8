// Renders short sessions through the built VST3, several copies in one
// host process, and checks what comes out.

#include "HostRun.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hosttest;

namespace
{
// Every signal, and so every rendered track, is this long: 4.0 s at 48 kHz is 192000 samples.
constexpr double kSeconds = 4.0;
constexpr double kBurstFrom = 1.0, kBurstTo = 2.0;   // where the lead sings over the keys

double sine (double hz, double t) { return std::sin (2.0 * juce::MathConstants<double>::pi * hz * t); }

// 20 ms fades, so the burst's edges do not splash into every band.
double burstGain (double t)
{
    // Each ramp runs from 0 to 1 over 20 ms and is clamped outside it; at t = 1.01 s, in is 0.5
    // and out is 1, giving 0.5, while at 1.5 s both are 1.
    auto in = juce::jlimit (0.0, 1.0, (t - kBurstFrom) / 0.02);
    auto out = juce::jlimit (0.0, 1.0, (kBurstTo - t) / 0.02);
    return juce::jmin (in, out);
}

// Converts an amplitude ratio to decibels: 0.5 gives about -6.02 dB, 1.0 gives 0.
double db (double ratio) { return 20.0 * std::log10 (ratio); }

// Lead (priority 1): a steady 200 Hz tone, and a 2 kHz line from 1 s to 2 s.
// Keys (priority 5): steady 2 kHz and 8 kHz tones, so they collide with the
// lead at 2 kHz while it sings. Bass (priority 3): a steady 60 Hz tone.
class CollidingTracks : public ::testing::Test
{
protected:
    // Writes the stems where the sessions' relative file names point; the buffers stay as the
    // reference for the rendered tracks.
    void SetUp() override
    {
        // Lead and bass are mono, keys stereo; the peaks stay at 0.5 for the lead (0.2 + 0.3) and
        // 0.3 for keys and bass.
        lead = makeSignal (1, kSeconds, [] (double t) { return (float) (0.2 * sine (200, t) + 0.3 * burstGain (t) * sine (2000, t)); });
        keys = makeSignal (2, kSeconds, [] (double t) { return (float) (0.2 * sine (2000, t) + 0.1 * sine (8000, t)); });
        bass = makeSignal (1, kSeconds, [] (double t) { return (float) (0.3 * sine (60, t)); });
        writeWav (scratch.folder.getChildFile ("lead.wav"), lead);
        writeWav (scratch.folder.getChildFile ("keys.wav"), keys);
        writeWav (scratch.folder.getChildFile ("bass.wav"), bass);
    }

    // The output name is relative, and the tests read it back as a child of the scratch folder.
    HostResult renderWithPresets (const juce::String& output)
    {
        auto file = writeSession (scratch.folder, sessionJson (output, {
            trackJson ("Lead Vox", "lead.wav", { { "preset", "Vocals: Lead Vocal (Priority 1)" } }),
            trackJson ("Keys", "keys.wav", { { "preset", "Keys: Piano & Keys" } }),
            trackJson ("Bass", "bass.wav", { { "preset", "Bass: Synth Bass" } }) }));
        return runHost ({ file.getFullPathName(), "--quiet" });
    }

    juce::AudioBuffer<float> rendered (const juce::String& output, const juce::String& name)
    {
        // An unreadable track gives an empty buffer, which the length assertions then reject.
        return readWav (scratch.folder.getChildFile (output).getChildFile ("tracks").getChildFile (name));
    }

    ScratchFolder scratch;
    juce::AudioBuffer<float> lead, keys, bass;
};
} // namespace

TEST_F (CollidingTracks, TopPriorityStaysUnchangedWhileLowerPriorityGivesWayOnlyWhereItCollides)
{
    auto result = renderWithPresets ("out");
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // Rendered tracks are named by their position in the session, not by rank.
    auto leadOut = rendered ("out", "01 Lead Vox.wav");
    ASSERT_EQ (leadOut.getNumSamples(), lead.getNumSamples());
    ASSERT_EQ (leadOut.getNumChannels(), 2) << "a mono track plays through mono in, stereo out";
    // Every sample of both channels must match the mono input within 1e-5, so any gain, filtering
    // or delay on the top-priority track fails here.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < lead.getNumSamples(); ++i)
            ASSERT_NEAR (leadOut.getSample (ch, i), lead.getSample (0, i), 1.0e-5f) << "channel " << ch << ", sample " << i;

    auto keysOut = rendered ("out", "02 Keys.wav");
    ASSERT_EQ (keysOut.getNumSamples(), keys.getNumSamples());
    // Level change of one tone between the rendered keys and the dry keys over a window. Each
    // window holds whole cycles, e.g. 1.3 to 1.9 s is 28800 samples and 1200 cycles of 2 kHz, so
    // the window's edges add no error.
    auto change = [&] (double hz, double from, double to)
    { return db (toneAmplitude (keysOut, hz, from, to) / toneAmplitude (keys, hz, from, to)); };

    // The window starts 0.3 s into the burst and ends 0.1 s before it ends, keeping the fades and
    // any reaction time outside it.
    EXPECT_LT (change (2000, 1.3, 1.9), -1.5) << "the keys make room where the lead sings";
    EXPECT_NEAR (change (8000, 1.3, 1.9), 0.0, 1.0) << "but not two octaves above it";
    // Windows before the burst and from 1.5 s after it must stay within 0.1 dB, so the cut is
    // confined in time as well as in frequency.
    EXPECT_NEAR (change (2000, 0.3, 0.95), 0.0, 0.1) << "nor before the lead comes in";
    EXPECT_NEAR (change (2000, 3.5, 4.0), 0.0, 0.1) << "and they come back once it has gone";

    // The report's order is not the session's: Keys, second in the session, is expected at index 2
    // with rank 5.
    auto report = juce::JSON::parse (scratch.folder.getChildFile ("out/report.json"));
    auto tracks = report["tracks"];
    ASSERT_EQ (tracks.size(), 3);
    EXPECT_EQ (tracks[0]["name"].toString(), "Lead Vox");
    EXPECT_EQ ((int) tracks[0]["rank"], 1);
    EXPECT_LT ((double) tracks[0]["peakCutDb"], 0.1);
    EXPECT_EQ (tracks[2]["name"].toString(), "Keys");
    EXPECT_EQ ((int) tracks[2]["rank"], 5);
    EXPECT_GT ((double) tracks[2]["peakCutDb"], 1.5);
}

TEST_F (CollidingTracks, SavedStatesRestoredIntoANewRenderGiveTheSameOutput)
{
    auto first = renderWithPresets ("first");
    ASSERT_EQ (first.exitCode, 0) << first.output;

    auto states = scratch.folder.getChildFile ("first/states");
    // This session sets no presets, only each track's saved state by absolute path, so any
    // difference in output means a state misses something the render depends on.
    auto file = writeSession (scratch.folder, sessionJson ("second", {
        trackJson ("Lead Vox", "lead.wav", { { "state", states.getChildFile ("01 Lead Vox.state").getFullPathName() } }),
        trackJson ("Keys", "keys.wav", { { "state", states.getChildFile ("02 Keys.state").getFullPathName() } }),
        trackJson ("Bass", "bass.wav", { { "state", states.getChildFile ("03 Bass.state").getFullPathName() } }) }));
    auto second = runHost ({ file.getFullPathName(), "--quiet" });
    ASSERT_EQ (second.exitCode, 0) << second.output;

    for (auto name : { "01 Lead Vox.wav", "02 Keys.wav", "03 Bass.wav" })
    {
        auto a = rendered ("first", name), b = rendered ("second", name);
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples()) << name;
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels()) << name;
        float worst = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        // The largest difference over all channels and samples decides, so a single deviating
        // sample fails the file.
        EXPECT_LT (worst, 1.0e-5f) << name;
    }
}

TEST_F (CollidingTracks, WritesEveryOutputAndLeavesNoPartialFiles)
{
    auto result = renderWithPresets ("out");
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto out = scratch.folder.getChildFile ("out");
    for (auto name : { "mix.wav", "report.json", "give-way.png", "tracks/03 Bass.wav", "states/03 Bass.state" })
        EXPECT_TRUE (out.getChildFile (name).existsAsFile()) << name;
    // A non-recursive search for entries whose names start with a dot; any such entry in the
    // scratch folder counts as staging.
    EXPECT_TRUE (scratch.folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").isEmpty()) << "no staging left behind";

    auto mix = readWav (out.getChildFile ("mix.wav"));
    EXPECT_EQ (mix.getNumChannels(), 2);
    EXPECT_EQ (mix.getNumSamples(), lead.getNumSamples());

    // Float WAV as the format asks: an 18-byte fmt chunk and a fact chunk.
    juce::MemoryBlock header;
    out.getChildFile ("mix.wav").loadFileAsData (header);
    // The header is 12 bytes of RIFF, 8 + 18 for fmt, 12 for fact and 8 for the data chunk's
    // header, 58 in all, so every offset read below lies inside the file.
    ASSERT_GT (header.getSize(), 58u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (header.getData()) + 12, 4), "fmt ");
    // Offset 16 holds the fmt chunk's size and 20 its format tag; the fact chunk then starts at 12
    // + 8 + 18 = 38.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (header.begin() + 16), 18u);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (header.begin() + 20), 3) << "IEEE float";
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (header.getData()) + 38, 4), "fact");

    // The expected summary follows from the 4 s stems and the three tracks.
    EXPECT_TRUE (result.output.contains ("Peak cut") && result.output.contains ("Rendered 4.0 s of 3 tracks"))
        << "--quiet hides the progress only: " << result.output;
}

TEST (HostRender, TheDemoSessionRendersTheSameBytesEveryTime)
{
    // The demo session as shipped, over stand-in stems made here.
    ScratchFolder scratch;
    auto session = juce::JSON::parse (juce::File (QUILLET_DEMO_SESSION));
    ASSERT_TRUE (session.isObject());
    // A session without audioThreads counts as using 1.
    EXPECT_LE ((int) session.getProperty ("audioThreads", 1), 1) << "the demo renders on one audio thread";
    auto tracks = session["tracks"];
    for (int i = 0; i < tracks.size(); ++i)
    {
        // Track 0 gets 50 and 700 Hz, track 1 100 and 1150 Hz, and tracks alternate between mono
        // and stereo, so every copy carries different content.
        const auto low = 50.0 * (i + 1), high = 700.0 + 450.0 * i;
        // Seeded by the track index, so the noise is the same on every run of the test.
        juce::Random random (i);
        auto stem = makeSignal (1 + i % 2, 3.0, [&] (double t)
        {
            // A gate with a 0.8 s period, full level for 0.5 s and 0.2 otherwise, shifted by 0.13
            // s per track so the tracks change at different times.
            const auto on = std::fmod (t + 0.13 * i, 0.8) < 0.5 ? 1.0 : 0.2;
            return (float) (on * (0.2 * sine (low, t) + 0.15 * sine (high, t)) + 0.02 * (random.nextFloat() - 0.5f));
        });
        auto file = scratch.folder.getChildFile (tracks[i]["file"].toString());
        // Creates any subfolder the session's file name includes before the stem is written there.
        file.getParentDirectory().createDirectory();
        writeWav (file, stem);
    }
    auto file = writeSession (scratch.folder, session);

    // Copies count each other as playing for 300 ms of wall time, so a render
    // the machine stalled for that long may differ, and the host says so;
    // only renders without such a pause must agree.
    const auto renderTwice = [&] {
        auto paused = false;
        for (auto output : { "first", "second" })
        {
            // --overwrite lets a retry reuse the folders of an earlier attempt, and --out replaces
            // the session's own output folder.
            auto result = runHost ({ file.getFullPathName(), "--quiet", "--overwrite", "--out", scratch.folder.getChildFile (output).getFullPathName() });
            EXPECT_EQ (result.exitCode, 0) << result.output;
            // A pause in either render voids the pair, so both are rendered again rather than a
            // paused render being compared with a clean one.
            paused = paused || result.output.contains ("warning: the render paused");
        }
        return ! paused;
    };
    auto unstalled = false;
    for (int attempt = 0; attempt < 5 && ! unstalled; ++attempt)
        unstalled = renderTwice();
    if (! unstalled)
        GTEST_SKIP() << "every render of five paused 300 ms or more between blocks: the machine is too busy to compare renders";
    auto first = scratch.folder.getChildFile ("first");
    auto outputs = first.findChildFiles (juce::File::findFiles, true, "*.wav");
    outputs.addArray ({ first.getChildFile ("report.json"), first.getChildFile ("give-way.png") });
    // One WAV per track plus the mix, the report and the picture gives tracks + 3.
    EXPECT_EQ (outputs.size(), tracks.size() + 3);
    for (auto& output : outputs)
    {
        auto again = scratch.folder.getChildFile ("second").getChildFile (output.getRelativePathFrom (first));
        EXPECT_TRUE (output.hasIdenticalContentTo (again)) << output.getRelativePathFrom (first);
    }
}

TEST (HostRender, CopiesBeyondTheRegistrysRoomAreNamedBeforeTheRender)
{
    ScratchFolder scratch;
    // One 0.1 s file serves every track, since only the number of copies matters here.
    writeWav (scratch.folder.getChildFile ("in.wav"), makeSignal (1, 0.1, [] (double t) { return (float) (0.1 * sine (300, t)); }));
    juce::Array<juce::var> tracks;
    // The expected names put the limit at 64 copies, leaving Track 65 to Track 70, six tracks, to
    // run alone.
    for (int i = 1; i <= 70; ++i)
        tracks.add (trackJson ("Track " + juce::String (i), "in.wav", {}));
    auto file = writeSession (scratch.folder, sessionJson ("out", tracks));
    auto result = runHost ({ file.getFullPathName(), "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // The warning must be the very first line, ahead of anything the render prints.
    auto warning = juce::StringArray::fromLines (result.output)[0];
    EXPECT_TRUE (warning.startsWith ("quillet-host: warning: ")) << result.output;
    EXPECT_TRUE (warning.contains ("6 tracks run alone")) << warning;
    EXPECT_TRUE (warning.contains ("\"Track 65\", \"Track 66\"") && warning.contains ("\"Track 70\"")) << warning;
    EXPECT_FALSE (warning.contains ("\"Track 64\"")) << warning;

    // runsAlone lists the same six names in session order.
    auto alone = juce::JSON::parse (scratch.folder.getChildFile ("out/report.json"))["runsAlone"];
    ASSERT_EQ (alone.size(), 6);
    EXPECT_EQ (alone[0].toString(), "Track 65");
    EXPECT_EQ (alone[5].toString(), "Track 70");
}

