#include "editor/PluginEditor.h"
#include "tests/editor/CopiesFixture.h"
#include "tests/support/WindowManagerAtoms.h"

// Menus and windows for real: these run on an X display (scripts/run-tests.sh
// starts Xvfb with a window manager for them) and click with xdotool as a
// user would. Without a display they are skipped.
namespace
{
struct MenuItem
{
    juce::String text;
    juce::Rectangle<int> onScreen;
};

class OnScreen : public edtest::Copies
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display (DISPLAY is unset): real menus are checked where scripts/run-tests.sh runs them under Xvfb";
        if (! juce::File ("/usr/bin/xdotool").existsAsFile())
            GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh test installs it)";
        // The window manager may still be starting: without its atoms the
        // first window would die with BadAtom.
        ASSERT_TRUE (holdWindowManagerAtoms()) << "the X display cannot be opened";
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        dispatchPending();
    }

    PriorityEditor& openWindow (PriorityProcessor& p)
    {
        editor = std::make_unique<PriorityEditor> (p);
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        editor->toFront (true);
        EXPECT_TRUE (testing_support::dispatchUntil ([this] { return editor->isShowing() && ! editor->getScreenBounds().isEmpty(); }));

        // The window manager may place the window anew after it shows; clicks
        // aim at where it settles (unmoved for half a second).
        auto bounds = editor->getScreenBounds();
        auto since = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE (testing_support::dispatchUntil ([&] {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (editor->getScreenBounds() != bounds)
            {
                bounds = editor->getScreenBounds();
                since = now;
            }
            return now - since >= 500.0;
        }));
        return *editor;
    }

    // Lets the message loop run for at least ms (never less; a slow machine only waits longer).
    static void idle (double ms)
    {
        const auto until = juce::Time::getMillisecondCounterHiRes() + ms;
        testing_support::dispatchUntil ([until] { return juce::Time::getMillisecondCounterHiRes() >= until; });
    }

    static juce::Component* openMenu()
    {
        // A popup menu is a modal window of its own.
        auto* modal = juce::Component::getCurrentlyModalComponent();
        return modal != nullptr && modal->isOnDesktop() ? modal : nullptr;
    }

    // The items of the menu showing now, read back through the menu's own accessibility titles.
    static std::vector<MenuItem> itemsOf (juce::Component& menu)
    {
        std::vector<MenuItem> items;
        for (auto* child : menu.getChildren())
            if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && child->isVisible())
                items.push_back ({ handler->getTitle(), child->getScreenBounds() });
        return items;
    }

    // Waits for a menu to open; its items, or none after the bound.
    static std::vector<MenuItem> waitForMenu (double boundMs = 20000.0)
    {
        if (! testing_support::dispatchUntil ([] { return openMenu() != nullptr && ! itemsOf (*openMenu()).empty(); }, boundMs))
            return {};
        idle (300.0);    // a menu takes no release within its first moments as a choice
        return itemsOf (*openMenu());
    }

    // Clicks until a menu opens: a busy window manager can swallow a click.
    static std::vector<MenuItem> openWith (const std::function<void()>& click)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            click();
            if (auto items = waitForMenu (10000.0); ! items.empty())
                return items;
        }
        return {};
    }

    static bool xdotool (const juce::StringArray& args)
    {
        juce::ChildProcess run;
        juce::StringArray command { "/usr/bin/xdotool" };
        command.addArray (args);
        return run.start (command) && run.waitForProcessToFinish (20000) && run.getExitCode() == 0;
    }

    static void clickAt (juce::Point<int> onScreen)
    {
        ASSERT_TRUE (xdotool ({ "mousemove", "--sync", juce::String (onScreen.x), juce::String (onScreen.y) }));
        idle (150.0);
        ASSERT_TRUE (xdotool ({ "click", "1" }));
    }

    static void clickOn (juce::Component& c, juce::Point<int> local)
    {
        clickAt (c.localPointToGlobal (local));
    }

    // Clicks an item until its menu closes.
    static void choose (const std::vector<MenuItem>& items, const juce::String& text)
    {
        for (const auto& item : items)
        {
            if (item.text != text)
                continue;
            for (int attempt = 0; attempt < 3 && openMenu() != nullptr; ++attempt)
            {
                clickAt (item.onScreen.getCentre());
                testing_support::dispatchUntil ([] { return openMenu() == nullptr; }, 10000.0);
            }
            return;
        }
        FAIL() << "no item \"" << text << "\" in the menu";
    }

    static bool menuGone()
    {
        return testing_support::dispatchUntil ([] { return openMenu() == nullptr; });
    }

    static juce::StringArray textsOf (const std::vector<MenuItem>& items)
    {
        juce::StringArray texts;
        for (const auto& item : items)
            texts.add (item.text);
        return texts;
    }

    std::unique_ptr<PriorityEditor> editor;
};

TEST_F (OnScreen, TheRoomMenuOpensAndItsChoiceIsMade)
{
    auto& own = add ("Lead Vox", 1);
    auto& bass = add ("Bass", 3);
    add ("Keys", 5);
    auto& window = openWindow (own);

    const auto items = openWith ([&] { clickOn (window.roomButton, window.roomButton.getLocalBounds().getCentre()); });
    ASSERT_TRUE (textsOf (items).contains ("Every track with a higher priority (normal)")) << textsOf (items).joinIntoString (" | ");
    ASSERT_TRUE (textsOf (items).contains ("Bass   (priority 3)"));

    choose (items, "Bass   (priority 3)");
    ASSERT_TRUE (menuGone());
    ASSERT_TRUE (testing_support::dispatchUntil ([&] { return own.getTargets().size() == 1; }));
    EXPECT_EQ (own.getTargets()[0], bass.getUid());
    window.tick();
    EXPECT_EQ (window.roomButton.getButtonText(), "MAKE ROOM FOR: BASS");
}

TEST_F (OnScreen, TheRankBadgesMenuOpensWhereItIsClickedAndSetsTheRank)
{
    auto& own = add ("Lead Vox", 1);
    auto& bass = add ("Bass", 3);
    auto& window = openWindow (own);

    // The second row's badge: 12 px in, below the 14 px header and its 6 px gap, 24 px rows.
    const auto items = openWith ([&] { clickOn (window.network, { 12 + 4 + 10, 10 + 14 + 6 + 24 + 12 }); });
    ASSERT_TRUE (textsOf (items).contains ("PRIORITY FOR BASS")) << textsOf (items).joinIntoString (" | ");
    ASSERT_TRUE (textsOf (items).contains ("8   (always steps back)"));

    choose (items, "5");
    ASSERT_TRUE (menuGone());
    EXPECT_TRUE (testing_support::dispatchUntil ([&] { return qlui::shownRank (own, bass.getSlotIndex()) == 5; }));
}

TEST_F (OnScreen, ThePresetMenuLoadsTheChosenPreset)
{
    auto& own = add ("Snare Top", 2);
    auto& window = openWindow (own);
    auto& bar = *window.presetBar;

    const auto items = openWith ([&] { clickOn (bar, bar.getLocalBounds().getCentre()); });
    ASSERT_TRUE (textsOf (items).contains ("DRUMS")) << textsOf (items).joinIntoString (" | ");

    choose (items, "Snare");
    ASSERT_TRUE (menuGone());
    EXPECT_TRUE (testing_support::dispatchUntil ([&] { return own.bank.current() == 5; }));
}

TEST_F (OnScreen, AutoArrangeShowsItsProposalAndApplies)
{
    auto& own = add ("Lead Vox", 4);
    auto& kick = add ("Kick", 4);
    auto& window = openWindow (own);

    const auto items = openWith ([&] { clickOn (window.autoArrangeButton, window.autoArrangeButton.getLocalBounds().getCentre()); });
    ASSERT_TRUE (textsOf (items).contains ("1    Lead Vox    (lead vocal, now 4)")) << textsOf (items).joinIntoString (" | ");
    ASSERT_TRUE (textsOf (items).contains ("2    Kick    (kick / snare, now 4)"));
    EXPECT_FALSE (window.autoArrangeButton.getToggleState()) << "the button does not latch";

    choose (items, "Apply these priorities");
    ASSERT_TRUE (menuGone());
    EXPECT_TRUE (testing_support::dispatchUntil ([&] { return own.currentParams().rank == 1 && qlui::shownRank (own, kick.getSlotIndex()) == 2; }));
}

TEST_F (OnScreen, AClickBesideAMenuDismissesItAndChangesNothing)
{
    auto& own = add ("Lead Vox", 1);
    add ("Bass", 3);
    auto& window = openWindow (own);

    ASSERT_FALSE (openWith ([&] { clickOn (window.roomButton, window.roomButton.getLocalBounds().getCentre()); }).empty());
    clickOn (window, { 300, 200 });    // the spectrum, far from the menu under the room button
    EXPECT_TRUE (menuGone());
    idle (200.0);
    EXPECT_TRUE (own.getTargets().isEmpty());
}

// Each of the window's menus, open while the host closes the window.
TEST_F (OnScreen, ClosingAWindowClosesItsOpenMenu)
{
    const std::vector<std::pair<const char*, std::function<void (PriorityEditor&)>>> openers {
        { "room menu", [] (PriorityEditor& w) { clickOn (w.roomButton, w.roomButton.getLocalBounds().getCentre()); } },
        { "preset menu", [] (PriorityEditor& w) { clickOn (*w.presetBar, w.presetBar->getLocalBounds().getCentre()); } },
        { "rank menu", [] (PriorityEditor& w) { clickOn (w.network, { 26, 10 + 14 + 6 + 12 }); } },
        { "Auto Arrange", [] (PriorityEditor& w) { clickOn (w.autoArrangeButton, w.autoArrangeButton.getLocalBounds().getCentre()); } },
    };

    auto& own = add ("Lead Vox", 2);
    add ("Bass", 3);
    for (const auto& [what, open] : openers)
    {
        SCOPED_TRACE (what);
        auto& window = openWindow (own);
        ASSERT_FALSE (openWith ([&] { open (window); }).empty());

        editor.reset();    // the host closes the window
        EXPECT_TRUE (menuGone());
        idle (300.0);      // a late result finds nothing to act on
        EXPECT_EQ (openMenu(), nullptr);
        EXPECT_EQ (own.currentParams().rank, 2);
        EXPECT_TRUE (own.getTargets().isEmpty());
    }
}
} // namespace
