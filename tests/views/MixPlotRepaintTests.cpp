#include "tests/mixview/MixViewFixture.h"
#include "tests/support/VirtualScreen.h"

namespace
{
// A mix view on a screen that paints only what the timer asks for: the
// spectra's tick repaints only where they were and go, so after each tick
// the plot on the screen must be what a whole paint of it shows.
class PlotOnScreen : public mixtest::MixViewTest
{
protected:
    PlotOnScreen() : vo (addCopy ("Vo", 1)), bass (addCopy ("Bass", 3)), keys (addCopy ("Keys", 5)), pad (addCopy ("Pad", 6))
    {
        openView (vo);
        view->ticked.set (bass.getSlotIndex(), true);
        view->ticked.set (keys.getSlotIndex(), true);
        setPlaying (vo, -40.0f);
        setPlaying (bass, -60.0f);
        setPlaying (keys, -30.0f);
        setPlaying (pad, -20.0f);
        screen = std::make_unique<testing_support::VirtualScreen> (*view);
    }

    ~PlotOnScreen() override { screen.reset(); }

    void tick()
    {
        view->tick();
        screen->refresh();
    }

    // Pixels of the plot's well on the screen that differ from a whole paint
    // of the same step (where a shape crosses the edge of a repainted area
    // the renderer may round its edge one level apart).
    int staleWellPixels()
    {
        std::vector<std::array<float, ql::kNumBands>> before ((size_t) ql::kNumSlots);
        for (size_t s = 0; s < before.size(); ++s)
            std::copy (std::begin (view->display[s]), std::end (view->display[s]), before[s].begin());

        view->tick();
        screen->refresh();
        const auto shown = screen->image().getClippedImage (view->plotWell.getBounds());

        for (size_t s = 0; s < before.size(); ++s)
            std::copy (before[s].begin(), before[s].end(), std::begin (view->display[s]));
        const auto whole = uitest::paintComponent (*view).getClippedImage (view->plotWell.getBounds());

        int n = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                n += uitest::channelDistance (shown.getPixelAt (x, y), whole.getPixelAt (x, y)) > 2 ? 1 : 0;
        return n;
    }

    PriorityProcessor &vo, &bass, &keys, &pad;
    std::unique_ptr<testing_support::VirtualScreen> screen;
};

struct PlotChange
{
    const char* what;
    std::function<void()> apply;
};
} // namespace

TEST_F (PlotOnScreen, EveryTickLeavesThePlotAsAWholePaintWouldShowIt)
{
    const PlotChange changes[] {
        { "nothing new", [] {} },
        { "a track gets louder", [this] { setPlaying (bass, -6.0f); } },
        { "a track gets quieter", [this] { setPlaying (keys, -90.0f); } },
        { "the tracks stop playing", [this] { clock.advance (10000.0); } },
        { "a track plays again", [this] { setPlaying (bass, -24.0f); } },
        { "a part of the well shown again between ticks", [this]
          {
              setPlaying (bass, -90.0f);
              view->plotWell.repaint (view->plotWell.getLocalBounds().withWidth (60));
              screen->refresh();
          } },
        { "a track ticked", [this] { view->ticked.set (pad.getSlotIndex(), true); } },
        { "a ticked track's EQ", [this]
          {
              testing_support::setParameter (keys, "b2_gain", 12.0f);
              keys.timerCallback();
          } },
        { "the edited track renamed", [this]
          {
              juce::AudioProcessor::TrackProperties track;
              track.name = "Lead";
              vo.updateTrackProperties (track);
              vo.timerCallback();
          } },
        { "a ticked track unticked", [this] { view->ticked.set (bass.getSlotIndex(), false); } },
        { "a ticked track closes", [this] { closeCopy (&pad); } },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        tick();
        c.apply();
        EXPECT_EQ (staleWellPixels(), 0);
        for (int i = 0; i < 3; ++i)
            tick();
        EXPECT_EQ (staleWellPixels(), 0) << "ticks later";
    }
}
