#include "UiTestSupport.h"

#include "ui/CurveExtent.h"

namespace
{
// 24 strips of 10 px over a plot 240 px wide; a polyline with a point every 5 px.
const juce::Rectangle<float> kPlot { 0.0f, 0.0f, 240.0f, 100.0f };
constexpr float kPad = 3.0f;

juce::Path polyline (float bumpAtX, float bumpBy)
{
    juce::Path path;
    for (int i = 0; i <= 48; ++i)
    {
        const auto x = 5.0f * (float) i;
        const juce::Point<float> p { x, 50.0f + (x == bumpAtX ? bumpBy : 0.0f) };
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

std::vector<int> changedStrips (const juce::Path& before, const juce::Path& after)
{
    ui::CurveExtent a, b;
    a.measure (kPlot, before, kPad);
    b.measure (kPlot, after, kPad);
    std::vector<int> strips;
    for (int s = 0; s < ui::CurveExtent::kStrips; ++s)
        if (! ui::CurveExtent::changeInStrip (a, b, s).isEmpty())
            strips.push_back (s);
    return strips;
}

TEST (CurveExtent, OnlyTheStripsASegmentThatMovedReachesChange)
{
    EXPECT_TRUE (changedStrips (polyline (0, 0), polyline (0, 0)).empty());
    // The point at x = 120 ends and starts segments over 115-125; with the
    // pad they reach strips 11 (110-120) and 12 (120-130).
    EXPECT_EQ (changedStrips (polyline (0, 0), polyline (120.0f, 4.0f)), (std::vector<int> { 11, 12 }));
    // At x = 105 they span 100-110, and with the pad 97-113.
    EXPECT_EQ (changedStrips (polyline (0, 0), polyline (105.0f, 4.0f)), (std::vector<int> { 9, 10, 11 }));
    EXPECT_EQ (changedStrips (polyline (0, 0), polyline (0.0f, -2.0f)), (std::vector<int> { 0 }));
}

TEST (CurveExtent, ACurveThatComesOrGoesChangesEveryStripItCrosses)
{
    EXPECT_EQ (changedStrips ({}, polyline (0, 0)).size(), (size_t) ui::CurveExtent::kStrips);
    EXPECT_EQ (changedStrips (polyline (0, 0), {}).size(), (size_t) ui::CurveExtent::kStrips);
    EXPECT_TRUE (changedStrips ({}, {}).empty());
}

// The change is where either curve inks, within the strip's own columns.
TEST (CurveExtent, AChangedStripCoversBothCurvesInItsColumns)
{
    ui::CurveExtent a, b;
    a.measure (kPlot, polyline (0, 0), kPad);
    b.measure (kPlot, polyline (120.0f, 20.0f), kPad);
    const auto box = ui::CurveExtent::changeInStrip (a, b, 12);
    EXPECT_EQ (box.getX(), 120);
    EXPECT_EQ (box.getRight(), 130);
    EXPECT_LE (box.getY(), 50 - 3);
    EXPECT_GE (box.getBottom(), 70 + 3);
    // Within the strip the moved segment falls from 70 at x = 120 to 50 at x = 125 and beyond the pad.
    EXPECT_LE (box.getBottom(), 74);
}
} // namespace
