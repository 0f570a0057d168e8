/*
 * Tests two row helpers. dropRank turns the y at which a dragged row is let go into a rank from 1
 * to 8, using the geometry and ranks of the rows. The solo and OFF pills drawn by drawSoloOff must
 * match the same pills painted directly with soloOffBoxes and paintPill. rowsOf stacks 24 px rows
 * for the parameterised drop cases. The pill test paints every case both ways over one background
 * and compares the results pixel by pixel, with a tight bound inside the pills and a loose one at
 * their rims.
 */
#include "views/RowHelpers.h"

#include "tests/ui/UiTestSupport.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

namespace
{
// Rows of 24 px from y = 0, in list order, as (slot, rank).
std::vector<qlui::RowGeom> rowsOf (std::initializer_list<std::pair<int, int>> slotsAndRanks)
{
    std::vector<qlui::RowGeom> rows;
    float y = 0.0f;
    for (auto [slot, rank] : slotsAndRanks)
    {
        // Each row spans 300 by 24 at x 0. The last field is 0 in every case.
        rows.push_back ({ slot, { 0.0f, y, 300.0f, 24.0f }, rank, 0 });
        y += 24.0f;
    }
    return rows;
}

std::vector<qlui::RowGeom> ranksOneToEight()
{
    // Slot k has rank k + 1, and the rows cover y 0 to 192.
    return rowsOf ({ { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 7, 8 } });
}

struct DropCase
{
    const char* what;
    std::vector<qlui::RowGeom> rows;
    int dragged;
    float y;
    int expected;

    // gtest prints each case by its description instead of dumping raw bytes.
    friend void PrintTo (const DropCase& c, std::ostream* os) { *os << c.what; }
};

class DropRank : public ::testing::TestWithParam<DropCase>
{
};

// Take the first case: ranks 1, 2, 5 and 6 sit at y 0, 24, 48 and 72. Letting go at y 48, the edge
// between the rank-2 and rank-5 rows, gives 3, the first rank free between them. With ranks 2 and
// 3 adjacent, y 47 stays with the upper row (2) and y 51 goes to the lower one (3).
TEST_P (DropRank, GivesTheRankOfWhereTheRowLands)
{
    const auto& c = GetParam();
    EXPECT_EQ (qlui::dropRank (c.rows, c.dragged, c.y), c.expected) << c.what;
}

// Rows: slot 0 at 0..24, slot 1 at 24..48, slot 2 at 48..72, slot 3 at 72..96.
INSTANTIATE_TEST_SUITE_P (
    Cases, DropRank,
    ::testing::Values (
        DropCase { "on the gap between ranks 2 and 5: the first free rank", rowsOf ({ { 9, 1 }, { 0, 2 }, { 1, 5 }, { 2, 6 } }), 9, 48.0f, 3 },
        DropCase { "near the gap between ranks 2 and 3, on the upper row", rowsOf ({ { 9, 1 }, { 0, 2 }, { 1, 3 }, { 2, 6 } }), 9, 47.0f, 2 },
        DropCase { "near the gap between ranks 2 and 3, on the lower row", rowsOf ({ { 9, 1 }, { 0, 2 }, { 1, 3 }, { 2, 6 } }), 9, 51.0f, 3 },
        DropCase { "above the top row: one above it", rowsOf ({ { 0, 3 }, { 1, 5 } }), 9, 3.0f, 2 },
        DropCase { "above a rank-1 top row: still 1", rowsOf ({ { 0, 1 }, { 1, 5 } }), 9, -20.0f, 1 },
        DropCase { "below the last row: one below it", rowsOf ({ { 0, 3 }, { 1, 5 } }), 9, 45.0f, 6 },
        DropCase { "below a rank-8 last row: still 8", rowsOf ({ { 0, 3 }, { 1, 8 } }), 9, 100.0f, 8 },
        DropCase { "only the dragged row in the list, let go below it", rowsOf ({ { 4, 6 } }), 4, 30.0f, 1 },
        DropCase { "only the dragged row in the list, let go inside it", rowsOf ({ { 4, 6 } }), 4, 10.0f, 6 },
        DropCase { "the dragged row leaves a gap between its neighbours", rowsOf ({ { 0, 2 }, { 4, 3 }, { 1, 5 } }), 4, 36.0f, 3 },
        DropCase { "inside a middle row", rowsOf ({ { 0, 1 }, { 1, 4 }, { 2, 7 } }), 9, 36.0f, 4 },
        DropCase { "ranks 1..8: the rank-3 row let go 7 px below its centre", ranksOneToEight(), 2, 67.0f, 3 },
        DropCase { "ranks 1..8: the rank-3 row let go on its own top edge", ranksOneToEight(), 2, 48.0f, 3 },
        DropCase { "ranks 1..8: the rank-3 row let go just below itself", ranksOneToEight(), 2, 73.0f, 4 },
        DropCase { "ranks 2 and 6: the 6 moved 6 px down", rowsOf ({ { 0, 2 }, { 1, 6 } }), 1, 42.0f, 6 },
        DropCase { "ranks 2 and 6: the 6 moved 6 px up", rowsOf ({ { 0, 2 }, { 1, 6 } }), 1, 30.0f, 6 }));
} // namespace

namespace
{
// The pills are copied from images kept per look, scale and place within a
// pixel: each copy must look as the pill drawn directly would, whichever
// pills were drawn before it. Only the faint edge pixels may differ a little
// (an image keeps less of a faint pixel's colour than the screen does).
struct PillCase
{
    // scale is the graphics transform. at is the top-left of the 62 by 30 area in logical pixels,
    // and its fractional values place the pills across pixel boundaries.
    float scale;
    juce::Point<float> at;
    bool soloOn, offOn;
};

struct PillPicture
{
    juce::Image image;
    juce::Rectangle<float> solo, off;    // device pixels
};

// Paints into a square of ceil(120 × scale) pixels, for example 180 at scale 1.5. The pill boxes
// come back in logical units and are scaled to device pixels afterwards, so they match the image.
PillPicture pillsAt (const PillCase& c, bool copied)
{
    PillPicture p;
    const auto size = (int) std::ceil (120.0f * c.scale);
    p.image = uitest::paintImage (size, size, [&] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (c.scale));
        const juce::Rectangle<float> area { c.at.x, c.at.y, 62.0f, 30.0f };
        // Both paths start from this half-transparent white, so neither may rely on the colour
        // left set before it draws.
        g.setColour (juce::Colours::white.withAlpha (0.5f));    // as a row leaves it, drawing a faint text before
        if (copied)
        {
            qlui::drawSoloOff (g, area, c.soloOn, c.offOn, p.solo, p.off);
        }
        else
        {
            qlui::soloOffBoxes (area, p.solo, p.off);
            qlui::paintPill (g, p.solo, "S", c.soloOn, ui::colours::soloAccent);
            // The OFF pill has a fixed red, while the S pill uses the palette's solo accent.
            qlui::paintPill (g, p.off, "OFF", c.offOn, juce::Colour (0xffff6b6b));
        }
    }, juce::Colour (0xff2a2c30));
    p.solo = p.solo.transformedBy (juce::AffineTransform::scale (c.scale));
    p.off = p.off.transformedBy (juce::AffineTransform::scale (c.scale));
    return p;
}
} // namespace

TEST (SoloOffPills, EveryCopyLooksAsThePillDrawnDirectly)
{
    const PillCase cases[] {
        { 1.0f, { 10.0f, 10.0f }, false, false }, { 1.0f, { 10.0f, 10.0f }, true, false },
        { 1.0f, { 10.0f, 10.0f }, false, true },  { 1.0f, { 10.0f, 10.0f }, true, true },
        { 1.0f, { 10.5f, 13.25f }, true, false }, { 1.0f, { 10.0f, 31.7f }, false, true },
        { 2.0f, { 10.0f, 10.0f }, true, true },   { 2.0f, { 10.0f, 10.0f }, false, false },
        { 2.0f, { 10.25f, 12.5f }, true, false }, { 1.5f, { 11.0f, 10.0f }, false, true },
    };

    // Twice through, so the second pass copies what the first one left.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.scale) + " at " + c.at.toString() + (c.soloOn ? " S on" : "")
                          + (c.offOn ? " OFF on" : "") + ", pass " + juce::String (pass));
            // Copied and direct pictures are painted with the same case and background, so any
            // difference comes from the copy.
            const auto copied = pillsAt (c, true), direct = pillsAt (c, false);
            int worstInside = 0, worstEdge = 0;
            for (int y = 0; y < direct.image.getHeight(); ++y)
                for (int x = 0; x < direct.image.getWidth(); ++x)
                {
                    const auto d = uitest::channelDistance (copied.image.getPixelAt (x, y), direct.image.getPixelAt (x, y));
                    const juce::Point<float> centre ((float) x + 0.5f, (float) y + 0.5f);
                    // A pixel counts as inside when its centre lies more than 2 logical pixels
                    // within either pill, which is 4 device pixels at scale 2. Every other pixel,
                    // including the background, falls under the rim bound.
                    const auto inside = direct.solo.reduced (2.0f * c.scale).contains (centre)
                                        || direct.off.reduced (2.0f * c.scale).contains (centre);
                    (inside ? worstInside : worstEdge) = juce::jmax (inside ? worstInside : worstEdge, d);
                }
            EXPECT_LE (worstInside, 2) << "the pill's face and text";
            EXPECT_LE (worstEdge, 24) << "the pill's rim";
        }
}
