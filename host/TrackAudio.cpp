#include "TrackAudio.h"

#include "HostError.h"
#include "WavFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace host
{
namespace
{
constexpr double kLowestRate = 22050.0, kHighestRate = 192000.0;   // what the plug-in is made for

bool isReadableDepth (const juce::AudioFormatReader& reader)
{
    const auto bits = (int) reader.bitsPerSample;
    return reader.usesFloatingPointData ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

juce::String listed (const juce::StringArray& names, const char* lastJoin)
{
    if (names.size() < 2)
        return names.joinIntoString ({});
    return names.joinIntoString (", ", 0, names.size() - 1) + " " + lastJoin + " " + names[names.size() - 1];
}

// "WAV and AIFF files only, not FLAC, Ogg or MP3".
juce::String formatsRead (juce::AudioFormatManager& formats)
{
    juce::StringArray read, notRead;
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        read.add (formats.getKnownFormat (i)->getFormatName().upToFirstOccurrenceOf (" ", false, false));
    for (auto name : { "FLAC", "Ogg", "MP3" })
        if (! read.contains (name))
            notRead.add (name);
    const auto text = listed (read, "and") + " files only";
    return notRead.isEmpty() ? text : text + ", not " + listed (notRead, "or");
}
} // namespace

std::vector<TrackAudio> readTrackAudio (const std::vector<TrackSpec>& tracks, const std::function<bool()>& stop)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::vector<TrackAudio> result;
    for (auto& track : tracks)
    {
        if (stop())
            break;
        const auto what = "track \"" + track.name + "\": ";
        const auto file = track.audioFile.getFileName();
        if (! track.audioFile.existsAsFile())
            throw HostError (what + "audio file not found: " + track.audioFile.getFullPathName());

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (track.audioFile));
        if (reader == nullptr)
            throw HostError (what + "cannot read audio file " + track.audioFile.getFullPathName() + "; this build reads "
                             + formatsRead (formats));
        if (! isReadableDepth (*reader))
            throw HostError (what + "audio file " + file + " has " + juce::String (reader->bitsPerSample)
                             + "-bit samples; 8, 16, 24 and 32-bit PCM and 32-bit float are read");
        if (reader->numChannels < 1 || reader->numChannels > 2)
            throw HostError (what + "needs a mono or stereo file, " + file + " has " + juce::String (reader->numChannels) + " channels");
        if (! (reader->sampleRate >= kLowestRate && reader->sampleRate <= kHighestRate))
            throw HostError (what + "audio file " + file + " is at " + juce::String ((juce::int64) reader->sampleRate) + " Hz; the plug-in runs at "
                             + juce::String ((int) kLowestRate) + " to " + juce::String ((int) kHighestRate) + " Hz");
        if (reader->lengthInSamples <= 0 || ! fitsInWav (reader->lengthInSamples, 2)
            || reader->lengthInSamples > std::numeric_limits<int>::max())
            throw HostError (what + "audio file " + file + " is empty or too long for a WAV file of its output");

        TrackAudio audio;
        audio.sampleRate = reader->sampleRate;
        audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        audio.samples.clear();
        if (! reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true))
            throw HostError (what + "cannot read audio file " + track.audioFile.getFullPathName());

        if (! result.empty() && audio.sampleRate != result.front().sampleRate)
            throw HostError ("sample rates differ: \"" + tracks.front().name + "\" is at "
                             + juce::String (result.front().sampleRate) + " Hz, \"" + track.name + "\" at "
                             + juce::String (audio.sampleRate) + " Hz");
        result.push_back (std::move (audio));
    }
    return result;
}
} // namespace host
