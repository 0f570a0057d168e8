#include "TrackAudio.h"

#include "HostError.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace host
{
std::vector<TrackAudio> readTrackAudio (const std::vector<TrackSpec>& tracks)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::vector<TrackAudio> result;
    for (auto& track : tracks)
    {
        const auto what = "track \"" + track.name + "\": ";
        if (! track.audioFile.existsAsFile())
            throw HostError (what + "audio file not found: " + track.audioFile.getFullPathName());

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (track.audioFile));
        if (reader == nullptr)
            throw HostError (what + "cannot read audio file " + track.audioFile.getFullPathName());
        if (reader->numChannels < 1 || reader->numChannels > 2)
            throw HostError (what + "needs a mono or stereo file, " + track.audioFile.getFileName()
                             + " has " + juce::String (reader->numChannels) + " channels");
        if (reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
            throw HostError (what + "audio file " + track.audioFile.getFileName() + " is empty or too long");

        TrackAudio audio;
        audio.sampleRate = reader->sampleRate;
        audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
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
