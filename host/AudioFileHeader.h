#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace host
{
// What a WAV or AIFF file's header says, read by walking its chunks, and
// where its samples lie. Read apart from the decoder so that every fault of
// a header can be named, and so that a length claimed beyond the file's end
// is seen rather than read as silence.
struct AudioFileHeader
{
    enum class Container { wav, aiff };
    enum class Encoding { pcm, floatingPoint, aLaw, muLaw, other };

    Container container = Container::wav;
    Encoding encoding = Encoding::pcm;
    juce::String encodingName;   // the WAV format tag or AIFF-C type of an `other` encoding
    int64_t channels = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool hasFormat = false, hasData = false, twoDataChunks = false;
    int64_t dataStart = 0;
    int64_t claimedFrames = 0;   // what the header says
    int64_t framesInFile = 0;    // what the bytes after dataStart really hold

    int64_t bytesPerFrame() const { return channels * ((bitsPerSample + 7) / 8); }
};

// Reads the header from the stream's start; nullopt when the file is neither
// a WAV (RIFF or RF64) nor an AIFF (or AIFF-C) file.
std::optional<AudioFileHeader> readAudioFileHeader (juce::InputStream& stream);
} // namespace host
