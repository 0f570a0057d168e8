/*
 * Reads the container header of a WAV (RIFF or RF64) or AIFF (or AIFF-C) file by walking its
 * chunks, without decoding any samples. readAudioFileHeader checks the 12-byte opening and hands
 * off to readWav or readAiff. Each of those steps from chunk to chunk through nextChunk, reads the
 * format chunk and the data chunk into one AudioFileHeader, and then calls finish. finish works
 * out how many whole frames the bytes after dataStart hold. A format chunk must come before the
 * data chunk, because the frame count of the data chunk uses bytesPerFrame.
 */
#include "AudioFileHeader.h"

#include <cmath>
#include <cstring>

namespace host
{
namespace
{
constexpr int kMostChunks = 4096;   // a real file has a handful; a crafted one cannot keep the walk going

bool isId (const char* bytes, const char* id) { return std::memcmp (bytes, id, 4) == 0; }

struct ChunkHead
{
    char id[4] {};
    int64_t size = 0;
    int64_t start = 0;   // of the chunk's contents
};

std::optional<ChunkHead> nextChunk (juce::InputStream& stream, int64_t at, int64_t end, bool bigEndian)
{
    unsigned char bytes[8];
    // A chunk head that would run past the end, or that cannot be read, ends the walk; the caller
    // treats nullopt as the end of the chunks.
    if (at + 8 > end || ! stream.setPosition (at) || stream.read (bytes, 8) != 8)
        return std::nullopt;
    ChunkHead head;
    std::memcpy (head.id, bytes, 4);
    // The size is read as a signed 32-bit value, so the callers mask it back to unsigned.
    head.size = bigEndian ? juce::ByteOrder::bigEndianInt (bytes + 4) : juce::ByteOrder::littleEndianInt (bytes + 4);
    head.start = at + 8;
    return head;
}

// The chunk's first bytes, zero-filled where the chunk or the file is shorter.
std::vector<unsigned char> contentsOf (juce::InputStream& stream, const ChunkHead& chunk, size_t wanted)
{
    std::vector<unsigned char> bytes (wanted, 0);
    stream.setPosition (chunk.start);
    stream.read (bytes.data(), (int) juce::jmin ((int64_t) wanted, chunk.size));
    return bytes;
}

void finish (AudioFileHeader& header, int64_t fileSize)
{
    const auto frameBytes = header.bytesPerFrame();
    // For example, a 1044-byte file with dataStart 44 and 4 bytes per frame gives (1044 - 44) / 4
    // = 250 frames. A partial last frame is dropped, and a dataStart beyond the end gives 0.
    header.framesInFile = frameBytes > 0 ? juce::jmax ((int64_t) 0, fileSize - header.dataStart) / frameBytes : 0;
}

// The 32-bit unsigned sub-format tag of WAVE_FORMAT_EXTENSIBLE, when the GUID is a standard one.
std::optional<uint32_t> extensibleTag (const unsigned char* guid)
{
    static const unsigned char kSuffix[12] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
    // Only the last 12 bytes of the GUID are compared; its first 4 bytes hold the tag itself.
    if (std::memcmp (guid + 4, kSuffix, sizeof kSuffix) != 0)
        return std::nullopt;
    return juce::ByteOrder::littleEndianInt (guid);
}

void readWavFormat (AudioFileHeader& header, const std::vector<unsigned char>& fmt, int64_t size)
{
    header.hasFormat = true;
    uint32_t tag = juce::ByteOrder::littleEndianShort (fmt.data());
    header.channels = juce::ByteOrder::littleEndianShort (fmt.data() + 2);
    header.sampleRate = (double) juce::ByteOrder::littleEndianInt (fmt.data() + 4);
    header.bitsPerSample = juce::ByteOrder::littleEndianShort (fmt.data() + 14);
    if (tag == 0xfffe)
    {
        // The sub-format GUID sits at offset 24 of an extensible format chunk, which needs at
        // least 40 bytes. A shorter chunk or an unknown GUID keeps 0xfffe, which maps to `other`.
        const auto sub = size >= 40 ? extensibleTag (fmt.data() + 24) : std::nullopt;
        tag = sub.value_or (0xfffe);
    }
    header.encoding = tag == 1 ? AudioFileHeader::Encoding::pcm
                    : tag == 3 ? AudioFileHeader::Encoding::floatingPoint
                    : tag == 6 ? AudioFileHeader::Encoding::aLaw
                    : tag == 7 ? AudioFileHeader::Encoding::muLaw
                               : AudioFileHeader::Encoding::other;
    // The name is set for every tag and zero-padded to four hex digits, so tag 0x55 reads
    // "0x0055".
    header.encodingName = "WAV format tag 0x" + juce::String::toHexString ((int) tag).paddedLeft ('0', 4);
}

std::optional<AudioFileHeader> readWav (juce::InputStream& stream, bool rf64)
{
    AudioFileHeader header;
    header.container = AudioFileHeader::Container::wav;
    const auto fileSize = stream.getTotalLength();
    int64_t rf64DataBytes = 0;
    // The walk starts after the 12-byte opening: the id, the size and the form type.
    int64_t at = 12;
    for (int chunks = 0; chunks < kMostChunks; ++chunks)
    {
        auto chunk = nextChunk (stream, at, fileSize, false);
        if (! chunk)
            break;
        // This turns a size stored as 0xffffffff, read as -1, back into 4294967295.
        chunk->size = (uint32_t) chunk->size;
        if (rf64 && isId (chunk->id, "ds64"))
        {
            const auto ds64 = contentsOf (stream, *chunk, 16);
            // The data size is read from bytes 8 to 15 of ds64. When no ds64 comes before the data
            // chunk, it stays 0.
            rf64DataBytes = (int64_t) juce::ByteOrder::littleEndianInt64 (ds64.data() + 8);
        }
        else if (isId (chunk->id, "fmt "))
            readWavFormat (header, contentsOf (stream, *chunk, 40), chunk->size);
        else if (isId (chunk->id, "data"))
        {
            // When a later data chunk appears, it replaces the earlier one's start and count; the
            // flag records that this happened.
            header.twoDataChunks = header.hasData;
            header.hasData = true;
            header.dataStart = chunk->start;
            const auto dataBytes = rf64 && chunk->size == 0xffffffff ? rf64DataBytes : chunk->size;
            // For example, 2 channels of 24 bits make 6 bytes per frame, so 600 data bytes claim
            // 100 frames. With no format chunk read yet, the claim is 0.
            header.claimedFrames = header.bytesPerFrame() > 0 ? juce::jmax ((int64_t) 0, dataBytes) / header.bytesPerFrame() : 0;
            if (rf64 && chunk->size == 0xffffffff)
                break;   // the data runs to the end; nothing after it can be reached
        }
        // Chunks are padded to an even length, so a 5-byte chunk's successor starts 6 bytes after
        // its contents.
        at = chunk->start + chunk->size + (chunk->size & 1);
    }
    finish (header, fileSize);
    return header;
}

// The sample rate's 80-bit extended float.
double extendedFloat (const unsigned char* bytes)
{
    // The exponent has 15 bits, biased by 16383. The 64-bit mantissa carries its integer bit
    // explicitly, hence the shift by 63. For 44100 the exponent is 15 and the mantissa is 0xAC44
    // shifted left by 48, which gives 0xAC44 = 44100.
    const auto exponent = (int) (((bytes[0] & 0x7f) << 8) | bytes[1]) - 16383;
    const auto mantissa = (double) juce::ByteOrder::bigEndianInt64 (bytes + 2);
    const auto value = std::ldexp (mantissa, exponent - 63);
    return (bytes[0] & 0x80) != 0 ? -value : value;
}

void readAiffCommon (AudioFileHeader& header, const std::vector<unsigned char>& comm, int64_t size, bool aifc)
{
    header.hasFormat = true;
    header.channels = juce::ByteOrder::bigEndianShort (comm.data());
    header.claimedFrames = juce::ByteOrder::bigEndianInt (comm.data() + 2);
    // The sample size is signed in the common chunk, so a stored value of 0x8000 or above becomes
    // negative.
    header.bitsPerSample = (int) (juce::int16) juce::ByteOrder::bigEndianShort (comm.data() + 6);
    header.sampleRate = extendedFloat (comm.data() + 8);

    header.encoding = AudioFileHeader::Encoding::pcm;
    if (! aifc || size < 22)
        return;
    // The compression type starts at byte 18, so it is read only when the chunk holds all 22
    // bytes.
    const juce::String type (reinterpret_cast<const char*> (comm.data() + 18), 4);
    header.encodingName = "AIFF-C type '" + type + "'";
    if (type == "NONE" || type == "twos" || type == "sowt")
        header.encoding = AudioFileHeader::Encoding::pcm;
    else if (type.equalsIgnoreCase ("fl32") || type.equalsIgnoreCase ("fl64"))
    {
        header.encoding = AudioFileHeader::Encoding::floatingPoint;
        // Float types fix the sample size themselves, whatever the common chunk said.
        header.bitsPerSample = type.endsWith ("64") ? 64 : 32;
    }
    else if (type.equalsIgnoreCase ("alaw"))
        header.encoding = AudioFileHeader::Encoding::aLaw;
    else if (type.equalsIgnoreCase ("ulaw"))
        header.encoding = AudioFileHeader::Encoding::muLaw;
    else
        header.encoding = AudioFileHeader::Encoding::other;
}

std::optional<AudioFileHeader> readAiff (juce::InputStream& stream, bool aifc)
{
    AudioFileHeader header;
    header.container = AudioFileHeader::Container::aiff;
    const auto fileSize = stream.getTotalLength();
    int64_t dataBytes = 0;
    int64_t at = 12;
    for (int chunks = 0; chunks < kMostChunks; ++chunks)
    {
        auto chunk = nextChunk (stream, at, fileSize, true);
        if (! chunk)
            break;
        chunk->size = (uint32_t) chunk->size;
        if (isId (chunk->id, "COMM"))
            readAiffCommon (header, contentsOf (stream, *chunk, 22), chunk->size, aifc);
        else if (isId (chunk->id, "SSND"))
        {
            const auto ssnd = contentsOf (stream, *chunk, 8);
            const auto offset = (int64_t) juce::ByteOrder::bigEndianInt (ssnd.data());
            header.twoDataChunks = header.hasData;
            header.hasData = true;
            // The sound data chunk opens with an offset and a block size, 8 bytes in all. The
            // samples begin that offset further in, and the data bytes shrink by both.
            header.dataStart = chunk->start + 8 + offset;
            dataBytes = chunk->size - 8 - offset;
        }
        at = chunk->start + chunk->size + (chunk->size & 1);
    }
    finish (header, fileSize);
    // The sound data chunk may hold fewer frames than the common chunk claims.
    if (header.hasData && header.bytesPerFrame() > 0)
        header.framesInFile = juce::jmin (header.framesInFile, juce::jmax ((int64_t) 0, dataBytes) / header.bytesPerFrame());
    return header;
}
} // namespace

std::optional<AudioFileHeader> readAudioFileHeader (juce::InputStream& stream)
{
    char start[12] {};
    // A stream shorter than 12 bytes, or one that cannot seek to 0, is not recognised.
    if (! stream.setPosition (0) || stream.read (start, 12) != 12)
        return std::nullopt;
    if ((isId (start, "RIFF") || isId (start, "RF64")) && isId (start + 8, "WAVE"))
        return readWav (stream, isId (start, "RF64"));
    if (isId (start, "FORM") && (isId (start + 8, "AIFF") || isId (start + 8, "AIFC")))
        return readAiff (stream, isId (start + 8, "AIFC"));
    return std::nullopt;
}
} // namespace host
