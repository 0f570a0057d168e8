// Bad input: one line naming the problem, a non-zero exit, nothing written.

#include "HostRun.h"
#include "host/PluginState.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace hosttest;

namespace
{
struct BadInput
{
    const char* what;
    juce::String session;   // JSON; the folder holds the files that BadInputFolder writes
    const char* expected;   // part of the one-line message
    const char* plugin = nullptr;   // a --plugin argument, relative to the folder unless it is a URI
    const char* sessionPath = nullptr;   // given instead of the session file, relative to the folder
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

    // Files that lie about their length: refused, never padded with silence
    { "wav cut short", oneTrack ("", "cut-short.wav"),
      "cut-short.wav is cut short: its header claims 1.000 s (48000 frames), the file holds 0.052 s (2478 frames)" },
    { "wav claiming 400 MB", oneTrack ("", "claims-400-mb.wav"),
      "claims-400-mb.wav is cut short: its header claims 4166.667 s (200000000 frames), the file holds 0.001 s (50 frames)" },
    { "aiff cut short", oneTrack ("", "cut-short.aiff"), "cut-short.aiff is cut short: its header claims 1.000 s (48000 frames), the file holds" },
    { "rf64 cut short", oneTrack ("", "cut-short-rf64.wav"), "cut-short-rf64.wav is cut short: its header claims 1.000 s (48000 frames), the file holds 0.100 s (4800 frames)" },
    { "zero byte audio file", oneTrack ("", "zero.wav"), "zero.wav is empty (0 bytes)" },
    { "wav without samples", oneTrack ("", "no-samples.wav"), "no-samples.wav holds no samples" },

    // Headers a decoder would misreport
    { "65535 channels", oneTrack ("", "channels-65535.wav"), "needs a mono or stereo file, channels-65535.wav has 65535 channels" },
    { "no channels", oneTrack ("", "channels-0.wav"), "needs a mono or stereo file, channels-0.wav has 0 channels" },
    { "a rate of zero", oneTrack ("", "zero-hertz.wav"), "zero-hertz.wav is at 0 Hz; the plug-in runs at 22050 to 192000 Hz" },
    { "seven bit samples", oneTrack ("", "seven-bit.wav"), "has 7-bit samples; 8, 16, 24 and 32-bit PCM and 32-bit float are read" },
    { "48 bit samples", oneTrack ("", "48-bit.wav"), "has 48-bit samples" },
    { "64 bit float", oneTrack ("", "64-bit-float.wav"), "has 64-bit float samples" },
    { "a law", oneTrack ("", "a-law.wav"), "a-law.wav is A-law encoded" },
    { "mu law", oneTrack ("", "mu-law.wav"), "mu-law.wav is mu-law encoded" },
    { "compressed wav", oneTrack ("", "adpcm.wav"), "adpcm.wav is compressed (WAV format tag 0x0002)" },

    // Special files: refused before they are opened, so nothing waits or reads forever
    { "folder as the audio file", oneTrack ("", "folder.wav"), "folder.wav is a folder, not a regular file" },
    { "fifo as the audio file", oneTrack ("", "fifo.wav"), "fifo.wav is a FIFO (named pipe), not a regular file" },
    { "fifo as a state file", oneTrack (R"(,"state":"fifo.state")"), "fifo.state is a FIFO (named pipe), not a regular file" },
    { "device as a state file", oneTrack (R"(,"state":"zero.state")"), "zero.state is a device, not a regular file" },
    { "folder as a state file", oneTrack (R"(,"state":"folder.wav")"), "folder.wav is a folder, not a regular file" },
    { "state file of three gigabytes", oneTrack (R"(,"state":"huge.state")"), "huge.state is 3221225472 bytes; it may hold at most 4 MiB" },
    { "fifo as the session", "", "fifo.wav is a FIFO (named pipe), not a regular file", nullptr, "fifo.wav" },
    { "folder as the session", "", "folder.wav is a folder, not a regular file", nullptr, "folder.wav" },
    { "session of seventeen megabytes", "", "huge.json is 17825792 bytes; it may hold at most 16 MiB", nullptr, "huge.json" },

    // Session shapes
    { "malformed session", R"({"tracks":[{"name":"A","file":"good.wav"})", "malformed JSON" },
    { "session that is an array", "[]", "the session must be a JSON object" },
    { "session that is an array of one", "[1]", "the session must be a JSON object" },
    { "track that is an array", R"({"tracks":[[]]})", "track 1 is not an object" },
    { "params that are an array", withParams ("[]"), "\"params\" must be an object" },
    { "session nested deeply", juce::String::repeatedString ("[", 100000), "nested too deeply" },
    { "duplicate parameter", withParams (R"({"rank":1,"rank":8})"), "malformed JSON: line 1, column 61: the key \"rank\" appears twice in one object" },
    { "duplicate file", R"({"tracks":[{"name":"A","file":"good.wav","file":"other-rate.wav"}]})", "the key \"file\" appears twice" },
    { "duplicate tracks", R"({"tracks":[{"name":"A","file":"good.wav"}],"tracks":[]})", "the key \"tracks\" appears twice" },
    { "text after the session", R"({"tracks":[{"name":"A","file":"good.wav"}]} {})", "text after the end of the JSON value" },
    { "trailing comma in an object", R"({"tracks":[{"name":"A","file":"good.wav",}]})", "a comma before the closing brace" },
    { "trailing comma in an array", R"({"tracks":[{"name":"A","file":"good.wav"},]})", "a comma before the closing bracket" },
    { "comment in the session", "{\"tracks\":[{\"name\":\"A\",\"file\":\"good.wav\"}] // mine\n}", "a comma or closing brace expected" },
    { "session that is not utf8", "", "malformed JSON: not UTF-8 text", nullptr, "latin-1.json" },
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

        writeCraftedWav (file ("cut-short.wav"), { 1, 48000, 16, 1, 2478, 96000 });   // 5000 bytes claiming 1 s
        writeCraftedWav (file ("claims-400-mb.wav"), { 1, 48000, 16, 1, 50, 400000000 });
        writeCutShortAiff (file ("cut-short.aiff"));
        writeRf64 (file ("cut-short-rf64.wav"), makeSignal (1, 0.1, [] (double) { return 0.0f; }), 48000);
        file ("zero.wav").create();
        writeCraftedWav (file ("no-samples.wav"), { 1, 48000, 16, 1, 0 });
        writeCraftedWav (file ("channels-65535.wav"), { 1, 48000, 16, 65535, 1 });
        writeCraftedWav (file ("channels-0.wav"), { 1, 48000, 16, 0, 100 });
        writeCraftedWav (file ("zero-hertz.wav"), { 1, 0, 16, 1, 100 });
        writeCraftedWav (file ("seven-bit.wav"), { 1, 48000, 7, 1, 100 });
        writeCraftedWav (file ("48-bit.wav"), { 1, 48000, 48, 1, 100 });
        writeCraftedWav (file ("64-bit-float.wav"), { 3, 48000, 64, 1, 100 });
        writeCraftedWav (file ("a-law.wav"), { 6, 48000, 8, 1, 100 });
        writeCraftedWav (file ("mu-law.wav"), { 7, 48000, 8, 1, 100 });
        writeCraftedWav (file ("adpcm.wav"), { 2, 48000, 4, 1, 100 });

        // Special and huge files, made here and never kept: the huge ones are sparse.
        file ("folder.wav").createDirectory();
        for (auto name : { "fifo.wav", "fifo.state" })
            ASSERT_EQ (mkfifo (file (name).getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file ("zero.state"), true));
        makeSparse (file ("huge.state"), (juce::int64) 3 << 30);
        makeSparse (file ("huge.json"), (juce::int64) 17 << 20);
        const char latin1[] = "{\"tracks\":[{\"name\":\"Caf\xe9\",\"file\":\"good.wav\"}]}";
        file ("latin-1.json").replaceWithData (latin1, sizeof latin1 - 1);
    }

    static void makeSparse (const juce::File& sparse, juce::int64 size)
    {
        sparse.create();
        ASSERT_EQ (truncate (sparse.getFullPathName().toRawUTF8(), size), 0);
    }

    // 1 s of 16-bit mono claimed, a tenth of it there.
    static void writeCutShortAiff (const juce::File& aiff)
    {
        {
            juce::AiffAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (aiff.createOutputStream().release(), kRate, 1, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            auto second = makeSignal (1, 1.0, [] (double) { return 0.1f; });
            writer->writeFromAudioSampleBuffer (second, 0, second.getNumSamples());
        }
        ASSERT_EQ (truncate (aiff.getFullPathName().toRawUTF8(), 10000), 0);
    }

    juce::File file (const char* name) const { return scratch.folder.getChildFile (name); }

    ScratchFolder scratch;
};
} // namespace

TEST_P (HostBadInput, FailsWithOneLineAndWritesNothing)
{
    const auto& bad = GetParam();
    auto session = file (bad.sessionPath != nullptr ? bad.sessionPath : "session.json");
    if (bad.sessionPath == nullptr)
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

namespace
{
struct GoodFile
{
    const char* name;
    int bits;
    bool floatingPoint = false;
    bool aiff = false;
    bool extensible = false;   // WAVE_FORMAT_EXTENSIBLE, as writers use for a channel layout
};
} // namespace

// The host reads headers itself before the decoder does; every kind of file
// it takes must still come through whole and unchanged.
TEST (HostGoodInput, EveryDepthAndContainerRendersWholeAndUnchanged)
{
    const GoodFile files[] = { { "pcm8.wav", 8 }, { "pcm16.wav", 16 }, { "pcm24.wav", 24 }, { "float.wav", 32, true },
                               { "extensible24.wav", 24, false, false, true }, { "pcm8.aiff", 8, false, true },
                               { "pcm16.aiff", 16, false, true }, { "pcm24.aiff", 24, false, true } };
    ScratchFolder scratch;
    auto ramp = makeSignal (2, 0.25, [] (double t) { return (float) (0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)); });
    ramp.applyGain (1, 0, ramp.getNumSamples(), -0.5f);

    juce::Array<juce::var> tracks;
    for (auto& good : files)
    {
        std::unique_ptr<juce::AudioFormat> format;
        if (good.aiff)
            format = std::make_unique<juce::AiffAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        auto file = scratch.folder.getChildFile (good.name);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            good.extensible ? format->createWriterFor (file.createOutputStream().release(), kRate, juce::AudioChannelSet::stereo(), good.bits, {}, 0)
                            : format->createWriterFor (file.createOutputStream().release(), kRate, 2, good.bits, {}, 0));
        ASSERT_NE (writer, nullptr) << good.name;
        ASSERT_EQ (writer->isFloatingPoint(), good.floatingPoint) << good.name;
        writer->writeFromAudioSampleBuffer (ramp, 0, ramp.getNumSamples());
        writer.reset();
        tracks.add (trackJson (good.name, good.name, {}));
    }

    // 32-bit PCM, which no JUCE writer makes: the crafted header with the samples written over its silence.
    auto pcm32 = scratch.folder.getChildFile ("pcm32.wav");
    writeCraftedWav (pcm32, { 1, 48000, 32, 2, ramp.getNumSamples() });
    {
        juce::FileOutputStream samples (pcm32);
        samples.setPosition (44);
        for (int s = 0; s < ramp.getNumSamples(); ++s)
            for (int ch = 0; ch < 2; ++ch)
                samples.writeInt ((int) std::lround (ramp.getSample (ch, s) * 2147483647.0));
    }
    tracks.add (trackJson ("pcm32.wav", "pcm32.wav", {}));
    writeRf64 (scratch.folder.getChildFile ("rf64.wav"), ramp);
    tracks.add (trackJson ("rf64.wav", "rf64.wav", {}));

    auto session = writeSession (scratch.folder, sessionJson ("out", tracks));
    auto result = runHost ({ session.getFullPathName(), "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    for (int i = 0; i < tracks.size(); ++i)
    {
        const GoodFile crafted[] = { { "pcm32.wav", 32 }, { "rf64.wav", 16 } };
        const auto& good = i < (int) std::size (files) ? files[i] : crafted[i - (int) std::size (files)];
        auto out = readWav (scratch.folder.getChildFile ("out/tracks/" + juce::String (i + 1).paddedLeft ('0', 2) + " " + good.name + ".wav"));
        ASSERT_EQ (out.getNumSamples(), ramp.getNumSamples()) << good.name;
        const auto tolerance = good.floatingPoint ? 1.0e-6f : 2.0f / (float) (1 << (juce::jmin (good.bits, 24) - 1));
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < ramp.getNumSamples(); ++s)
                ASSERT_NEAR (out.getSample (ch, s), ramp.getSample (ch, s), tolerance) << good.name << ", channel " << ch << ", sample " << s;
    }
}
