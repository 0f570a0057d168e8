/*
 * Writes mono or multi-channel float audio as a 32-bit IEEE-float WAV file. fitsInWav keeps the
 * data below the 32-bit size limit of the RIFF and data chunk sizes. writeFloatWav writes the
 * fixed header and then the interleaved samples in blocks.
 */
#include "WavFile.h"

namespace host
{
namespace
{
// RIFF, its size and WAVE (12), the "fmt " chunk header (8) and body (18), the "fact" chunk header
// (8) and body (4), and the "data" chunk header (8), for 58 bytes in total.
constexpr int kHeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;
constexpr juce::uint16 kIeeeFloat = 3;
} // namespace

bool fitsInWav (int64_t frames, int channels)
{
    // The RIFF size field holds at most 0xffffffff. The sum is taken in int64, so large frame
    // counts cannot overflow before the comparison.
    return frames * channels * 4 + kHeaderBytes <= (int64_t) 0xffffffffu;
}

bool writeFloatWav (juce::OutputStream& stream, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto channels = audio.getNumChannels(), frames = audio.getNumSamples();
    if (channels < 1 || ! fitsInWav (frames, channels))
        return false;
    const auto dataBytes = (juce::uint32) (frames * channels * 4);
    const auto rate = (juce::uint32) juce::roundToInt (sampleRate);

    // The RIFF size leaves out its own 8 bytes. The block align is channels × 4, the extension
    // length is written as 0, and "fact" holds the frame count. The && chain stops at the first
    // failed write.
    bool ok = stream.write ("RIFF", 4) && stream.writeInt ((int) (kHeaderBytes - 8 + dataBytes)) && stream.write ("WAVE", 4)
           && stream.write ("fmt ", 4) && stream.writeInt (18) && stream.writeShort ((short) kIeeeFloat)
           && stream.writeShort ((short) channels) && stream.writeInt ((int) rate) && stream.writeInt ((int) (rate * (juce::uint32) channels * 4))
           && stream.writeShort ((short) (channels * 4)) && stream.writeShort (32) && stream.writeShort (0)
           && stream.write ("fact", 4) && stream.writeInt (4) && stream.writeInt (frames)
           && stream.write ("data", 4) && stream.writeInt ((int) dataBytes);

    // Interleaved, little-endian, in blocks.
    std::vector<float> block;
    constexpr int kFramesPerBlock = 4096;
    for (int start = 0; ok && start < frames; start += kFramesPerBlock)
    {
        const auto count = juce::jmin (kFramesPerBlock, frames - start);
        block.resize ((size_t) (count * channels));
        for (int i = 0; i < count; ++i)
            for (int ch = 0; ch < channels; ++ch)
                block[(size_t) (i * channels + ch)] = audio.getSample (ch, start + i);
        for (auto& sample : block)
            sample = juce::ByteOrder::swapIfBigEndian (sample);
        ok = stream.write (block.data(), block.size() * sizeof (float));
    }
    // The stream is flushed even after a failed write. The result only reports whether every write
    // succeeded.
    stream.flush();
    return ok;
}
} // namespace host
