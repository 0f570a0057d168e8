/*
 * Turns a Canvas into PNG bytes in four steps. Pixels become 8-bit RGB or RGBA rows, each row gets
 * its cheapest filter, the filtered rows are compressed, and the result is framed by the signature
 * and the IHDR, IDAT and IEND chunks, each with a length and CRC. encodePng runs the steps in that
 * order, and the helpers share no state except the CRC table.
 */
#include "PngWriter.h"

#include <array>

namespace artgen
{
namespace
{
uint32_t crc32 (const uint8_t* data, size_t size, uint32_t crc = 0xffffffffu)
{
    // Built on the first call: entry n is the CRC of the single byte n, so the loop below handles
    // a whole byte per step.
    static const auto table = []
    {
        std::array<uint32_t, 256> t {};
        for (uint32_t n = 0; n < 256; ++n)
        {
            auto c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();

    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

void writeBigEndian (juce::MemoryOutputStream& out, uint32_t v)
{
    const uint8_t bytes[] { (uint8_t) (v >> 24), (uint8_t) (v >> 16), (uint8_t) (v >> 8), (uint8_t) v };
    out.write (bytes, 4);
}

void writeChunk (juce::MemoryOutputStream& out, const char* type, const juce::MemoryBlock& body)
{
    // The CRC covers the four type bytes plus the body, while the length field counts only the
    // body, so both are gathered into one block first.
    juce::MemoryBlock typed (type, 4);
    typed.append (body.getData(), body.getSize());
    writeBigEndian (out, (uint32_t) body.getSize());
    out.write (typed.getData(), typed.getSize());
    // The running value starts at all ones and is inverted here to finish the CRC.
    writeBigEndian (out, crc32 ((const uint8_t*) typed.getData(), typed.getSize()) ^ 0xffffffffu);
}

// Values are clamped before rounding, so 0.5 gives lround(127.5) = 128 and 1.2 gives 255.
uint8_t toByte (float v) { return (uint8_t) std::lround (clamp01 (v) * 255.0f); }

int paeth (int a, int b, int c)
{
    const auto p = a + b - c;
    const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
    // Ties pick a, then b, then c.
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// Each row gets the filter whose output has the smallest sum of magnitudes.
std::vector<uint8_t> filteredScanlines (const std::vector<uint8_t>& raw, int rowBytes, int rows, int bpp)
{
    std::vector<uint8_t> result;
    std::vector<uint8_t> zeroRow ((size_t) rowBytes, 0), candidate ((size_t) rowBytes);

    for (int y = 0; y < rows; ++y)
    {
        const auto* row = raw.data() + (size_t) (y * rowBytes);
        const auto* above = y > 0 ? row - rowBytes : zeroRow.data();
        std::vector<uint8_t> best;
        long bestScore = -1;
        int bestFilter = 0;

        for (int filter = 0; filter < 5; ++filter)
        {
            long score = 0;
            for (int i = 0; i < rowBytes; ++i)
            {
                const int a = i >= bpp ? row[i - bpp] : 0, b = above[i], c = i >= bpp ? above[i - bpp] : 0;
                const int predictor = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : paeth (a, b, c);
                candidate[(size_t) i] = (uint8_t) (row[i] - predictor);
                // Each byte is scored as a signed value, so a residue of 254 costs 2. For example,
                // a byte of 200 with 198 above it costs 2 under Up but 56 under None.
                score += std::abs ((int) (int8_t) candidate[(size_t) i]);
            }
            // Strict less-than keeps the lower filter number on a tie.
            if (bestScore < 0 || score < bestScore)
            {
                bestScore = score;
                bestFilter = filter;
                best = candidate;
            }
        }
        result.push_back ((uint8_t) bestFilter);
        result.insert (result.end(), best.begin(), best.end());
    }
    return result;
}
} // namespace

juce::MemoryBlock encodePng (const Canvas& canvas)
{
    const auto channels = canvas.alpha ? 4 : 3;
    const auto rowBytes = canvas.width * channels;
    std::vector<uint8_t> raw;
    raw.reserve ((size_t) (rowBytes * canvas.height));
    for (const auto& p : canvas.pixels)
    {
        raw.push_back (toByte (p.r));
        raw.push_back (toByte (p.g));
        raw.push_back (toByte (p.b));
        if (canvas.alpha)
            raw.push_back (toByte (p.a));
    }

    juce::MemoryOutputStream header;
    writeBigEndian (header, (uint32_t) canvas.width);
    writeBigEndian (header, (uint32_t) canvas.height);
    // Bit depth 8, colour type 6 (RGBA) or 2 (RGB), then the default compression, filter and
    // interlace methods.
    const uint8_t format[] { 8, (uint8_t) (canvas.alpha ? 6 : 2), 0, 0, 0 };
    header.write (format, sizeof (format));

    const auto scanlines = filteredScanlines (raw, rowBytes, canvas.height, channels);
    juce::MemoryOutputStream compressed;
    {
        // The compressor lives in its own scope so that it is destroyed, and finishes its output,
        // before compressed is read.
        juce::GZIPCompressorOutputStream zlib (compressed, 9);
        zlib.write (scanlines.data(), scanlines.size());
    }

    juce::MemoryOutputStream png;
    const uint8_t signature[] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    png.write (signature, sizeof (signature));
    writeChunk (png, "IHDR", header.getMemoryBlock());
    writeChunk (png, "IDAT", compressed.getMemoryBlock());
    writeChunk (png, "IEND", {});
    return png.getMemoryBlock();
}
} // namespace artgen
