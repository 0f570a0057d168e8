/*
 * Drives a ui::Segmented bound to the processor's "rank" parameter through its public hooks:
 * indexAt, the mouse handlers, onChange, the selected and hover fields, and a painted image. The
 * fixture owns a processor and a listener on that parameter, so each test can count the value
 * changes and the gesture begins and ends that a click produces. Eight labels over 400 px make
 * each segment 50 px wide, and the click and hover positions rely on that width.
 */
#include "UiTestSupport.h"

#include "processor/PluginProcessor.h"

namespace
{
// Tallies every value change and every gesture edge the rank parameter reports. gtest builds a
// fresh fixture for each test, so the counts start at zero.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int changes = 0, begins = 0, ends = 0;
};

class SegmentedTest : public uitest::SkinTest
{
protected:
    SegmentedTest() { rank.addListener (&gestures); }
    // Removed here because members are destroyed in reverse order: the counter goes before the
    // processor, whose parameter still holds a pointer to it.
    ~SegmentedTest() override { rank.removeListener (&gestures); }

    PriorityProcessor processor;
    // Bound during member initialisation, so processor must stay declared above it.
    juce::RangedAudioParameter& rank = *processor.apvts.getParameter ("rank");
    const juce::StringArray ranks { "1", "2", "3", "4", "5", "6", "7", "8" };
    GestureCounter gestures;
};
} // namespace

TEST_F (SegmentedTest, SegmentIndexComesFromX)
{
    ui::Segmented segmented (rank, ranks, ui::colours::lamp);
    segmented.setSize (400, 30);
    struct Case { int x, index; };
    // With 50 px segments, x 49 is still segment 0 and x 50 starts segment 1. Positions past
    // either edge (450 and -20) clamp to the last and the first index.
    for (const auto& c : { Case { 0, 0 }, Case { 49, 0 }, Case { 50, 1 }, Case { 399, 7 }, Case { 450, 7 }, Case { -20, 0 } })
        EXPECT_EQ (segmented.indexAt (c.x), c.index) << "x " << c.x;
}

TEST_F (SegmentedTest, StartsOnTheParametersValueAndFollowsIt)
{
    // Set before construction, so the first check covers the starting value and not a later
    // update.
    rank.setValueNotifyingHost (rank.convertTo0to1 (5.0f));
    ui::Segmented segmented (rank, ranks, ui::colours::lamp);
    EXPECT_EQ (segmented.selected, 5);

    int reported = -1;
    segmented.onChange = [&] (int index) { reported = index; };
    rank.setValueNotifyingHost (rank.convertTo0to1 (2.0f));
    EXPECT_EQ (segmented.selected, 2);
    EXPECT_EQ (reported, 2);
}

TEST_F (SegmentedTest, ClickOnAnotherSegmentIsOneGestureAndComesBackThroughTheParameter)
{
    ui::Segmented segmented (rank, ranks, ui::colours::lamp);
    segmented.setSize (400, 30);
    const auto before = segmented.selected;
    int reported = -1;
    segmented.onChange = [&] (int index) { reported = index; };

    // Picks a segment other than the current one, so the click has to change the value.
    const auto target = before == 6 ? 1 : 6;
    // x = 50 * target + 10 lands inside that segment, for example x 310 for segment 6.
    segmented.mouseDown (uitest::mouseAt (segmented, { (float) target * 50.0f + 10.0f, 15.0f }));
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    // The parameter's plain value is expected to equal the segment index.
    EXPECT_EQ (juce::roundToInt (rank.convertFrom0to1 (rank.getValue())), target);
    EXPECT_EQ (segmented.selected, target);
    EXPECT_EQ (reported, target);
}

TEST_F (SegmentedTest, ClickOnTheLitSegmentSendsNothing)
{
    ui::Segmented segmented (rank, ranks, ui::colours::lamp);
    segmented.setSize (400, 30);
    // x = 50 * selected + 25 is the middle of the lit segment.
    segmented.mouseDown (uitest::mouseAt (segmented, { (float) segmented.selected * 50.0f + 25.0f, 15.0f }));
    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (gestures.changes, 0);
}

TEST_F (SegmentedTest, WithoutLabelsItIgnoresTheMouseAndPaintsOnlyTheTray)
{
    ui::Segmented segmented (rank, {}, ui::colours::lamp);
    segmented.setSize (200, 30);
    segmented.mouseMove (uitest::mouseAt (segmented, { 20.0f, 10.0f }));
    // An empty label list leaves no segments, so hover stays -1 and the click below starts no
    // gesture.
    EXPECT_EQ (segmented.hover, -1);
    segmented.mouseDown (uitest::mouseAt (segmented, { 150.0f, 10.0f }));
    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (uitest::paintComponent (segmented).getPixelAt (100, 15), juce::Colour (0xff0b0b0c));
}

TEST_F (SegmentedTest, HoverTracksTheMouseUntilItLeaves)
{
    ui::Segmented segmented (rank, ranks, ui::colours::lamp);
    segmented.setSize (400, 30);
    segmented.mouseMove (uitest::mouseAt (segmented, { 130.0f, 10.0f }));
    EXPECT_EQ (segmented.hover, 2);
    // The exit event resets hover to -1; here it lies outside the control, at x 500.
    segmented.mouseExit (uitest::mouseAt (segmented, { 500.0f, 10.0f }));
    EXPECT_EQ (segmented.hover, -1);
}

TEST_F (SegmentedTest, SelectedSegmentShowsItsIndicatorBar)
{
    rank.setValueNotifyingHost (rank.convertTo0to1 (0.0f));
    ui::Segmented segmented (rank, ranks, juce::Colours::lime);
    segmented.setSize (401, 40);
    const auto image = uitest::paintComponent (segmented);
    // Bar of segment i: x from 2.5 + 50 i + 11.5 over 23 px, y 6..8, lit in lime mixed toward the lamp.
    const auto lit = juce::Colours::lime.interpolatedWith (ui::colours::lamp, 0.55f);
    // For segment 0 the bar spans x 14 to 37, so x 27 is inside it. x 77 falls where segment 1's
    // bar would be (x 64 to 87), which must stay unlit.
    EXPECT_TRUE (uitest::colourNear (image.getPixelAt (27, 6), lit, 4));
    EXPECT_FALSE (uitest::colourNear (image.getPixelAt (77, 6), lit, 40)) << "unselected segments have no bar";
}

TEST_F (SegmentedTest, ShortCellsUseSmallerText)
{
    // Columns of the second (unselected) cell that hold bright text pixels.
    auto textWidth = [&] (int height) {
        // Rank 0 lights the first cell, so the second cell holds plain text only. That cell is
        // scanned from x 155 to 297, with a 3 px margin at the top and bottom.
        rank.setValueNotifyingHost (rank.convertTo0to1 (0.0f));
        ui::Segmented segmented (rank, { "MMMM", "MMMM" }, ui::colours::lamp);
        segmented.setSize (301, height);
        const auto image = uitest::paintComponent (segmented);
        int columns = 0;
        for (int x = 155; x < 298; ++x)
            for (int y = 3; y < height - 3; ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.45f)
                {
                    // Each column counts once, at its first pixel brighter than 0.45, so the
                    // result measures the text's width rather than how much ink it has.
                    ++columns;
                    break;
                }
        return columns;
    };
    // A cell height of 21 (control 27 high) takes 9.5 px text, 22 takes 10.5 px.
    EXPECT_GT (textWidth (28), textWidth (27) * 1.05);
}
