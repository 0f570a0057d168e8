#include "MixViewFixture.h"

#include "ui/Palette.h"

namespace
{
// Many ticked tracks, whose curves the plot draws from one image with the
// edited track's curve and nodes. After a change, a view that has drawn
// before must show what a view drawing for the first time shows: nothing of
// the old picture stays.
class PlotCaches : public mixtest::MixViewTest
{
protected:
    PlotCaches()
    {
        for (int i = 0; i < 12; ++i)
            addCopy ("Track " + juce::String (i + 1), 1 + i % 8);
        openView (*copies[0]);
        for (int i = 0; i < 11; ++i)
            view->ticked.set (copies[(size_t) i]->getSlotIndex(), true);
        setEq (*copies[6], "hs_gain", 12.0f);    // a shelf that ends where the rate ends the curve
    }

    void setEq (PriorityProcessor& p, const char* id, float value)
    {
        testing_support::setParameter (p, id, value);
        p.timerCallback();
    }

    // The plot's inside with every spectrum resting at the bottom, so that
    // pictures of two views can be compared.
    juce::Image plotOf (MixView& v)
    {
        for (auto& levels : v.display)
            std::fill (std::begin (levels), std::end (levels), -120.0f);
        return uitest::paintComponent (v).getClippedImage (v.plotWell.getBounds());
    }

    static int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    }
};

struct Change
{
    const char* what;
    std::function<void()> apply;
};
} // namespace

TEST_F (PlotCaches, CurvesFromTheImageKeepTheirInk)
{
    // A bell lifts one curve alone above the others; its top is inked as a
    // curve drawn directly would be, whatever the spectra were drawn in.
    setEq (*copies[3], "b2_gain", 12.0f);
    const auto geo = view->plotGeometry();
    const auto image = uitest::paintComponent (*view);
    const auto x = juce::roundToInt (geo.x (1000.0));
    const auto ink = ui::colours::well.overlaidWith (qlui::trackColour (slotOf (*copies[3]).joinNumber.load()).withAlpha ((juce::uint8) 0xbf));

    auto nearest = 255;
    for (int y = (int) geo.top; y < (int) geo.centre; ++y)
        nearest = juce::jmin (nearest, uitest::channelDistance (image.getPixelAt (x, y), ink));
    EXPECT_LE (nearest, 16);
}

TEST_F (PlotCaches, ACachedPictureIsDrawnAgainWhenWhatItShowsChanges)
{
    const Change changes[] {
        { "a ticked track's bell", [this] { setEq (*copies[3], "b2_gain", 12.0f); } },
        { "a ticked track's low cut", [this] { setEq (*copies[5], "lc_on", 1.0f); } },
        { "a track unticked", [this] { view->ticked.set (copies[4]->getSlotIndex(), false); } },
        { "a track ticked", [this] { view->ticked.set (copies[11]->getSlotIndex(), true); } },
        { "another track edited", [this] { view->editTrack (copies[2]->getSlotIndex()); } },
        { "the edited track's bell", [this] { setEq (*copies[2], "b2_gain", -9.0f); } },
        { "the edited track's EQ switched out", [this] { setEq (*copies[2], "eq_on", 0.0f); } },
        { "another band selected", [this] { view->selectBand (5); } },
        { "a track prepared at another rate", [this] { slotOf (*copies[6]).sampleRate.store (22050.0); } },
        { "the plot resized", [this] { view->setSize (1100, 600); } },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        const auto before = plotOf (*view);
        c.apply();
        const auto after = plotOf (*view);

        MixView fresh (*copies[0]);
        fresh.setBounds (view->getBounds());
        fresh.setVisible (true);
        fresh.editTrack (view->editSlot);
        fresh.selectBand (view->band);
        for (const auto& copy : copies)
            fresh.ticked.set (copy->getSlotIndex(), view->ticked[copy->getSlotIndex()]);

        EXPECT_EQ (differingPixels (after, plotOf (fresh)), 0);
        if (before.getBounds() == after.getBounds())
        {
            EXPECT_GT (differingPixels (before, after), 0) << "the change shows";
        }
    }
}
