#include "editor/NetworkView.h"
#include "tests/editor/CopiesFixture.h"
#include "tests/support/VirtualScreen.h"
#include "tests/ui/UiTestSupport.h"

namespace
{
// The list's tick repaints a row's level bar and cut text on their own while
// nothing else in the row changes, each over as few pixels as it needs. A
// list on a screen that paints only those repaints must show, after every
// tick, what a twin list painted whole shows: whatever a bar or a text draws
// outside what its tick repaints would stay on the screen. At a display
// scale of 1 and 2: a bar repaints only the columns where it moved, and they
// fall on other device pixels at each.
class ListCellsOnScreen : public edtest::Copies, public ::testing::WithParamInterface<float>
{
protected:
    ListCellsOnScreen() : own (add ("Own", 2)), lead (add ("Lead", 1)), bass (add ("Bass", 3))
    {
        // More copies than rows fit: the list scrolls, and its edges fade.
        for (int i = 0; i < 9; ++i)
            others.push_back (&add ("Track " + juce::String (i + 1), 4 + i % 5));
        for (auto* p : { &own, &lead, &bass })
            publishPlaying (*p, -30.0f, 0.0f);
        for (auto* p : others)
            publishPlaying (*p, -30.0f, 0.0f);

        for (auto* v : { &shown, &whole })
        {
            *v = std::make_unique<NetworkView> (own);
            (*v)->setBounds (0, 0, 362, 234);
        }
        screen = std::make_unique<testing_support::VirtualScreen> (*shown, GetParam());
        wholeImage = paintWhole();
    }

    ~ListCellsOnScreen() override
    {
        screen.reset();
        shown.reset();
        whole.reset();
    }

    // One tick of the editor's timer for both lists, the screen showing what
    // it asked for; the copies still playing have published again by then.
    // Whether the tick asked to repaint anything.
    bool tick()
    {
        clock.advance (33.0);
        if (playing)
            for (auto& c : copies)
                slotOf (*c).lastActiveMs.store (ql::Clock::nowMs());
        shown->update();
        whole->update();
        const auto repainted = screen->refresh();
        wholeImage = paintWhole();
        return repainted;
    }

    juce::Image paintWhole() const
    {
        const auto scale = GetParam();
        return uitest::paintImage (juce::roundToInt ((float) whole->getWidth() * scale), juce::roundToInt ((float) whole->getHeight() * scale),
                                   [this, scale] (juce::Graphics& g) {
                                       g.addTransform (juce::AffineTransform::scale (scale));
                                       whole->paintEntireComponent (g, false);
                                   },
                                   juce::Colour (0xff202020));
    }

    int stalePixels() const
    {
        int count = 0;
        for (int y = 0; y < wholeImage.getHeight(); ++y)
            for (int x = 0; x < wholeImage.getWidth(); ++x)
                count += screen->image().getPixelAt (x, y) != wholeImage.getPixelAt (x, y) ? 1 : 0;
        return count;
    }

    void scrollBoth (double offset)
    {
        shown->list.scrollTo (offset);
        whole->list.scrollTo (offset);
    }

    PriorityProcessor &own, &lead, &bass;
    std::vector<PriorityProcessor*> others;
    bool playing = true;
    std::unique_ptr<NetworkView> shown, whole;
    std::unique_ptr<testing_support::VirtualScreen> screen;
    juce::Image wholeImage;
};

TEST_P (ListCellsOnScreen, BarsAndCutTextsRepaintedAloneLeaveNothingStale)
{
    auto& track = *others.front();
    const auto choose = [] (PriorityProcessor& p, PriorityProcessor* target) {
        p.apvts.state.setProperty ("targets", target != nullptr ? juce::String (target->getUid()) : juce::String(), nullptr);
        p.timerCallback();
    };

    struct Step
    {
        const char* what;
        std::function<void()> set;
        int ticks;
    };
    const Step steps[] {
        { "levels rise at once", [&] { publishPlaying (bass, -6.0f, 0.0f); publishPlaying (track, -10.0f, 0.0f); }, 2 },
        { "cuts grow to two digits", [&] { publishPlaying (bass, -8.0f, 12.5f); publishPlaying (track, -9.0f, 19.9f); }, 12 },
        { "cuts and levels fall", [&] { publishPlaying (bass, -60.0f, 0.3f); publishPlaying (track, -70.0f, 0.0f); }, 12 },
        { "the lead makes room for the bass: leads becomes a cut", [&] { choose (lead, &bass); publishPlaying (lead, -12.0f, 9.0f); }, 6 },
        { "and leads again", [&] { choose (lead, nullptr); }, 2 },
        { "the bass switched off", [&] { slotOf (bass).off.store (1); }, 2 },
        { "a rank moves its row", [&] { setRank (track, 8); publishPlaying (track, -10.0f, 4.0f); }, 4 },
        { "copies go idle", [&] { playing = false; }, 30 },
    };

    for (const auto offset : { 0.0, 7.5, 1000.0 })
    {
        scrollBoth (offset);
        tick();
        ASSERT_EQ (stalePixels(), 0) << "scrolled to " << offset;
        for (const auto& s : steps)
        {
            s.set();
            for (int t = 0; t < s.ticks; ++t)
            {
                tick();
                EXPECT_EQ (stalePixels(), 0) << s.what << ", tick " << t << ", scrolled to " << offset;
            }
        }
        slotOf (bass).off.store (0);
        setRank (track, 4);
        playing = true;
    }
}
// Once the copies stop, their bars fall and their cuts fade; soon after
// what would change is too little to see, and the ticks ask for nothing.
TEST_P (ListCellsOnScreen, RowsThatStoppedPlayingSoonAskForNoRepaints)
{
    publishPlaying (bass, -6.0f, 12.0f);
    publishPlaying (lead, -3.0f, 0.0f);
    for (int t = 0; t < 5; ++t)
        tick();

    playing = false;
    int quiet = 0, ticks = 0;
    for (; ticks < 150 && quiet < 10; ++ticks)
        quiet = tick() ? 0 : quiet + 1;

    EXPECT_EQ (quiet, 10) << "still repainting " << ticks << " ticks (" << ticks * 33 / 1000.0 << " s) after the copies stopped";
    EXPECT_EQ (stalePixels(), 0);
}

INSTANTIATE_TEST_SUITE_P (DisplayScales, ListCellsOnScreen, ::testing::Values (1.0f, 2.0f));
} // namespace
