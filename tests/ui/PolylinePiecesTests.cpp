/*
 * Checks that a polyline drawn in pieces paints exactly what the whole line paints inside a set of
 * redrawn columns. `walk` makes seeded test lines and `paintedIn` paints into a clipped, scaled
 * image, so two paintings can be compared pixel by pixel with `differingPixels`. The main test
 * widens each column into a span and draws three things from the spans. These are the area under
 * the line built from the runs `ui::runsAcross` finds, the stroke along those runs, and dashes cut
 * by `ui::dashesOf` from the whole line and kept by `ui::addDashesAcross`. The other tests fix the
 * index ranges `ui::pointsAcross` and `ui::runsAcross` return and where `ui::dashesOf` puts dashes
 * on straight lines.
 */
#include "ui/PolylinePieces.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
// Logical size of every test picture; `paintedIn` multiplies it by the scale to get the pixel
// size.
constexpr int kWidth = 300, kHeight = 120;

// Points left to right, `step` apart, their heights from a seeded walk of
// at most `swing` a step: from a near-flat line to a jagged one.
ui::Polyline walk (float step, float swing, int seed)
{
    // A fixed seed makes each seed's line the same in every loop pass, so the whole and the pieces
    // are drawn from identical points.
    juce::Random random (seed);
    ui::Polyline line;
    auto y = 60.0f;
    // Starts at 3.3 so the points sit off whole-pixel positions, and stops at least 3 units short
    // of the right edge.
    for (auto x = 3.3f; x < (float) kWidth - 3.0f; x += step)
    {
        line.push_back ({ x, y });
        // Each step moves y by up to ±swing and is then clamped to [8, 112]. For example, y = 60
        // with nextFloat 0.75 and swing 40 becomes 60 + 0.5 × 40 = 80.
        y = juce::jlimit (8.0f, (float) kHeight - 8.0f, y + (random.nextFloat() * 2.0f - 1.0f) * swing);
    }
    return line;
}

juce::Path whole (const ui::Polyline& line)
{
    juce::Path path;
    // The run's end is the index of its last point, not one past it, so { 0, size - 1 } covers
    // every point.
    ui::addRun (path, line, { 0, (int) line.size() - 1 });
    return path;
}

// The clip is given in logical units and is applied before the scale transform, so each rectangle
// is first scaled into pixels. The image is cleared to black, so both paintings start alike.
juce::Image paintedIn (const juce::RectangleList<int>& clip, float scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt (kWidth * scale), juce::roundToInt (kHeight * scale), true);
    juce::Graphics g (image);
    juce::RectangleList<int> pixels;
    for (const auto& r : clip)
        pixels.add ((r.toFloat() * scale).getSmallestIntegerContainer());
    g.reduceClipRegion (pixels);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

// Both images must be the same size; each pixel that differs in any way counts once.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    auto count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

struct Shape
{
    const char* name;
    float step, swing;
};

// The step is the spacing between points and the swing is the largest height change per step. In
// "sparse" the points lie 17 apart, farther than the 8 units a span reaches past its column.
const Shape kShapes[] {
    { "near flat", 4.8f, 1.5f },
    { "jagged", 4.8f, 40.0f },
    { "dense and steep", 1.9f, 25.0f },
    { "sparse", 17.0f, 30.0f },
};

// A 5-unit dash followed by a 3-unit gap, repeated.
const float kDashes[] { 5.0f, 3.0f };
const juce::PathStrokeType kDashStroke (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

// Reference dashes: JUCE dashes and strokes the whole line in one call.
juce::Path dashedByJuce (const ui::Polyline& line)
{
    juce::Path dashed;
    kDashStroke.createDashedStroke (dashed, whole (line), kDashes, 2);
    return dashed;
}

// Dashes are measured along the whole line, so a piece keeps the pattern's phase wherever it
// starts. Only the dashes that meet the spans are added, and they are then stroked plainly with
// the same stroke type.
juce::Path dashedByPieces (const ui::Polyline& line, const ui::Spans& spans)
{
    std::vector<ui::Dash> dashes;
    ui::dashesOf (line, kDashes, 2, dashes);
    juce::Path pieces, outline;
    ui::addDashesAcross (pieces, line, dashes, spans);
    kDashStroke.createStrokedPath (outline, pieces);
    return outline;
}

// Sets of columns drawn again at once: the whole, one, several near and far apart.
const std::vector<juce::Rectangle<int>> kColumnSets[] {
    { { 0, 0, kWidth, kHeight } },
    { { 150, 0, 9, kHeight } },
    { { 0, 0, 37, kHeight }, { 61, 10, 43, 90 }, { 150, 0, 9, kHeight }, { 262, 30, 38, 60 } },
    { { 40, 0, 20, kHeight }, { 62, 20, 20, 70 }, { 84, 0, 30, kHeight } },
};
} // namespace

// Drawn piece by piece within some columns, a line shows in them what the
// whole line shows there: its stroke with round joins, the area under it,
// and its dashes; pieces that meet are drawn as one.
TEST (PolylinePieces, PiecesShowWhatTheWholeLineShowsInTheirColumns)
{
    // Width 2 with rounded joins and caps. The pieces' own end caps fall outside the columns
    // because the spans reach past them.
    const juce::PathStrokeType roundJoins (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // How far each span reaches beyond its column on both sides. The pieces then start and end
    // outside the column, so the column shows the same joins as the whole line.
    constexpr float kReach = 8.0f;

    for (const auto& shape : kShapes)
        for (const auto seed : { 1, 2, 3 })
            for (size_t set = 0; set < std::size (kColumnSets); ++set)
                for (const auto scale : { 1.0f, 2.0f })
                {
                    const auto line = walk (shape.step, shape.swing, seed);
                    juce::RectangleList<int> columns;
                    ui::Spans spans;
                    for (const auto& c : kColumnSets[set])
                    {
                        // Rectangles are kept separate here. In the last column set the columns
                        // lie 2 apart, so their widened spans overlap, and `runsAcross` must join
                        // them.
                        columns.addWithoutMerging (c);
                        spans.push_back ({ (float) c.getX() - kReach, (float) c.getRight() + kReach });
                    }
                    std::vector<juce::Range<int>> runs;
                    // One index range of points per group of spans, used below for both the area
                    // and the stroke.
                    ui::runsAcross (line, spans, runs);

                    const auto wholeImage = paintedIn (columns, scale, [&] (juce::Graphics& g) {
                        g.setColour (juce::Colours::white.withAlpha (0.4f));
                        juce::Path area (whole (line));
                        // Drops from the last point and then the first point to the bottom edge,
                        // closing the area under the line.
                        area.lineTo (line.back().x, (float) kHeight);
                        area.lineTo (line.front().x, (float) kHeight);
                        area.closeSubPath();
                        g.fillPath (area);
                        g.setColour (juce::Colours::orange);
                        g.strokePath (whole (line), roundJoins);
                        g.setColour (juce::Colours::skyblue);
                        g.fillPath (dashedByJuce (line));
                    });
                    const auto piecesImage = paintedIn (columns, scale, [&] (juce::Graphics& g) {
                        g.setColour (juce::Colours::white.withAlpha (0.4f));
                        juce::Path area, piece;
                        // Each run becomes its own closed area and its own open subpath of the
                        // stroke.
                        for (const auto& run : runs)
                        {
                            ui::addRun (area, line, run);
                            area.lineTo (line[(size_t) run.getEnd()].x, (float) kHeight);
                            area.lineTo (line[(size_t) run.getStart()].x, (float) kHeight);
                            area.closeSubPath();
                            ui::addRun (piece, line, run);
                        }
                        // All runs are filled in one call, so the translucent white is laid once
                        // on each pixel, just as it is for the single whole area.
                        g.fillPath (area);
                        g.setColour (juce::Colours::orange);
                        g.strokePath (piece, roundJoins);
                        g.setColour (juce::Colours::skyblue);
                        g.fillPath (dashedByPieces (line, spans));
                    });

                    // Requires exact equality, not nearness, for every shape, seed, column set and
                    // scale.
                    EXPECT_EQ (differingPixels (wholeImage, piecesImage), 0)
                        << shape.name << ", seed " << seed << ", columns " << set << ", scale " << scale;
                }
}

TEST (PolylinePieces, RunsReachPastTheirSpanAndStopAtTheLinesEnds)
{
    // Seven points 10 apart on y = 0, at x = 0, 10, …, 60.
    const ui::Polyline line { { 0.0f, 0.0f },  { 10.0f, 0.0f }, { 20.0f, 0.0f }, { 30.0f, 0.0f },
                              { 40.0f, 0.0f }, { 50.0f, 0.0f }, { 60.0f, 0.0f } };
    struct Case
    {
        float left, right;
        juce::Range<int> run;
    };
    // Each case expects the points around the span plus one more on each side, clamped to the
    // line. For 21 to 39, the points at or beyond the span are 20 (index 2) and 40 (index 4),
    // which widen to { 1, 5 }. For -50 to 5, nothing lies before the span, so the run starts at 0,
    // and 10 (index 1) widens to 2.
    const Case cases[] {
        { 22.0f, 28.0f, { 1, 4 } },   // between two points: those and one more each side
        { 20.0f, 30.0f, { 1, 4 } },   // on points: those and one more each side
        { 21.0f, 39.0f, { 1, 5 } },
        { -50.0f, 5.0f, { 0, 2 } },   // past the first point
        { 55.0f, 90.0f, { 4, 6 } },   // past the last point
        { -5.0f, 95.0f, { 0, 6 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ui::pointsAcross (line, c.left, c.right), c.run) << c.left << " to " << c.right;

    // An empty line yields an empty range rather than a clamped one.
    EXPECT_TRUE (ui::pointsAcross ({}, 0.0f, 10.0f).isEmpty());

    // Runs that overlap or touch are one; those apart stay apart.
    std::vector<juce::Range<int>> runs;
    // The spans give { 0, 2 }, { 0, 3 } and { 4, 6 }. The first two share indices and merge into {
    // 0, 3 }; { 4, 6 } starts one index later and stays separate.
    ui::runsAcross (line, { { 1.0f, 2.0f }, { 12.0f, 13.0f }, { 52.0f, 53.0f } }, runs);
    EXPECT_EQ (runs, (std::vector<juce::Range<int>> { { 0, 3 }, { 4, 6 } }));
    // The same vector is passed again, and only two runs must come back, so earlier contents are
    // replaced rather than added to. Here { 0, 2 } and { 3, 6 } stay apart.
    ui::runsAcross (line, { { 1.0f, 2.0f }, { 42.0f, 43.0f } }, runs);
    EXPECT_EQ (runs, (std::vector<juce::Range<int>> { { 0, 2 }, { 3, 6 } }));
}

// A line shorter than one dash is one dash; one that ends in a gap ends
// with the last whole dash; nothing is dashed from fewer than two points.
TEST (PolylinePieces, DashesCutTheLineAsTheDashedStrokeDoes)
{
    struct Case
    {
        const char* name;
        ui::Polyline line;
        std::vector<std::pair<float, float>> dashes; // start and end across
    };
    // With dash 5 and gap 3, a 12-long line gives dashes 0–5 and 8–13, the second cut at 12. A
    // 7-long line ends inside the gap after the first dash.
    const Case cases[] {
        { "shorter than a dash", { { 0.0f, 0.0f }, { 4.0f, 0.0f } }, { { 0.0f, 4.0f } } },
        { "ends in a dash", { { 0.0f, 0.0f }, { 6.0f, 0.0f }, { 12.0f, 0.0f } }, { { 0.0f, 5.0f }, { 8.0f, 12.0f } } },
        { "ends in a gap", { { 0.0f, 0.0f }, { 7.0f, 0.0f } }, { { 0.0f, 5.0f } } },
        { "one point", { { 3.0f, 3.0f } }, {} },
    };
    for (const auto& c : cases)
    {
        std::vector<ui::Dash> dashes;
        // The sizes are asserted before indexing, so a wrong count stops the case before it reads
        // out of range.
        ui::dashesOf (c.line, kDashes, 2, dashes);
        ASSERT_EQ (dashes.size(), c.dashes.size()) << c.name;
        for (size_t i = 0; i < dashes.size(); ++i)
        {
            // Only x is compared, because every line here runs horizontally.
            EXPECT_FLOAT_EQ (dashes[i].start.x, c.dashes[i].first) << c.name << ", dash " << i;
            EXPECT_FLOAT_EQ (dashes[i].end.x, c.dashes[i].second) << c.name << ", dash " << i;
        }
    }
}
