/*
 * Tests the embedded image resources against one table of expected files. chunksOf reads the raw
 * PNG bytes on its own, apart from any decoder, to check the chunk layout and the header fields.
 * decoded reads the same bytes through JUCE's image cache for the size and pixel checks. Other
 * tests check that lookup matches names exactly and finds each file name by table position. Pixel
 * probes check mean colours, seamless tiling, shading and alpha, and they pick images by their
 * index in the table.
 */
#include "UiTestSupport.h"

#include <cstring>

namespace
{
// rgba picks the PNG colour type the header must carry: 6 for RGB with alpha, 2 for plain RGB.
struct ArtCase
{
    const char* name;
    const char* fileName;
    int width, height;
    bool rgba;
};

// Order matters: the list tests compare each entry with the resource lists at the same index, and
// the content tests reach images by position, such as 13 for wood2.
const ArtCase artCases[] {
    { "bezel_png", "bezel.png", 240, 180, true },
    { "button_down_png", "button_down.png", 200, 64, true },
    { "button_up_png", "button_up.png", 200, 64, true },
    { "glass_png", "glass.png", 512, 320, true },
    { "knob3d_png", "knob3d.png", 400, 400, true },
    { "lamp_glow_png", "lamp_glow.png", 48, 48, true },
    { "lamp_off_png", "lamp_off.png", 48, 48, true },
    { "meterglow_png", "meterglow.png", 512, 320, true },
    { "powder_png", "powder.png", 1024, 1024, false },
    { "rack_knob_png", "rack_knob.png", 320, 320, true },
    { "rack_plate_png", "rack_plate.png", 512, 256, false },
    { "recess2_png", "recess2.png", 320, 320, true },
    { "screw_png", "screw.png", 56, 56, true },
    { "wood2_png", "wood2.png", 96, 1600, false },
};

// PNG stores lengths and sizes most significant byte first: the bytes 00 00 01 90 give 400.
uint32_t bigEndian (const uint8_t* p) { return (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | p[3]; }

// body points into the resource bytes and is not a copy; size counts only the data, not the
// length, type or CRC fields.
struct PngChunk
{
    std::string type;
    const uint8_t* body;
    uint32_t size;
};

// Splits a PNG into its chunks; empty when the signature or a length is wrong.
std::vector<PngChunk> chunksOf (const char* data, int size)
{
    // The standard eight-byte PNG signature, which every file must begin with.
    static const uint8_t signature[] { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    const auto* p = (const uint8_t*) data;
    if (size < 8 || std::memcmp (p, signature, 8) != 0)
        return {};

    std::vector<PngChunk> chunks;
    // Each chunk takes 12 bytes plus its data (length, type, data, CRC). An IHDR of length 13
    // starting at 8 therefore ends at 33, where the next chunk starts.
    for (size_t at = 8; at < (size_t) size;)
    {
        // A chunk whose length, type and CRC do not fit, or whose data runs past the end, makes
        // the whole result empty.
        if (at + 12 > (size_t) size)
            return {};
        const auto length = bigEndian (p + at);
        if (at + 12 + length > (size_t) size)
            return {};
        chunks.push_back ({ std::string ((const char*) p + at + 4, 4), p + at + 8, length });
        at += 12 + length;
    }
    return chunks;
}

// ImageCache keys on the data, so probes that decode the same resource again get the cached image.
juce::Image decoded (const ArtCase& c)
{
    int size = 0;
    const auto* data = VothArt::getNamedResource (c.name, size);
    return juce::ImageCache::getFromMemory (data, size);
}

// Averages brightness over every row, for the columns from x0 up to but not including x1.
float meanBrightness (const juce::Image& image, int x0, int x1)
{
    double sum = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = x0; x < x1; ++x)
            sum += image.getPixelAt (x, y).getBrightness();
    return (float) (sum / (image.getHeight() * (x1 - x0)));
}
} // namespace

class EmbeddedArt : public ::testing::TestWithParam<ArtCase> {};

TEST_P (EmbeddedArt, IsAPlainEightBitPngOfTheListedSizeAndChannels)
{
    const auto& c = GetParam();
    int size = -1;
    const auto* data = VothArt::getNamedResource (c.name, size);
    ASSERT_NE (data, nullptr);

    const auto chunks = chunksOf (data, size);
    // A valid file needs at least IHDR, one IDAT and IEND.
    ASSERT_GE (chunks.size(), 3u) << "bad PNG structure";
    EXPECT_EQ (chunks.front().type, "IHDR");
    EXPECT_EQ (chunks.back().type, "IEND");
    // Every chunk between the first and last must be IDAT, so the file carries no extra chunks.
    for (size_t i = 1; i + 1 < chunks.size(); ++i)
        EXPECT_EQ (chunks[i].type, "IDAT") << "chunk " << i;

    // IHDR is 13 bytes: width, height, then bit depth at 8, colour type at 9 and interlace method
    // at 12.
    const auto* header = chunks.front().body;
    ASSERT_EQ (chunks.front().size, 13u);
    EXPECT_EQ ((int) bigEndian (header), c.width);
    EXPECT_EQ ((int) bigEndian (header + 4), c.height);
    EXPECT_EQ (header[8], 8) << "bit depth";
    EXPECT_EQ (header[9], c.rgba ? 6 : 2) << "colour type";
    EXPECT_EQ (header[12], 0) << "interlace";

    const auto image = decoded (c);
    EXPECT_EQ (image.getWidth(), c.width);
    EXPECT_EQ (image.getHeight(), c.height);
}

TEST_P (EmbeddedArt, IsListedInTableOrderWithItsFileName)
{
    const auto& c = GetParam();
    // The case comes from the table itself, so its name is always found there.
    const auto index = (size_t) std::distance (std::begin (artCases),
                                               std::find_if (std::begin (artCases), std::end (artCases),
                                                             [&] (const ArtCase& a) { return std::strcmp (a.name, c.name) == 0; }));
    EXPECT_STREQ (VothArt::namedResourceList[index], c.name);
    EXPECT_STREQ (VothArt::originalFilenames[index], c.fileName);
    EXPECT_STREQ (VothArt::getNamedResourceOriginalFilename (c.name), c.fileName);
}

// Test names drop the "_png" suffix and the underscores, so "button_down_png" becomes
// "buttondown".
INSTANTIATE_TEST_SUITE_P (AllImages, EmbeddedArt, ::testing::ValuesIn (artCases),
                          [] (const auto& test) { return juce::String (test.param.name).upToLastOccurrenceOf ("_png", false, false).removeCharacters ("_").toStdString(); });

TEST (ArtLookup, NameWithSuffixFindsTheImageAndItsSize)
{
    int size = 0;
    EXPECT_EQ (VothArt::getNamedResource ("screw_png", size), VothArt::screw_png);
    EXPECT_EQ (size, VothArt::screw_pngSize);
    EXPECT_STREQ (VothArt::getNamedResourceOriginalFilename ("wood2_png"), "wood2.png");
}

TEST (ArtLookup, UnknownNullOrEmptyNamesGiveNullAndSizeZero)
{
    // Lookup needs the exact name with its suffix, in the same case. size starts at 99 to show
    // that a failed lookup sets it to 0.
    for (const char* name : { "screw", "", "SCREW_PNG", "screw.png", (const char*) nullptr })
    {
        int size = 99;
        EXPECT_EQ (VothArt::getNamedResource (name, size), nullptr) << (name ? name : "null");
        EXPECT_EQ (size, 0);
    }
    EXPECT_EQ (VothArt::getNamedResourceOriginalFilename ("screw"), nullptr);
}

TEST (ArtContent, TexturesHaveTheirNamedMeanColour)
{
    const std::pair<const char*, juce::Colour> textures[] { { "powder_png", juce::Colour (0xff1b1a19) },
                                                            { "rack_plate_png", juce::Colour (0xff2c2d30) } };
    // Each channel's mean over every pixel must be within one unit of the expected colour.
    for (const auto& [name, wanted] : textures)
    {
        int size = 0;
        const auto* data = VothArt::getNamedResource (name, size);
        const auto image = juce::ImageCache::getFromMemory (data, size);
        double r = 0, g = 0, b = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                r += p.getRed(); g += p.getGreen(); b += p.getBlue();
            }
        const auto n = (double) (image.getWidth() * image.getHeight());
        EXPECT_NEAR (r / n, wanted.getRed(), 1.0) << name;
        EXPECT_NEAR (g / n, wanted.getGreen(), 1.0) << name;
        EXPECT_NEAR (b / n, wanted.getBlue(), 1.0) << name;
    }
}

TEST (ArtContent, TiledTexturesJoinWithoutSeams)
{
    // Across the wrap the step between columns is no larger than between neighbours inside.
    for (const char* name : { "powder_png", "rack_plate_png" })
    {
        int size = 0;
        const auto* data = VothArt::getNamedResource (name, size);
        const auto image = juce::ImageCache::getFromMemory (data, size);
        // The mean absolute brightness difference between two columns, over all rows.
        auto columnStep = [&] (int a, int b) {
            double sum = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                sum += std::abs (image.getPixelAt (a, y).getBrightness() - image.getPixelAt (b, y).getBrightness());
            return sum / image.getHeight();
        };
        const auto w = image.getWidth();
        // The step from the last column to the first, where tiles meet, may be at most 1.5 times
        // the step between the two middle columns.
        EXPECT_LT (columnStep (w - 1, 0), 1.5 * columnStep (w / 2 - 1, w / 2)) << name;
    }
}

TEST (ArtContent, WoodIsDarkerAlongBothLongEdges)
{
    // Entry 13 is wood2, 96 by 1600. Columns 0 to 3 and 92 to 95 must average under 80 percent of
    // the brightness of columns 40 to 55.
    const auto wood = decoded (artCases[13]);
    const auto middle = meanBrightness (wood, 40, 56);
    EXPECT_LT (meanBrightness (wood, 0, 4), 0.8f * middle);
    EXPECT_LT (meanBrightness (wood, 92, 96), 0.8f * middle);
    const auto centre = wood.getPixelAt (48, 800);
    EXPECT_GT (centre.getRed(), centre.getBlue() + 20) << "reddish brown";
}

TEST (ArtContent, ShapesAreOpaqueWhereTheirArtSaysAndClearOutside)
{
    struct Probe
    {
        // art is an index into artCases; minAlpha and maxAlpha are inclusive bounds.
        size_t art;
        int x, y;
        int minAlpha, maxAlpha;
    };
    const Probe probes[] {
        { 12, 28, 28 - 17, 255, 255 },   // screw: opaque over 38 px
        { 12, 1, 1, 0, 0 },
        { 6, 24, 24, 255, 255 },         // lamp lens
        { 6, 24 + 14, 24, 200, 255 },    // metal ring, 30 px across
        { 6, 0, 0, 0, 10 },
        { 5, 24, 24, 230, 246 },         // glow mask: 246 at the centre
        { 5, 0, 24, 0, 0 },
        { 9, 160, 160 - 128, 255, 255 }, // rack knob: 258 px across
        { 9, 2, 2, 0, 0 },
        { 11, 160, 160, 0, 0 },          // recess: clear inside
        { 11, 160, 4, 200, 255 },        // its border
        { 0, 120, 90, 0, 0 },            // bezel: clear centre
        { 2, 100, 32, 255, 255 },        // button face
        { 2, 0, 0, 0, 60 },              // soft margin
    };
    for (const auto& p : probes)
    {
        const auto alpha = decoded (artCases[p.art]).getPixelAt (p.x, p.y).getAlpha();
        EXPECT_GE (alpha, p.minAlpha) << artCases[p.art].fileName << " at " << p.x << "," << p.y;
        EXPECT_LE (alpha, p.maxAlpha) << artCases[p.art].fileName << " at " << p.x << "," << p.y;
    }
}

TEST (ArtContent, ButtonFacesHaveTheirShades)
{
    // Entry 2 is button_up and entry 1 is button_down; each is sampled at the same point of its
    // face.
    EXPECT_TRUE (uitest::colourNear (decoded (artCases[2]).getPixelAt (100, 34), juce::Colour (0xff2d2d2f), 6));
    EXPECT_TRUE (uitest::colourNear (decoded (artCases[1]).getPixelAt (100, 34), juce::Colour (0xff272728), 6));
}
