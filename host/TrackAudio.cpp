/*
 * Loads each track's audio into float buffers and checks it first. readTrack opens the file, and
 * the project's own header reader decides whether the file is WAV or AIFF. checkHeader refuses
 * anything outside the depths, channel counts, rates and lengths this build handles, each with its
 * own message. Only then is JUCE's decoder opened from the start of the same stream, and its view
 * of the file is compared with the header before the samples are read. readTrackAudio runs this
 * for each track in order, and the first track's rate becomes the rate every later track must
 * match.
 */
#include "TrackAudio.h"

#include "AudioFileHeader.h"
#include "HostError.h"
#include "RegularFile.h"
#include "WavFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace host
{
namespace
{
constexpr double kLowestRate = 22050.0, kHighestRate = 192000.0;   // what the plug-in is made for
const char* const kDepthsRead = "8, 16, 24 and 32-bit PCM and 32-bit float are read";

// For example, 44100 frames at 44100 Hz gives "1.000 s (44100 frames)".
juce::String seconds (int64_t frames, double rate)
{
    return juce::String ((double) frames / rate, 3) + " s (" + juce::String (frames) + " frames)";
}

// Everything that can be wrong with a header, each said in its own words.
void checkHeader (const AudioFileHeader& header, const juce::String& subject, const juce::String& what, const juce::String& file)
{
    using Encoding = AudioFileHeader::Encoding;
    // The order of the checks sets which message appears when several things are wrong. Missing
    // chunks are reported before the encoding, and the encoding before the depth.
    if (! header.hasFormat || ! header.hasData)
        throw HostError (subject + " has no " + (header.hasFormat ? "sample data" : "format") + " chunk");
    if (header.twoDataChunks)
        throw HostError (subject + " has two sample data chunks");
    if (header.encoding == Encoding::aLaw || header.encoding == Encoding::muLaw || header.encoding == Encoding::other)
        throw HostError (subject + " is "
                         + (header.encoding == Encoding::aLaw ? juce::String ("A-law encoded")
                            : header.encoding == Encoding::muLaw ? juce::String ("mu-law encoded")
                                                                 : "compressed (" + header.encodingName + ")")
                         + "; " + kDepthsRead);
    const auto bits = header.bitsPerSample;
    // Float data must be 32-bit, while PCM may be 8, 16, 24 or 32 bits, so 64-bit float and 12-bit
    // PCM are both refused.
    if (header.encoding == Encoding::floatingPoint ? bits != 32 : ! (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        throw HostError (what + "audio file " + file + " has " + juce::String (bits) + "-bit " + (header.encoding == Encoding::floatingPoint ? "float " : "")
                         + "samples; " + kDepthsRead);
    if (header.channels < 1 || header.channels > 2)
        throw HostError (what + "needs a mono or stereo file, " + file + " has " + juce::String (header.channels) + " channels");
    if (! (header.sampleRate >= kLowestRate && header.sampleRate <= kHighestRate))
        throw HostError (what + "audio file " + file + " is at " + juce::String ((juce::int64) header.sampleRate) + " Hz; the plug-in runs at "
                         + juce::String ((int) kLowestRate) + " to " + juce::String ((int) kHighestRate) + " Hz");
    // A file whose header claims more frames than it holds is reported as cut short. This runs
    // before the "no samples" test, so a header claiming frames that the file lacks gets the
    // cut-short message.
    if (header.claimedFrames > header.framesInFile)
        throw HostError (subject + " is cut short: its header claims " + seconds (header.claimedFrames, header.sampleRate)
                         + ", the file holds " + seconds (header.framesInFile, header.sampleRate));
    if (header.claimedFrames <= 0)
        throw HostError (subject + " holds no samples");
    // The size check always assumes two channels, whatever the input's count. The frame count must
    // also fit in an int, because AudioBuffer sizes and the read below use int.
    if (! fitsInWav (header.claimedFrames, 2) || header.claimedFrames > std::numeric_limits<int>::max())
        throw HostError (subject + " is too long (" + seconds (header.claimedFrames, header.sampleRate)
                         + ") for a WAV file of its output");
}

TrackAudio readTrack (const TrackSpec& track)
{
    const auto what = "track \"" + track.name + "\": ";
    const auto file = track.audioFile.getFileName();
    const RegularFile input (track.audioFile, what + "audio file");
    // An empty file is caught here with its own message, before the header reader sees it.
    if (input.size() == 0)
        throw HostError (input.subject() + " is empty (0 bytes)");

    auto stream = input.stream();
    const auto header = readAudioFileHeader (*stream);
    if (! header)
        throw HostError (what + "cannot read audio file " + track.audioFile.getFullPathName()
                         + "; this build reads WAV and AIFF files only, not FLAC, Ogg or MP3");
    checkHeader (*header, input.subject(), what, file);

    // The header reader moved the stream. The JUCE decoder must start parsing from the first byte.
    stream->setPosition (0);
    std::unique_ptr<juce::AudioFormat> format;
    if (header->container == AudioFileHeader::Container::wav)
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();
    // stream.release() hands the stream to the reader. Passing true also has JUCE delete it if
    // opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));

    // The decoder walks the header its own way; it must see the same file.
    if (reader == nullptr || (int64_t) reader->numChannels != header->channels || (int) reader->bitsPerSample != header->bitsPerSample
        || (juce::int64) reader->sampleRate != (juce::int64) header->sampleRate || reader->lengthInSamples < header->claimedFrames
        || reader->usesFloatingPointData != (header->encoding == AudioFileHeader::Encoding::floatingPoint))
        throw HostError (input.subject() + " has a header whose length or format fields disagree; this build cannot decode it");

    TrackAudio audio;
    audio.sampleRate = reader->sampleRate;
    const auto frames = (int) header->claimedFrames;
    // The buffer has one channel for a mono file and two for stereo, so the channel count carries
    // through to the render.
    audio.samples.setSize ((int) header->channels, frames);
    audio.samples.clear();
    if (! reader->read (&audio.samples, 0, frames, 0, true, true))
        throw HostError (what + "cannot read audio file " + track.audioFile.getFullPathName());
    return audio;
}
} // namespace

std::vector<TrackAudio> readTrackAudio (const std::vector<TrackSpec>& tracks, const std::function<bool()>& stop)
{
    std::vector<TrackAudio> result;
    for (auto& track : tracks)
    {
        // stop is asked before each file, so a read already in progress always finishes. Stopping
        // returns the tracks read so far.
        if (stop())
            break;
        auto audio = readTrack (track);
        // Every track is compared with the first track's rate, which is why the message names
        // tracks.front().
        if (! result.empty() && audio.sampleRate != result.front().sampleRate)
            throw HostError ("sample rates differ: \"" + tracks.front().name + "\" is at "
                             + juce::String (result.front().sampleRate) + " Hz, \"" + track.name + "\" at "
                             + juce::String (audio.sampleRate) + " Hz");
        result.push_back (std::move (audio));
    }
    return result;
}
} // namespace host
