/*
 * Builds the vocal's mix view beside three other copies and checks what its paint draws, mostly
 * through the recorded texts and fills that paintAndRecord returns, matched by area, row and
 * colour with the ShownTexts helpers. One test reads the painted image instead, measuring how much
 * of a track's colour lies over the well in each pixel of a column. Another drives a VirtualScreen
 * that paints only what the view asks to repaint. Every test starts from the fixture's state: Bass
 * ticked with a bell, Keys ticked but off, Pad unticked and silent.
 */
#include "tests/mixview/MixViewFixture.h"
#include "tests/support/VirtualScreen.h"
#include "tests/views/ShownTexts.h"
#include "ui/Palette.h"

#include <cmath>

using namespace viewtest;

namespace
{
// Replaces the alpha with a 0–255 value; at (dim, 0x99) gives dim at alpha 153, the look several
// tests expect for a copy heard dry.
juce::Colour at (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

// The vocal's mix view with Bass and Keys ticked beside it; Pad is not ticked.
// Bass carries a +9 dB bell, the others are flat; Keys is switched off and
// Pad has not played.
class MixViewStates : public mixtest::MixViewTest
{
protected:
    MixViewStates() : kick (addCopy ("Vo", 2)), bass (addCopy ("Bass", 3)), keys (addCopy ("Keys", 5)), pad (addCopy ("Pad", 6))
    {
        // The copy's timerCallback is called by hand right after each parameter set in this file,
        // so the change is taken up before the next step.
        testing_support::setParameter (bass, "b2_gain", 9.0f);
        bass.timerCallback();
        for (auto* p : { &kick, &bass, &keys })
            setPlaying (*p, -20.0f);
        slotOf (keys).off.store (1);
        // The ticks are set after openView, since view is only there once it is opened.
        openView (kick);
        view->ticked.set (bass.getSlotIndex(), true);
        view->ticked.set (keys.getSlotIndex(), true);
    }

    // Records the texts and fills of one whole paint of the view as it is now.
    Painting shownNow() { return testing_support::paintAndRecord (*view); }

    // Reads the slot's joinNumber on each call, so a copy's colour follows that value.
    juce::Colour colourOf (PriorityProcessor& p) { return qlui::trackColour (slotOf (p).joinNumber.load()); }

    juce::Rectangle<float> listArea() const { return view->leftPanel.toFloat(); }
    juce::Rectangle<float> plotArea() const { return view->graphPanel.toFloat(); }

    // The outlines stroked in a colour inside the plot.
    std::vector<const testing_support::DrawnFill*> strokesIn (const Painting& shown, juce::Colour c) const
    {
        std::vector<const testing_support::DrawnFill*> found;
        for (const auto* f : shown.fillsIn (c))
            if (plotArea().contains (f->bounds.getCentre()))
                found.push_back (f);
        return found;
    }

public:
    // Public so the NameCase lambdas, which get the fixture as a plain reference, can reach the
    // copies.
    PriorityProcessor &kick, &bass, &keys, &pad;
};

TEST_F (MixViewStates, TheEditedTrackIsNamedOverItsCurveInItsColour)
{
    const auto shown = shownNow();
    EXPECT_TRUE (drawnAs (textIn (shown, plotArea(), "EDITING: VO"), "EDITING: VO", colourOf (kick), shown));
    EXPECT_NE (textIn (shown, plotArea(), "drag a point  /  scroll for width  /  double-click to reset"), nullptr);

    // Picking Bass's row moves the header to Bass, in Bass's colour.
    click (rowPoint (1));
    const auto again = shownNow();
    EXPECT_TRUE (drawnAs (textIn (again, plotArea(), "EDITING: BASS"), "EDITING: BASS", colourOf (bass), again));
    EXPECT_EQ (textIn (again, plotArea(), "EDITING: VO"), nullptr);

    // With its EQ switched out the header says so.
    testing_support::setParameter (bass, "eq_on", 0.0f);
    bass.timerCallback();
    const auto out = shownNow();
    // The listing shows every drawn text if the header is not found.
    EXPECT_NE (textIn (out, plotArea(), "EDITING: BASS  (EQ OUT)"), nullptr) << out.listing();
}

// How much of a colour lies over the well in a pixel: 0 for the bare well, 1
// for the colour itself, and -1 where the pixel is no mix of the two.
float shareOf (juce::Colour colour, juce::Colour pixel)
{
    // Treats the pixel as a blend from the well towards the colour and solves for the blend on one
    // channel, then checks that all three channels agree with that blend.
    const auto well = ui::colours::well;
    const float from[] { well.getFloatRed(), well.getFloatGreen(), well.getFloatBlue() };
    const float to[] { colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue() };
    const float at[] { pixel.getFloatRed(), pixel.getFloatGreen(), pixel.getFloatBlue() };

    // Solves on the channel where colour and well differ most, so the division is by the widest
    // span: with well red 0.1, colour red 0.9 and pixel red 0.5 the share is 0.5.
    auto widest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs (to[i] - from[i]) > std::abs (to[widest] - from[widest]))
            widest = i;
    const auto share = (at[widest] - from[widest]) / (to[widest] - from[widest]);
    // A channel more than 0.016 (about 4 of 255) off the blend means the pixel holds something
    // else, such as another curve.
    for (int i = 0; i < 3; ++i)
        if (std::abs (from[i] + share * (to[i] - from[i]) - at[i]) > 0.016f)
            return -1.0f;
    return share;
}

TEST_F (MixViewStates, EveryOtherTickedTrackHasItsOwnCurve)
{
    // The edited Vo dips where Bass's bell rises, so flat Keys shows on the
    // centre line between them, and Pad's smaller bell would show apart from
    // them; the spectra rest at the bottom, below the curves.
    for (auto [copy, db] : { std::pair { &kick, -9.0f }, std::pair { &pad, 4.5f } })
    {
        // The vocal's bell goes to −9 dB and Pad's to +4.5 dB, so the curves part around the
        // centre line.
        testing_support::setParameter (*copy, "b2_gain", db);
        copy->timerCallback();
    }
    // Ten seconds with no new levels lets the copies count as stopped, and the display is pushed
    // to −120 dB so no spectrum reaches the scanned rows.
    clock.advance (10000.0);
    for (auto& levels : view->display)
        std::fill (std::begin (levels), std::end (levels), -120.0f);

    const auto geo = view->plotGeometry();
    const auto image = paint();
    // A column 12 pixels to the right of a node, so node handles do not cover the curves.
    const auto x = juce::roundToInt (view->nodePos (bass.eqOf (bass.getSlotIndex()), 3).x) + 12;    // beside the nodes

    // The rows of the plot's column through the bells where a track's colour shows at least this much.
    const auto rowsOf = [&] (PriorityProcessor& p, float least)
    {
        juce::Range<int> found;
        // Scans from the +20 dB row down to the −20 dB row; yEq grows as the level falls.
        for (int y = (int) geo.yEq (20.0); y <= (int) geo.yEq (-20.0); ++y)
            if (shareOf (colourOf (p), image.getPixelAt (x, y)) >= least)
                found = found.isEmpty() ? juce::Range<int> (y, y + 1) : found.getUnionWith (juce::Range<int> (y, y + 1));
        // The span from the first to the last matching row, gaps included: matches at rows 40 and
        // 44 give 40 to 45, length 5.
        return found;
    };

    ASSERT_FALSE (rowsOf (bass, 0.5f).isEmpty()) << "Bass is ticked";
    // A smaller y is higher, so the start lies above the +8 dB row.
    EXPECT_LT ((float) rowsOf (bass, 0.5f).getStart(), geo.yEq (8.0)) << "on top of its bell";
    EXPECT_TRUE (rowsOf (bass, 0.8f).isEmpty()) << "translucent";

    ASSERT_FALSE (rowsOf (keys, 0.4f).isEmpty()) << "Keys is ticked";
    EXPECT_LE (rowsOf (keys, 0.1f).getLength(), 3) << "a thin line";
    EXPECT_NEAR ((float) rowsOf (keys, 0.1f).getStart(), geo.centre - 1.0f, 1.5f) << "on the centre line";

    EXPECT_TRUE (rowsOf (pad, 0.1f).isEmpty()) << "Pad is not ticked";

    // The edited track's line is solid and wider, and drawn only as the edited one.
    ASSERT_FALSE (rowsOf (kick, 0.97f).isEmpty());
    // The vocal's solid line sits below the −8 dB row, where its −9 dB dip is.
    EXPECT_GT ((float) rowsOf (kick, 0.97f).getStart(), geo.yEq (-8.0));
    EXPECT_LE (rowsOf (kick, 0.3f).getLength(), 4);
}

// One state of the network and the colour each name must be drawn in under it.
struct NameCase
{
    const char* what;
    std::function<void (ql::Network&, MixViewStates&)> set;
    juce::Colour kick, bass, keys, pad;
};

TEST_F (MixViewStates, NamesAreBrightWhilePlayingDimWhenIdleAndFadedWhenHeardDry)
{
    const auto text = ui::colours::text, dim = ui::colours::dim, dry = at (ui::colours::dim, 0x99);
    const NameCase cases[] {
        { "as they play", [] (ql::Network&, MixViewStates&) {}, text, text, dry, dim },
        { "Bass soloed", [] (ql::Network& n, MixViewStates& s) { n.soloSlot.store (s.bass.getSlotIndex()); }, dry, text, dry, dry },
        { "all dry", [] (ql::Network& n, MixViewStates&) { n.allDry.store (1); }, dry, dry, dry, dry },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& net = kick.getNetwork();
        // Solo and all-dry are cleared before each case, −1 meaning no solo, so no case inherits
        // the one before it.
        net.soloSlot.store (-1);
        net.allDry.store (0);
        c.set (net, *this);
        const auto shown = shownNow();

        const auto* kickName = textIn (shown, listArea(), "Vo (this)");
        EXPECT_TRUE (drawnAs (kickName, "Vo (this)", c.kick, shown));
        EXPECT_TRUE (drawnAs (textIn (shown, listArea(), "Bass"), "Bass", c.bass, shown));
        EXPECT_TRUE (drawnAs (textIn (shown, listArea(), "Keys"), "Keys", c.keys, shown));
        EXPECT_TRUE (drawnAs (textIn (shown, listArea(), "Pad"), "Pad", c.pad, shown));
        // Skips the bold check when the name was not drawn, a failure drawnAs has already
        // reported.
        if (kickName != nullptr)
        {
            EXPECT_TRUE (kickName->bold) << "the edited row";
        }
    }
}

TEST_F (MixViewStates, RowsShowTheirRankTickAndPlayingDot)
{
    const auto shown = shownNow();
    for (auto [p, name, badge] : { std::tuple { &kick, "Vo (this)", "P2" }, std::tuple { &bass, "Bass", "P3" },
                                   std::tuple { &keys, "Keys", "P5" }, std::tuple { &pad, "Pad", "P6" } })
    {
        SCOPED_TRACE (name);
        const auto* nameText = textIn (shown, listArea(), name);
        ASSERT_NE (nameText, nullptr) << shown.listing();

        const DrawnText* rank = nullptr;
        // The badge is looked for among texts whose centres lie within 5 pixels of the name's; the
        // last match wins.
        for (const auto* t : sameRow (shown, listArea(), *nameText))
            if (t->text == badge)
                rank = t;
        // ASSERT stops the test before rank is read below if the badge was not found.
        ASSERT_TRUE (drawnAs (rank, badge, at (ui::colours::text, 0xd9), shown));
        EXPECT_GT (rank->bounds.getX(), nameText->bounds.getRight());

        const auto colour = colourOf (*p);
        const auto isTicked = p != &pad;
        // The tick box is an 8-pixel fill in the track's colour, drawn only for ticked rows.
        EXPECT_EQ (roundFillOnRow (shown, *nameText, colour, 8.0f), isTicked) << "tick box";
        const auto playing = p != &pad;
        // The playing dot is a 9-pixel fill, in full colour for copies that played and at 0.45
        // alpha for Pad.
        EXPECT_TRUE (roundFillOnRow (shown, *nameText, playing ? colour : colour.withAlpha (0.45f), 9.0f)) << "playing dot";
    }
}

struct RowChange
{
    const char* what;
    std::function<void()> change;
    std::function<bool (const Painting&)> shown;
};

// The list repaints only the rows whose look changed: each change below must
// still reach a screen that paints only what the timer asks for.
TEST_F (MixViewStates, EveryRowWhoseLookChangesReachesTheScreen)
{
    // True only when the name is drawn in exactly this colour.
    const auto named = [this] (const Painting& p, const char* name, juce::Colour c)
    {
        const auto* t = textIn (p, listArea(), name);
        return t != nullptr && t->colour == c;
    };
    // True when a text on the same row as the name reads exactly this.
    const auto onRowOf = [this] (const Painting& p, const char* name, const juce::String& text)
    {
        if (const auto* t = textIn (p, listArea(), name))
            for (const auto* other : sameRow (p, listArea(), *t))
                if (other->text == text)
                    return true;
        return false;
    };
    const auto dry = at (ui::colours::dim, 0x99);

    // The changes pile up in order: Keys is back on before it is soloed, and Bass stays off for
    // everything after the first.
    const RowChange changes[] {
        { "Bass switched off", [this] { slotOf (bass).off.store (1); },
          [&] (const Painting& p) { return named (p, "Bass", dry); } },
        { "Keys switched on again", [this] { slotOf (keys).off.store (0); },
          [&] (const Painting& p) { return named (p, "Keys", ui::colours::text); } },
        { "Pad starts playing", [this] { setPlaying (pad, -20.0f); },
          [&] (const Painting& p) { return named (p, "Pad", ui::colours::text); } },
        { "Pad ticked from outside the list", [this] { view->ticked.set (pad.getSlotIndex(), true); },
          [this] (const Painting& p)
          {
              const auto* name = textIn (p, listArea(), "Pad");
              return name != nullptr && roundFillOnRow (p, *name, colourOf (pad), 8.0f);
          } },
        { "Pad renamed",
          [this]
          {
              juce::AudioProcessor::TrackProperties track;
              track.name = "Strings";
              pad.updateTrackProperties (track);
              pad.timerCallback();
          },
          [this] (const Painting& p) { return textIn (p, listArea(), "Strings") != nullptr && textIn (p, listArea(), "Pad") == nullptr; } },
        { "a rank requested for Keys", [this] { slotOf (keys).requestedRank.store (7); },
          [&] (const Painting& p) { return onRowOf (p, "Keys", "P7"); } },
        { "Keys soloed", [this] { kick.getNetwork().soloSlot.store (keys.getSlotIndex()); },
          [&] (const Painting& p) { return named (p, "Vo (this)", dry) && named (p, "Keys", ui::colours::text); } },
    };

    // The screen repaints only the areas the view has asked for since its last refresh.
    testing_support::VirtualScreen screen (*view);
    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        // A tick and refresh first bring the screen up to date, and the check must fail then, or
        // its passing after the change would prove nothing.
        view->tick();
        screen.refresh();
        ASSERT_FALSE (c.shown (screen.shown())) << "shown before it happens";

        c.change();
        // One tick after the change must ask for that row's repaint.
        view->tick();
        screen.refresh();
        EXPECT_TRUE (c.shown (screen.shown())) << screen.shown().listing();
    }
}

TEST_F (MixViewStates, TheSelectedBandTabIsGoldTheOthersDim)
{
    const auto shown = shownNow();
    const juce::StringArray captions { "LOW CUT", "LOW SHELF", "BELL 1", "BELL 2", "BELL 3", "HIGH SHELF", "HIGH CUT" };
    // Index 3 is "BELL 2", the selected tab; every other caption is dim.
    for (int k = 0; k < captions.size(); ++k)
        EXPECT_TRUE (drawnAs (textIn (shown, plotArea(), captions[k]), captions[k], k == 3 ? MixView::kGold : ui::colours::dim, shown));
}
} // namespace
