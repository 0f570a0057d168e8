#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace host
{
// 32-bit float WAV as the format asks of non-PCM data: an 18-byte "fmt "
// chunk (with its empty extension) and a "fact" chunk, so that common tools
// read it without warnings. An unchanged track stays bit for bit.
bool writeFloatWav (juce::OutputStream& stream, const juce::AudioBuffer<float>& audio, double sampleRate);

// Whether that many frames of that many channels fit in one WAV file.
bool fitsInWav (int64_t frames, int channels);
} // namespace host
