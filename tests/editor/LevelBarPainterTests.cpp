#include "editor/LevelBarPainter.h"

#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour kGroove { 0xff2d2924 };
const juce::Colour kLevel { 0xe6ff6b6b };
constexpr float kCorner = 2.5f;

// Where a list's bar lies: a groove of 50 x 5 at a sub-pixel place, a few
// whole device pixels into a screen, at a display scale.
struct Place
{
    const char* what;
    float scale;
    juce::Rectangle<float> groove;
    juce::Point<int> margin; // in device pixels

    friend void PrintTo (const Place& p, std::ostream* os) { *os << p.what; }
};

const Place kPlaces[] {
    { "scale 1, on a half pixel", 1.0f, { 161.0f, 9.5f, 50.0f, 5.0f }, { 5, 3 } },
    { "scale 1, scrolled a quarter", 1.0f, { 161.0f, 33.25f, 50.0f, 5.0f }, { 12, 7 } },
    { "scale 1, scrolled by an odd amount", 1.0f, { 149.0f, 57.3f, 50.0f, 5.0f }, { 5, 3 } },
    { "scale 2, on a half pixel", 2.0f, { 161.0f, 9.5f, 50.0f, 5.0f }, { 9, 5 } },
    { "scale 2, scrolled by an odd amount", 2.0f, { 149.0f, 57.3f, 50.0f, 5.0f }, { 6, 6 } },
    { "scale 2, off a whole pixel sideways", 2.0f, { 149.25f, 9.5f, 50.0f, 5.0f }, { 10, 4 } },
};

// A screen of a few rows of the list at a scale: a background that is not
// even, so that what a bar blends onto shows in every pixel.
class Screen
{
public:
    explicit Screen (const Place& p) : place (p)
    {
        image = juce::Image (juce::Image::ARGB, juce::roundToInt (56.0f * p.scale) + 20, juce::roundToInt (8.0f * p.scale) + 10, true);
    }

    // Whole device pixels from the list's coordinates to the screen's.
    juce::AffineTransform toDevice() const
    {
        const auto corner = (place.groove.getPosition() * place.scale).toInt() - place.margin;
        return juce::AffineTransform::scale (place.scale).translated ((float) -corner.x, (float) -corner.y);
    }

    juce::Rectangle<int> barCells() const { return place.groove.getSmallestIntegerContainer().expanded (1); }

    // Paints through a clip of the given areas (in the list's coordinates),
    // after the background, as a window repaints them.
    void paint (const juce::RectangleList<int>& areas, const std::function<void (juce::Graphics&)>& bar)
    {
        juce::Graphics g (image);
        g.addTransform (toDevice());
        g.reduceClipRegion (areas);
        g.setGradientFill ({ juce::Colour (0xff14181c), place.groove.getX(), 0.0f, juce::Colour (0xff3a2f55), place.groove.getRight(),
                             0.0f, false });
        g.fillAll();
        bar (g);
    }

    void paintWhole (const std::function<void (juce::Graphics&)>& bar) { paint (juce::RectangleList<int> (barCells().expanded (8)), bar); }

    const Place& place;
    juce::Image image;
};

std::vector<float> everyLevelIn64ths()
{
    std::vector<float> levels;
    for (int i = 0; i <= 50 * 64; ++i)
        levels.push_back ((float) i / 64.0f);
    return levels;
}

class LevelBarPainterAt : public ::testing::TestWithParam<Place>
{
};

// Each bar against the two rounded rectangles it stands for, filled as JUCE
// fills them: the same pixels, at every level a row shows.
TEST_P (LevelBarPainterAt, PaintsTheGrooveAndLevelAsTwoRoundedRectanglesDo)
{
    const auto& place = GetParam();
    LevelBarPainter painter (kGroove, kCorner);
    Screen painted (place), reference (place);

    for (const auto level : everyLevelIn64ths())
    {
        painted.paintWhole ([&] (juce::Graphics& g) { painter.paint (g, place.groove, level, kLevel); });
        reference.paintWhole ([&] (juce::Graphics& g) {
            g.setColour (kGroove);
            g.fillRoundedRectangle (place.groove, kCorner);
            g.setColour (kLevel);
            g.fillRoundedRectangle (place.groove.withWidth (level), kCorner);
        });
        ASSERT_TRUE (uitest::imagesEqual (painted.image, reference.image)) << "level " << level;
    }
}

// A tick repaints only the columns where the new bar differs from the one on
// the screen, and any clip must leave what the whole bar shows.
TEST_P (LevelBarPainterAt, RepaintingTheColumnsThatDifferShowsTheNewBarWhole)
{
    const auto& place = GetParam();
    LevelBarPainter painter (kGroove, kCorner);
    Screen screen (place), whole (place);
    const auto paintBar = [&] (float level) { return [&, level] (juce::Graphics& g) { painter.paint (g, place.groove, level, kLevel); }; };

    // Rising and falling by steps small and large, through the shortest bars
    // (drawn otherwise), to nothing and to the full groove.
    const float levels[] { 0.0f, 0.015625f, 1.0f, 2.5f, 4.984375f, 5.0f, 7.5f, 8.0f, 8.015625f, 10.5f, 11.0f, 10.984375f, 30.25f,
                           30.265625f, 29.0f, 49.984375f, 50.0f, 12.5f, 3.0f, 0.0f, 50.0f, 0.0f };

    screen.paintWhole (paintBar (levels[0]));
    for (size_t i = 1; i < std::size (levels); ++i)
    {
        const auto before = levels[i - 1], after = levels[i];
        screen.paint (juce::RectangleList<int> (painter.columnsThatDiffer (place.groove, before, after)), paintBar (after));
        whole.paintWhole (paintBar (after));
        ASSERT_TRUE (uitest::imagesEqual (screen.image, whole.image)) << "from " << before << " to " << after;
    }

    // Columns repainted two by two show what the whole bar shows.
    screen.paintWhole (paintBar (12.5f));
    const auto cells = screen.barCells();
    for (int left = cells.getX(); left < cells.getRight(); left += 2)
        screen.paint (juce::RectangleList<int> (cells.withLeft (left).withWidth (2)), paintBar (30.265625f));
    whole.paintWhole (paintBar (30.265625f));
    EXPECT_TRUE (uitest::imagesEqual (screen.image, whole.image));
}

INSTANTIATE_TEST_SUITE_P (Places, LevelBarPainterAt, ::testing::ValuesIn (kPlaces));

TEST (LevelBarPainter, PaintsAnyPartAlikeOnlyWhereImagesLandOnWholePixels)
{
    for (const auto scale : { 1.0f, 2.0f, 4.0f })
        EXPECT_TRUE (LevelBarPainter::paintsAnyPartAlike (scale)) << scale;
    for (const auto scale : { 0.5f, 1.25f, 1.5f, 3.0f })
        EXPECT_FALSE (LevelBarPainter::paintsAnyPartAlike (scale)) << scale;
}
} // namespace
