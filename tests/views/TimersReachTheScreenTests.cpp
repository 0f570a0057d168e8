#include "editor/PluginEditor.h"
#include "tests/editor/CopiesFixture.h"
#include "tests/engine/EngineHarness.h"
#include "tests/support/VirtualScreen.h"
#include "tests/views/ShownTexts.h"

using namespace viewtest;

namespace
{
// A window on a screen as a host shows it: only what the timers ask to
// repaint is painted again, so whatever they forget stays as it was.
class TimersReachTheScreen : public edtest::Copies
{
protected:
    TimersReachTheScreen()
        : vocal (add ("Vocal", 1)), bass (add ("Bass", 4)),
          vocalPlayer (vocal, testing_support::noise (0.4f, 1), 48000.0, 512),
          bassPlayer (bass, testing_support::noise (0.4f, 2), 48000.0, 512),
          editor (std::make_unique<PriorityEditor> (bass)),
          screen (std::make_unique<testing_support::VirtualScreen> (*editor))
    {
    }

    ~TimersReachTheScreen() override
    {
        screen.reset();
        editor.reset();
    }

    // Runs the message loop (timers included) and the screen's refreshes,
    // with the copies playing a block each between them when asked, until
    // the screen shows what is wanted; bounded by seconds, never by speed.
    bool runUntilShown (const std::function<bool (const Painting&)>& wanted, bool play)
    {
        return testing_support::dispatchUntil ([&] {
            if (play)
            {
                vocalPlayer.playBlock();
                bassPlayer.playBlock();
            }
            screen->refresh();
            return wanted (screen->shown());
        });
    }

    const DrawnText* shownIn (juce::Component& c, const juce::String& text) const
    {
        return textIn (screen->shown(), c.getBounds().toFloat(), text);
    }

    PriorityProcessor &vocal, &bass;
    testing_support::Player vocalPlayer, bassPlayer;
    std::unique_ptr<PriorityEditor> editor;
    std::unique_ptr<testing_support::VirtualScreen> screen;
};

TEST_F (TimersReachTheScreen, AudioReachesTheSpectrumAndTheList)
{
    ASSERT_NE (shownIn (editor->spectrum, "NOTHING ABOVE IS PLAYING"), nullptr) << screen->shown().listing();
    ASSERT_NE (shownIn (editor->network, "Vocal  (idle)"), nullptr);

    const auto heard = runUntilShown ([&] (const Painting&) {
        return shownIn (editor->spectrum, "HIGHER PRIORITY (1)") != nullptr
            && ! screen->shown().startingWith ("GIVING WAY  -").empty()
            && shownIn (editor->network, "Vocal") != nullptr;
    }, true);
    EXPECT_TRUE (heard) << "the window never showed the vocal it gives way to:\n" << screen->shown().listing();
    EXPECT_EQ (shownIn (editor->network, "Vocal  (idle)"), nullptr);
    EXPECT_EQ (shownIn (editor->spectrum, "NOTHING ABOVE IS PLAYING"), nullptr);
}

// The timers ask to repaint only what changed. A window that shows only
// those repaints (with now and then two ticks before one repaint, or a part
// of a view uncovered) must show what a window painted whole shows. (A part
// uncovered of the list spans its width: JUCE draws a shape cut by a clip's
// right edge a 256th lighter in its last column.)
TEST_F (TimersReachTheScreen, PartialRepaintsShowWhatWholePaintsShow)
{
    // A third copy gives way too: its row is not this window's, so its cells repaint on their own.
    auto& keys = add ("Keys", 6);
    testing_support::Player keysPlayer (keys, testing_support::noise (0.3f, 3), 48000.0, 512);
    PriorityEditor whole (bass);
    juce::Image wholeImage (juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true);
    const auto paintWhole = [&] {
        juce::Graphics g (wholeImage);
        g.fillAll (juce::Colour (0xff202020));
        whole.paintEntireComponent (g, false);
    };
    paintWhole();

    const auto differing = [&] (juce::Rectangle<int> area) {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += screen->image().getPixelAt (x, y) != wholeImage.getPixelAt (x, y) ? 1 : 0;
        return count;
    };

    // For a while both windows show the MIX VIEW page, where the main page's views do not tick.
    const auto showMixView = [] (PriorityEditor& e, bool on) {
        e.mixViewButton.setToggleState (on, juce::dontSendNotification);
        e.mixViewClicked();
    };

    for (int tick = 0; tick < 70; ++tick)
    {
        if (tick == 48 || tick == 56)
            for (auto* e : { editor.get(), &whole })
                showMixView (*e, tick == 48);

        // The vocal stops for a while, so that the cut and the curve above go and come back.
        clock.advance (33.0);
        for (int block = 0; block < 3; ++block)
        {
            if (tick < 25 || tick > 40)
                vocalPlayer.playBlock();
            bassPlayer.playBlock();
            keysPlayer.playBlock();
        }

        editor->tick();
        whole.tick();
        if (tick % 5 == 4)
            continue;

        screen->refresh();
        if (tick >= 48 && tick < 56)
            continue;

        paintWhole();
        if (tick % 7 == 3)
        {
            editor->spectrum.repaint (120, 40, 200, 90);
            editor->network.list.repaint (0, 30, editor->network.list.getWidth(), 40);
            screen->refresh();
        }

        EXPECT_EQ (differing (editor->spectrum.getBounds()), 0) << "spectrum, tick " << tick;
        EXPECT_EQ (differing (editor->network.getBounds()), 0) << "list, tick " << tick;
    }
}

TEST_F (TimersReachTheScreen, AudioReachesTheMixViewsList)
{
    editor->mixViewButton.setToggleState (true, juce::dontSendNotification);
    editor->mixViewClicked();
    auto& mix = *editor->mixView;
    ASSERT_TRUE (runUntilShown ([&] (const Painting&) { return shownIn (mix, "Vocal") != nullptr; }, false));
    EXPECT_EQ (shownIn (mix, "Vocal")->colour, ui::colours::dim) << "not played yet";

    const auto lit = runUntilShown ([&] (const Painting&) {
        const auto* name = shownIn (mix, "Vocal");
        return name != nullptr && name->colour == ui::colours::text;
    }, true);
    EXPECT_TRUE (lit) << screen->shown().listing();
}

TEST_F (TimersReachTheScreen, AHostProgramChangeReachesThePresetBar)
{
    auto& bar = *editor->presetBar;
    ASSERT_TRUE (runUntilShown ([&] (const Painting&) { return shownIn (bar, "PRESETS") != nullptr; }, false));

    bass.setCurrentProgram (5);    // the host picks "Snare"
    const auto shownAfterProgram = runUntilShown ([&] (const Painting&) {
        return shownIn (bar, "SNARE") != nullptr && shownIn (bar, "DRUMS") != nullptr;
    }, false);
    EXPECT_TRUE (shownAfterProgram) << screen->shown().listing();
    EXPECT_EQ (shownIn (bar, "PRESETS"), nullptr);

    // An edit of the loaded preset's give-way settings marks it.
    testing_support::setParameter (bass, "depth", bass.apvts.getParameter ("depth")->convertFrom0to1 (0.9f));
    EXPECT_TRUE (runUntilShown ([&] (const Painting&) { return shownIn (bar, "DRUMS  -  EDITED") != nullptr; }, false))
        << screen->shown().listing();
}
} // namespace

// The list's header says how many copies there are; while the rows' cells
// repaint on every tick, a copy that opens or closes changes the header too.
TEST_F (TimersReachTheScreen, ACopyOpeningOrClosingReachesTheListsHeader)
{
    const auto header = [&] (int count) {
        return shownIn (editor->network, juce::String (count) + " COPIES  -  DRAG OR USE ARROWS");
    };
    ASSERT_TRUE (runUntilShown ([&] (const Painting&) { return header (2) != nullptr && shownIn (editor->network, "Vocal") != nullptr; }, true))
        << screen->shown().listing();

    auto keys = std::make_unique<PriorityProcessor>();
    EXPECT_TRUE (runUntilShown ([&] (const Painting&) { return header (3) != nullptr; }, true)) << screen->shown().listing();
    EXPECT_EQ (header (2), nullptr);

    keys.reset();
    EXPECT_TRUE (runUntilShown ([&] (const Painting&) { return header (2) != nullptr; }, true)) << screen->shown().listing();
    EXPECT_EQ (header (3), nullptr);
}
