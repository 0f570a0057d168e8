#include "MixViewFixture.h"

#include "compat/JuceCompat.h"
#include "tests/support/PaintRecorder.h"
#include "ui/Palette.h"

namespace
{
// n ticked tracks whose 4 s spectra clash: a rank-1 lead, two bass-heavy
// tracks and the rest spread over the middle, so most moves get a low cut and
// two bells and their texts run over several lines.
class SuggestionPanelTest : public mixtest::MixViewTest
{
protected:
    void suggestFor (int n)
    {
        view.reset();
        copies.clear();
        const int peaks[] { 14, 2, 4, 9, 12, 16, 7, 18, 11, 13, 15, 10 };
        const juce::StringArray names { "Lead Vox", "Kick", "Bass", "Keys", "Guitar Left", "Guitar Right", "Pad",
                                        "Cymbals", "Backing Vocals", "Strings", "Horns", "Organ" };
        for (int i = 0; i < n; ++i)
        {
            auto& p = addCopy (names[i], i == 0 ? 1 : 2 + i % 7);
            for (int k = 0; k < ql::kNumBands; ++k)
                slotOf (p).slowBandsDb[(size_t) k].store (-20.0f - 1.5f * (float) std::abs (k - peaks[i]));
        }

        openView (*copies[0]);
        for (auto& c : copies)
            view->ticked.set (c->getSlotIndex(), true);
        view->suggestClicked();
        (void) paint();
    }

    SuggestionPanel& panel() { return view->movesView; }
    juce::Rectangle<int> inView (juce::Rectangle<float> local) const
    {
        return (local + view->movesList.getPosition().toFloat()).getSmallestIntegerContainer();
    }

    // The lines drawn inside an area, top to bottom, read back as one text.
    static juce::String textWithin (const testing_support::Painting& shown, juce::Rectangle<float> area)
    {
        auto lines = shown.within (area);
        std::sort (lines.begin(), lines.end(), [] (auto* a, auto* b) { return a->bounds.getY() < b->bounds.getY(); });
        juce::StringArray words;
        for (const auto* line : lines)
            words.addTokens (line->text, " ", "");
        words.removeEmptyStrings();
        return words.joinIntoString (" ");
    }
};
} // namespace

TEST_F (SuggestionPanelTest, EveryMoveApplyWouldMakeCanBeReadInFull)
{
    for (int n : { 8, 12 })
    {
        suggestFor (n);
        ASSERT_GE (view->moves.size(), (size_t) n - 2) << n;
        const auto blocks = panel().blocks();
        ASSERT_EQ (blocks.size(), view->moves.size()) << n;
        EXPECT_GE (std::max_element (blocks.begin(), blocks.end(), [] (auto& a, auto& b) { return a.lines < b.lines; })->lines, 4)
            << "texts of several lines";
        EXPECT_EQ (panel().overflows(), panel().contentHeight() > panel().viewArea().getHeight());

        const auto font = SuggestionPanel::font();
        EXPECT_FLOAT_EQ (font.getHeight(), ui::uiFont (11.0f, false).getHeight()) << "full text size";

        for (size_t i = 0; i < blocks.size(); ++i)
        {
            const auto& block = blocks[i];
            const auto where = juce::String (n) + " tracks, move " + juce::String ((int) i + 1) + ": " + block.text;
            EXPECT_EQ (block.text, view->moves[i].text) << where;

            // Room for at least as many lines as the text's width needs at this size.
            const auto width = panel().areaOf (block).getWidth();
            const auto minLines = std::ceil (compat::stringWidth (font, block.text) / width);
            EXPECT_GE (block.height, minLines * font.getHeight() - 1.0f) << where;
            if (i + 1 < blocks.size())
            {
                EXPECT_LE (block.top + block.height, blocks[i + 1].top) << where;
            }

            // The wheel over the panel brings it into view, dot and last line drawn.
            const auto panelCentre = view->movesList.getCentre().toFloat();
            for (int step = 0; step < 100 && ! panel().viewArea().contains (panel().areaOf (block)); ++step)
                wheel (panelCentre, -50.0f / 256.0f);
            const auto area = panel().areaOf (block);
            ASSERT_TRUE (panel().viewArea().contains (area)) << where;

            const auto shown = testing_support::paintAndRecord (*view);
            EXPECT_EQ (textWithin (shown, inView (area).toFloat()), block.text) << where;
            const auto& image = shown.image;
            const auto dot = inView ({ panel().viewArea().getX() + 4.0f, area.getY() + 8.0f, 1.0f, 1.0f }).getPosition();
            const auto joinNumber = view->proc.getNetwork().slots[(size_t) block.slot].joinNumber.load();
            EXPECT_TRUE (uitest::colourNear (image.getPixelAt (dot.x, dot.y), qlui::trackColour (joinNumber), 2)) << where;
        }
    }
}

TEST_F (SuggestionPanelTest, ANewSuggestionStartsAtTheTop)
{
    suggestFor (12);
    ASSERT_TRUE (panel().overflows());
    panel().scrollTo (panel().maxOffset());
    view->suggestClicked();
    EXPECT_EQ (panel().scrollOffset(), 0.0f);

    // After APPLY the status alone fits: no bar, nothing out of view.
    view->applyClicked();
    (void) paint();
    EXPECT_FALSE (panel().overflows());
    EXPECT_FALSE (panel().scrollBar().isVisible());
}
