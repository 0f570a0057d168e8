/*
 * Tests the preset bar over a processor's preset bank. A press at a given x falls in the back,
 * menu or on zone; the arrows step through the bank and wrap at both ends, and the menu lists
 * presets under category headers. timerCallback brings the shown name and the EDITED mark in line
 * with the bank's current preset and the parameter values. Loads go through the processor, so the
 * host sees a program change, and a restore resets the values the mark compares with. A last test
 * has a second thread change programs and restore states while the bar ticks, paints and loads.
 */
#include "editor/PresetBar.h"

#include "processor/PluginProcessor.h"
#include "tests/processor/StateHelpers.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace testing_state;

namespace
{
const juce::Colour kAccent { 0xffffc857 };

// What the host hears from the processor.
struct HostEar : juce::AudioProcessorListener
{
    int gesturesBegun = 0, gesturesEnded = 0, programChanges = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        programChanges += details.programChanged ? 1 : 0;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gesturesBegun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gesturesEnded; }
};

// A bar as the window places it, on a processor of its own.
class PresetBarTest : public uitest::SkinTest
{
protected:
    // At 38 px high, the y of 19 used by every press is the bar's vertical middle.
    PresetBarTest() { bar.setBounds (0, 0, 280, 38); }

    void press (float x) { bar.mouseDown (uitest::mouseAt (bar, { x, 19.0f })); }

    // Declared before bar, so by C++ member order the processor and its bank already exist when
    // the bar is built on proc.bank.
    PriorityProcessor proc;
    presets::PresetBar bar { proc.bank, kAccent };
};

TEST_F (PresetBarTest, FreshCopyShowsNoPreset)
{
    EXPECT_EQ (bar.nameText(), "PRESETS");
    EXPECT_EQ (bar.categoryText(), "");
    EXPECT_EQ (bar.getTooltip(),
               "Starting points for vocals, bass, guitar, drums and more. Click for the list, or use the arrows.");
    EXPECT_EQ (proc.bank.current(), -1);
}

TEST_F (PresetBarTest, PressZonesAtTheirEdges)
{
    using Zone = presets::PresetBar::Zone;
    const std::pair<float, Zone> cases[] {
        { 0.0f, Zone::back }, { 29.0f, Zone::back }, { 29.5f, Zone::menu }, { 30.0f, Zone::menu },
        { 250.0f, Zone::menu }, { 250.5f, Zone::on }, { 251.0f, Zone::on }, { 279.0f, Zone::on },
    };

    // At width 280 the right boundary falls between 250 and 250.5; at width 120 it falls between
    // 90 and 91. So it tracks width − 30.
    for (auto [x, zone] : cases)
        EXPECT_EQ (bar.zoneAt (x), zone) << x;

    bar.setSize (120, 38);
    EXPECT_EQ (bar.zoneAt (90.0f), Zone::menu);
    EXPECT_EQ (bar.zoneAt (91.0f), Zone::on);
}

TEST_F (PresetBarTest, ArrowsStepAndWrapBothWays)
{
    struct Step
    {
        float x;
        int expected;
    };
    // From no preset: back to the last, on to the first; then around the ends.
    const Step steps[] { { 29.0f, 18 }, { 251.0f, 0 }, { 29.0f, 18 }, { 29.0f, 17 }, { 251.0f, 18 }, { 251.0f, 0 }, { 251.0f, 1 } };

    for (const auto& s : steps)
    {
        press (s.x);
        EXPECT_EQ (proc.bank.current(), s.expected) << s.x;
    }

    EXPECT_EQ (bar.nameText(), "LEAD VOCAL (PRIORITY 1)");
    EXPECT_EQ (bar.categoryText(), "VOCALS");

    // A second processor shows that on from no preset starts at index 0, even when pressed at the
    // far right of the on zone.
    PriorityProcessor fresh;
    presets::PresetBar onwards (fresh.bank, kAccent);
    onwards.setBounds (0, 0, 280, 38);
    onwards.mouseDown (uitest::mouseAt (onwards, { 279.0f, 19.0f }));
    EXPECT_EQ (fresh.bank.current(), 0);
    EXPECT_EQ (onwards.nameText(), "DEFAULT (PRIORITY 4)");
}

TEST_F (PresetBarTest, LoadingFromTheBarIsTheHostsProgramChange)
{
    HostEar ear;
    proc.addListener (&ear);
    press (251.0f);
    // Removed before the local ear goes out of scope, so the fixture's processor never calls a
    // destroyed listener.
    proc.removeListener (&ear);

    // All eleven parameters outside the kept ones, each as one gesture.
    EXPECT_EQ (ear.gesturesBegun, 11);
    EXPECT_EQ (ear.gesturesEnded, 11);
    // One load is one program change, and the processor's current program follows the bank to
    // index 0.
    EXPECT_EQ (ear.programChanges, 1);
    EXPECT_EQ (proc.getCurrentProgram(), 0);
}

TEST_F (PresetBarTest, MenuGroupsEveryPresetUnderItsCategory)
{
    proc.setCurrentProgram (7);

    juce::StringArray headers;
    std::vector<int> ids;
    int ticked = 0;

    const auto menu = bar.presetMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
        {
            headers.add (item.text);
            continue;
        }

        // Item IDs are bank index + 1, which leaves ID 0 for a dismissal; so program 7 ticks item
        // 8.
        ids.push_back (item.itemID);
        EXPECT_TRUE (item.isEnabled);
        EXPECT_EQ (item.text, proc.bank.presets[(size_t) item.itemID - 1].name);
        if (item.isTicked)
            ticked = item.itemID;
    }

    EXPECT_EQ (headers.joinIntoString ("|"), "START|VOCALS|BGV|DRUMS|BASS|GUITAR|KEYS|SYNTH|FX|MIX BUS");
    ASSERT_EQ (ids.size(), 19u);
    for (int j = 0; j < 19; ++j)
        EXPECT_EQ (ids[(size_t) j], j + 1);
    EXPECT_EQ (ticked, 8);
}

TEST_F (PresetBarTest, CategoriesGroupInOrderOfFirstAppearance)
{
    // Categories "b", "A", "b", "B": the second "b" joins the first group even though "A" comes
    // between them. Each item keeps its own ID, which is why "three" is listed as 3 right after
    // "one".
    presets::Bank bank (proc.apvts,
                        { { "b", "one", {} }, { "A", "two", {} }, { "b", "three", {} }, { "B", "four", {} } },
                        {}, proc.stateLock);
    presets::PresetBar mixed (bank, kAccent);

    juce::StringArray lines;
    const auto menu = mixed.presetMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        lines.add (it.getItem().isSectionHeader ? "[" + it.getItem().text + "]" : it.getItem().text + juce::String (it.getItem().itemID));

    // "b" and "B" are different categories with the same upper-cased header.
    EXPECT_EQ (lines.joinIntoString (" "), "[B] one1 three3 [A] two2 [B] four4");
}

TEST_F (PresetBarTest, MenuChoiceLoadsAndADismissLoadsNothing)
{
    const juce::Component::SafePointer<presets::PresetBar> safe (&bar);

    // 0 is a dismissal and loads nothing; 6 loads index 5.
    presets::PresetBar::presetMenuResult (safe, 0);
    EXPECT_EQ (proc.bank.current(), -1);

    presets::PresetBar::presetMenuResult (safe, 6);
    EXPECT_EQ (proc.bank.current(), 5);
    EXPECT_EQ (bar.nameText(), "SNARE");
}

TEST_F (PresetBarTest, ResultAfterTheBarIsGoneIsIgnored)
{
    auto doomed = std::make_unique<presets::PresetBar> (proc.bank, kAccent);
    const juce::Component::SafePointer<presets::PresetBar> safe (doomed.get());
    // Destroying the bar makes the SafePointer null, so a menu answer that arrives afterwards must
    // not load.
    doomed.reset();

    presets::PresetBar::presetMenuResult (safe, 3);
    EXPECT_EQ (proc.bank.current(), -1);
}

TEST_F (PresetBarTest, EditedMarkFollowsTheValuesTickByTick)
{
    presets::PresetBar::presetMenuResult (&bar, 3); // Duet Partner
    bar.timerCallback();
    EXPECT_EQ (bar.categoryText(), "VOCALS");

    setParameter (proc, "depth", 3.5f);
    bar.timerCallback();
    EXPECT_EQ (bar.categoryText(), "VOCALS  -  EDITED");
    EXPECT_EQ (bar.nameText(), "DUET PARTNER");

    // Going back to 3.0 clears the mark, so 3.0 is this preset's stored depth; the mark compares
    // values, not whether a change happened.
    setParameter (proc, "depth", 3.0f);
    bar.timerCallback();
    EXPECT_EQ (bar.categoryText(), "VOCALS");

    // A load from the bar clears the mark at once, before any tick.
    setParameter (proc, "speed", 10.0f);
    bar.timerCallback();
    // The on press loads the next preset, index 3, whose category is BGV; the EDITED mark left by
    // the speed change is gone without a tick.
    press (251.0f);
    EXPECT_EQ (bar.categoryText(), "BGV");
}

TEST_F (PresetBarTest, KeptParametersNeverMarkAnEdit)
{
    proc.setCurrentProgram (4);

    // Each EQ parameter is set to 0.93 of its normalised range, far from any preset value, yet no
    // mark appears alongside compare and gain_match.
    for (const auto* id : ql::kEqIds)
        setParameter (proc, id, proc.apvts.getParameter (id)->convertFrom0to1 (0.93f));
    setParameter (proc, "compare", 1.0f);
    setParameter (proc, "gain_match", 1.0f);

    bar.timerCallback();
    EXPECT_EQ (bar.categoryText(), "DRUMS");
}

TEST_F (PresetBarTest, ChangesWithinTheToleranceAreNoEdit)
{
    // Near its top the skewed "high" range moves about 2.6e-5 per Hz.
    proc.setCurrentProgram (2);

    setParameter (proc, "high", 14003.0f);
    bar.timerCallback();
    EXPECT_EQ (bar.categoryText(), "VOCALS");

    // A 3 Hz move stays inside the tolerance; the next 2 Hz cross it.
    setParameter (proc, "high", 14005.0f);
    bar.timerCallback();
    EXPECT_EQ (bar.categoryText(), "VOCALS  -  EDITED");
}

TEST_F (PresetBarTest, HostLoadShowsAtTheNextTick)
{
    // The depth edit comes before the host's load, so program 12 becomes the new baseline and
    // shows without the mark.
    setParameter (proc, "depth", 9.0f);
    proc.setCurrentProgram (12);
    bar.timerCallback();
    EXPECT_EQ (bar.nameText(), "PIANO & KEYS");
    EXPECT_EQ (bar.categoryText(), "KEYS");
}

TEST_F (PresetBarTest, RestoredPresetShowsWithoutTheMark)
{
    PriorityProcessor original;
    original.setCurrentProgram (7);
    // The saved state carries both preset 7 and an edited depth; once restored, that edited value
    // is the baseline.
    setParameter (original, "depth", 11.0f);

    restore (proc, stateOf (original));
    bar.timerCallback();

    EXPECT_EQ (bar.nameText(), "BASS UNDER KICK");
    EXPECT_EQ (bar.categoryText(), "BASS");
}

// Whatever the bar loaded or the user changed before, a host's restore is
// the new starting point: no mark until the restored values change.
TEST_F (PresetBarTest, ARestoreResetsWhatTheEditedMarkComparesWith)
{
    struct Case { int loadedBefore; float depthBefore; int saved; float savedDepth; const char* category; };
    const Case cases[] {
        { 2, -1.0f, 12, -1.0f, "KEYS" },  // another preset, untouched
        { 2, 9.0f, 12, -1.0f, "KEYS" },   // over an edited one
        { 2, 9.0f, 2, -1.0f, "VOCALS" },  // the same preset, untouched
        { 4, -1.0f, 2, 5.5f, "VOCALS" },  // a preset saved with an edit
    };
    for (const auto& c : cases)
    {
        presets::PresetBar::presetMenuResult (&bar, c.loadedBefore + 1);
        // A negative depth means the case leaves depth untouched.
        if (c.depthBefore >= 0.0f)
            setParameter (proc, "depth", c.depthBefore);
        bar.timerCallback();

        PriorityProcessor saved;
        saved.setCurrentProgram (c.saved);
        if (c.savedDepth >= 0.0f)
            setParameter (saved, "depth", c.savedDepth);

        restore (proc, stateOf (saved));
        bar.timerCallback();
        EXPECT_EQ (bar.categoryText(), c.category) << "restored preset " << c.saved << " over " << c.loadedBefore;

        // Changing depth after the restore must bring the mark back, which shows that the baseline
        // was reset rather than the mark disabled.
        setParameter (proc, "depth", 11.5f);
        bar.timerCallback();
        EXPECT_EQ (bar.categoryText(), juce::String (c.category) + "  -  EDITED") << "an edit after the restore";
    }
}

TEST_F (PresetBarTest, RestoredIndexOutsideTheTableIsNoPreset)
{
    for (const auto* index : { "19", "-4" })
    {
        restore (proc, blockWithText (juce::String (R"(<VOTH6PriorityState preset=")") + index + "\"/>"));
        // The bank keeps the restored index as it is, even outside 0..18; only the bar treats it
        // as no preset.
        ASSERT_EQ (proc.bank.current(), juce::String (index).getIntValue());
        bar.timerCallback();

        EXPECT_EQ (bar.nameText(), "PRESETS") << index;
        EXPECT_EQ (bar.categoryText(), "") << index;

        const auto menu = bar.presetMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            EXPECT_FALSE (it.getItem().isTicked) << index;

        // The arrows start over as from no preset.
        press (29.0f);
        // From an index outside the table, back gives 18, just as from -1.
        EXPECT_EQ (proc.bank.current(), 18) << index;
    }
}

TEST_F (PresetBarTest, EmptyBankIgnoresPresses)
{
    presets::Bank empty (proc.apvts, {}, {}, proc.stateLock);
    presets::PresetBar emptyBar (empty, kAccent);
    emptyBar.setBounds (0, 0, 280, 38);

    // One press in each zone, at the back, menu and on positions; none may change the current
    // preset or the name.
    for (float x : { 10.0f, 140.0f, 270.0f })
        emptyBar.mouseDown (uitest::mouseAt (emptyBar, { x, 19.0f }));

    EXPECT_EQ (empty.current(), -1);
    EXPECT_EQ (emptyBar.nameText(), "PRESETS");
}

TEST_F (PresetBarTest, ArrowsAreDrawnInTheDimInk)
{
    const auto image = uitest::paintComponent (bar);
    // The zones' centres: (17.5, 19) and (262.5, 19).
    EXPECT_TRUE (uitest::colourNear (image.getPixelAt (17, 19), ui::colours::dim, 2));
    EXPECT_TRUE (uitest::colourNear (image.getPixelAt (262, 19), ui::colours::dim, 2));
    // Just past each tip.
    EXPECT_FALSE (uitest::colourNear (image.getPixelAt (12, 19), ui::colours::dim, 24));
    // 5 px outward from each zone centre, the pixel must be far from the dim ink even at a wide
    // tolerance of 24.
    EXPECT_FALSE (uitest::colourNear (image.getPixelAt (267, 19), ui::colours::dim, 24));
}

TEST_F (PresetBarTest, HoverDrawsTheAccentOutline)
{
    const auto plain = uitest::paintComponent (bar);
    bar.mouseEnter (uitest::mouseAt (bar, { 100.0f, 19.0f }));
    const auto hovered = uitest::paintComponent (bar);
    // Exiting at x = 300, outside the 280 px bar, must restore the unhovered image exactly.
    bar.mouseExit (uitest::mouseAt (bar, { 300.0f, 19.0f }));
    const auto left = uitest::paintComponent (bar);

    // The outline runs along x = 3 and y = 3; the middle is untouched.
    EXPECT_NE (plain.getPixelAt (3, 19), hovered.getPixelAt (3, 19));
    EXPECT_NE (plain.getPixelAt (140, 3), hovered.getPixelAt (140, 3));
    EXPECT_EQ (plain.getPixelAt (17, 19), hovered.getPixelAt (17, 19));
    EXPECT_GT (hovered.getPixelAt (140, 3).getRed(), plain.getPixelAt (140, 3).getRed());
    EXPECT_TRUE (uitest::imagesEqual (plain, left));
}

// A host may change programs and restore states on a thread of its own while
// the bar ticks, paints and loads on the message thread. Run under
// ThreadSanitizer (scripts/sanitize.sh) this must report nothing.
TEST (HostThreads, ProgramChangesWhileThePresetBarTicks)
{
    PriorityProcessor proc;
    presets::PresetBar bar (proc.bank, kAccent);
    bar.setBounds (0, 0, 280, 38);
    // Captured before the host thread starts, so every restore replays the same state.
    const auto saved = stateOf (proc);
    // Atomic because the host thread writes it and the calling thread polls it.
    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        for (int round = 0; round < 200; ++round)
        {
            // Cycles through every program index, restoring the saved state on every tenth round.
            proc.setCurrentProgram (round % proc.getNumPrograms());
            if (round % 10 == 0)
                restore (proc, saved);
        }
        done = true;
    });

    for (int round = 0; ! done.load(); ++round)
    {
        // A message thread dispatches between its callbacks; a host thread's
        // program change or restore waits for that.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        bar.timerCallback();
        (void) uitest::paintComponent (bar);
        // Every fifth round presses the on zone at x = 270, loading on this thread while the host
        // thread is also changing programs.
        if (round % 5 == 0)
            bar.mouseDown (uitest::mouseAt (bar, { 270.0f, 19.0f }));
    }

    host.join();
    bar.timerCallback();
    // The host's last round sets program 199 % 19 = 9 without a restore, and presses from the bar
    // also load; so a preset index is expected.
    EXPECT_GE (proc.bank.current(), 0);
}
} // namespace
