/*
 * Tests the editor window on top of the Copies fixture: each test adds one or more processor
 * copies, opens an editor on one of them, then drives it through direct calls such as tick(),
 * mixViewClicked() and triggerClick(), or through stores into the shared network's atomics. It
 * then checks bounds, transforms, visibility, captions and status text. Editors live in a vector
 * that is cleared before the fixture clears the copies, so no editor outlives its processor.
 * Status lines and compare captions are checked as parameterised tables.
 */
#include "editor/PluginEditor.h"
#include "tests/editor/CopiesFixture.h"
#include "tests/ui/UiTestSupport.h"

namespace
{
using edtest::Copies;

class EditorFrame : public Copies
{
protected:
    // This body runs before the Copies destructor clears the processors, so every editor is
    // destroyed while the processor it was opened on still exists.
    ~EditorFrame() override { editors.clear(); }

    // The editor is owned by a unique_ptr in editors, so the returned reference stays valid when
    // the vector grows and until the fixture is torn down.
    PriorityEditor& open (PriorityProcessor& p)
    {
        return *editors.emplace_back (std::make_unique<PriorityEditor> (p));
    }

    std::vector<std::unique_ptr<PriorityEditor>> editors;
};

TEST_F (EditorFrame, EveryControlSitsWhereTheLayoutPutsIt)
{
    auto& e = open (add ("Lead Vox"));
    // 1312 x 660 is the one layout size, and every expected rectangle below is in that space.
    ASSERT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1312, 660));

    // Pairs of actual and expected bounds; some entries, such as spectrumPanel, are rectangles the
    // editor stores rather than component bounds. The lower panel row starts at 376 = 74 + 290 +
    // 12, a 12 pixel gap below the upper row.
    const std::vector<std::pair<juce::Rectangle<int>, juce::Rectangle<int>>> cases {
        { e.gainMatchButton.getBounds(), { 1076, 23, 170, 30 } }, { e.compareButton.getBounds(), { 908, 23, 160, 30 } },
        { e.presetBar->getBounds(), { 612, 19, 280, 38 } },       { e.mixViewButton.getBounds(), { 446, 23, 150, 30 } },
        { e.mixView->getBounds(), { 56, 74, 1200, 568 } },        { e.spectrumPanel, { 56, 74, 798, 290 } },
        { e.networkPanel, { 866, 74, 390, 290 } },                { e.priorityPanel, { 56, 376, 290, 266 } },
        { e.giveWayPanel, { 358, 376, 400, 266 } },               { e.rangePanel, { 770, 376, 290, 266 } },
        { e.masterPanel, { 1072, 376, 184, 266 } },               { e.spectrum.getBounds(), { 70, 118, 770, 234 } },
        { e.network.getBounds(), { 880, 118, 362, 234 } },        { e.compareAllButton.getBounds(), { 1092, 84, 150, 26 } },
        { e.rankSelector.getBounds(), { 70, 438, 262, 44 } },     { e.statusArea, { 70, 500, 262, 44 } },
        { e.roomButton.getBounds(), { 70, 552, 262, 26 } },       { e.autoArrangeButton.getBounds(), { 70, 586, 262, 30 } },
        { e.depthKnob.getBounds(), { 372, 424, 93, 206 } },       { e.sensitivityKnob.getBounds(), { 465, 424, 93, 206 } },
        { e.speedKnob.getBounds(), { 558, 424, 93, 206 } },       { e.focusKnob.getBounds(), { 651, 424, 93, 206 } },
        { e.lowKnob.getBounds(), { 784, 424, 87, 206 } },         { e.highKnob.getBounds(), { 871, 424, 87, 206 } },
        { e.styleKnob.getBounds(), { 958, 424, 88, 206 } },       { e.inMeter.getBounds(), { 1088, 424, 152, 16 } },
        { e.outMeter.getBounds(), { 1088, 443, 152, 16 } },       { e.listenButton.getBounds(), { 1090, 600, 148, 30 } },
        { e.mixKnob.getBounds(), { 1086, 467, 78, 127 } },        { e.outputKnob.getBounds(), { 1164, 467, 78, 127 } },
    };

    // The rectangles alone do not name the control, so the entry index goes into the failure
    // message.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (cases[i].first, cases[i].second) << "entry " << i;
}

// A wrapper or window manager may ask for any size: the layout stays at its
// one size, and the whole window scales to fit, proportions kept.
TEST_F (EditorFrame, KeepsItsLayoutAtAnyAskedSizeAndScalesAsAWhole)
{
    auto& e = open (add ("Lead Vox"));
    // Taken before any resize, so the loop can show the layout was never recomputed.
    const auto masterPanel = e.masterPanel;

    for (const auto asked : { juce::Rectangle<int> (0, 0, 1154, 598), { 0, 0, 900, 500 }, { 0, 0, 1600, 974 } })
    {
        // Whatever size is asked, smaller, of another aspect or larger, the bounds must come back
        // as the layout size.
        e.setBoundsConstrained (asked);
        EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1312, 660)) << asked.toString();
        EXPECT_EQ (e.masterPanel, masterPanel) << asked.toString();
    }

    struct Case { int width, height; float scale; };
    // Expected scale is min (width / 1312, height / 660). For 900 x 500 that is 0.686 against
    // 0.758, so the width decides and the shown height is about 453; 1312 x 2000 keeps scale 1.
    const Case cases[] { { 1154, 598, 1154.0f / 1312.0f }, { 900, 500, 900.0f / 1312.0f }, { 1600, 974, 1600.0f / 1312.0f },
                         { 1312, 660, 1.0f }, { 1312, 2000, 1.0f } };
    for (const auto& c : cases)
    {
        e.scaleToFit (c.width, c.height);
        const auto shown = e.getBoundsInParent();
        // mat00 and mat11 are the x and y scale factors, so equal values mean the proportions are
        // kept.
        EXPECT_NEAR (e.getTransform().mat00, c.scale, 1.0e-6f) << c.width << " x " << c.height;
        EXPECT_NEAR (e.getTransform().mat11, c.scale, 1.0e-6f) << c.width << " x " << c.height;
        // The extra pixel allows for the scaled bounds being rounded to whole pixels.
        EXPECT_LE (shown.getWidth(), c.width + 1) << c.width << " x " << c.height;
        EXPECT_LE (shown.getHeight(), c.height + 1) << c.width << " x " << c.height;
        // One side must meet the asked size, so the window is scaled as large as it fits and not
        // merely small enough.
        EXPECT_TRUE (std::abs (shown.getWidth() - c.width) <= 1 || std::abs (shown.getHeight() - c.height) <= 1)
            << "fills one side: " << shown.toString();
        // Scaling happens only through the transform; the component's own bounds stay at the
        // layout size.
        EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1312, 660));
    }

    // In a host's window the host scales the editor; a parent's size changes nothing here.
    e.setTransform ({});
    // The transform was reset just above, so any change after the parent is resized would come
    // from the editor reacting to its parent.
    juce::Component hostWindow;
    hostWindow.setSize (1312, 660);
    hostWindow.addAndMakeVisible (e);
    hostWindow.setSize (900, 500);
    EXPECT_TRUE (e.getTransform().isIdentity());
    // Detaches the editor so it has no parent when the fixture destroys it after hostWindow has
    // gone.
    hostWindow.removeChildComponent (&e);
}

TEST_F (EditorFrame, OpensOnTheMainPageWithTheRackSkinSet)
{
    // Resets the shared skin first, so the checks below show that opening the editor set it rather
    // than an earlier test.
    ui::rackSkin() = {};
    auto& e = open (add());

    EXPECT_FALSE (e.mixView->isVisible());
    EXPECT_TRUE (e.network.isVisible());
    EXPECT_EQ (e.mixViewButton.getButtonText(), "MIX VIEW");
    EXPECT_EQ (e.roomButton.getButtonText(), "MAKE ROOM FOR: EVERY HIGHER PRIORITY");
    EXPECT_FALSE (e.isResizable());

    const auto& skin = ui::rackSkin();
    EXPECT_TRUE (skin.enabled);
    EXPECT_EQ (skin.handleStyle, 2);
    EXPECT_EQ (skin.ledColour, juce::Colour (0xff6dff8e));
    EXPECT_TRUE (skin.headerLamp);
    // Compares a colour the editor's own look defines, showing that e.look is the look and feel in
    // use.
    EXPECT_EQ (e.getLookAndFeel().findColour (juce::ToggleButton::tickColourId),
               e.look.findColour (juce::ToggleButton::tickColourId));
}

TEST_F (EditorFrame, MixViewSwitchHidesTheMainPageAndBack)
{
    auto& e = open (add());
    std::vector<juce::Component*> mainPage { &e.spectrum, &e.network, &e.rankSelector, &e.depthKnob,
                                             &e.sensitivityKnob, &e.speedKnob, &e.focusKnob, &e.lowKnob,
                                             &e.highKnob, &e.styleKnob, &e.listenButton, &e.mixKnob,
                                             &e.outputKnob, &e.inMeter, &e.outMeter, &e.roomButton,
                                             &e.compareAllButton, &e.autoArrangeButton };
    // Header controls that stay visible on both pages.
    std::vector<juce::Component*> always { e.presetBar.get(), &e.compareButton, &e.gainMatchButton, &e.mixViewButton };

    // Sets the toggle without a notification and calls the handler directly, so the check does not
    // wait on a dispatched click.
    e.mixViewButton.setToggleState (true, juce::dontSendNotification);
    e.mixViewClicked();
    EXPECT_TRUE (e.mixView->isVisible());
    EXPECT_EQ (e.mixViewButton.getButtonText(), "BACK");
    for (auto* c : mainPage)
        EXPECT_FALSE (c->isVisible()) << c->getName();
    for (auto* c : always)
        EXPECT_TRUE (c->isVisible());

    e.mixViewButton.setToggleState (false, juce::dontSendNotification);
    e.mixViewClicked();
    EXPECT_FALSE (e.mixView->isVisible());
    EXPECT_EQ (e.mixViewButton.getButtonText(), "MIX VIEW");
    for (auto* c : mainPage)
        EXPECT_TRUE (c->isVisible());
}

// One status row: the rank of the copy whose window opens, the ranks of the other copies, whether
// target tracks were chosen, and both expected lines.
struct StatusCase
{
    int rank;
    std::vector<int> others;
    bool chosenTracks;
    const char* line1;
    const char* line2;
};

class StatusLines : public EditorFrame, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P (StatusLines, CountTheCopiesAboveLevelAndBelow)
{
    const auto& c = GetParam();
    auto& own = add ("Own", c.rank);
    for (auto rank : c.others)
        add ({}, rank);

    if (c.chosenTracks)
        own.apvts.state.setProperty ("targets", "12345", nullptr);

    auto& e = open (own);
    EXPECT_EQ (e.statusLine1, c.line1);
    EXPECT_EQ (e.statusLine2, c.line2);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, StatusLines,
    ::testing::Values (StatusCase { 1, {}, false, "Top priority: never gives way", "0 above  /  0 level  /  0 below" },
                       StatusCase { 2, { 1 }, false, "Gives way to priority 1", "1 above  /  0 level  /  0 below" },
                       StatusCase { 3, { 1, 2, 5 }, false, "Gives way to priority 1-2", "2 above  /  0 level  /  1 below" },
                       StatusCase { 8, { 8, 8, 1 }, false, "Gives way to priority 1-7", "1 above  /  2 level  /  0 below" },
                       StatusCase { 4, { 4, 4, 6 }, false, "Gives way to priority 1-3", "0 above  /  2 level  /  1 below" },
                       StatusCase { 1, { 2 }, true, "Gives way only to the tracks you chose", "0 above  /  0 level  /  1 below" },
                       StatusCase { 5, {}, true, "Gives way only to the tracks you chose", "0 above  /  0 level  /  0 below" }));

TEST_F (EditorFrame, StatusCountsUsePublishedRanksNotPendingRequests)
{
    auto& own = add ("Own", 3);
    auto& other = add ("Other", 5);
    auto& e = open (own);
    EXPECT_EQ (e.statusLine2, "0 above  /  0 level  /  1 below");

    // A request shows its rank at once in the published field too.
    own.requestRank (other.getSlotIndex(), 1);
    e.tick();
    EXPECT_EQ (e.statusLine2, "1 above  /  0 level  /  0 below");

    // The owner's audio thread may publish its old rank until its timer takes the request.
    slotOf (other).rank.store (5);
    e.tick();
    EXPECT_EQ (e.statusLine2, "0 above  /  0 level  /  1 below");
}

TEST_F (EditorFrame, MetersRiseAtOnceAndFallOnePointTwoDecibelsATick)
{
    auto& p = add();
    auto& e = open (p);

    p.meterInDb.store (-10.0f);
    e.tick();
    // A rise shows in full on the first tick.
    EXPECT_FLOAT_EQ (e.inMeter.levelDb, -10.0f);

    p.meterInDb.store (-100.0f);
    for (int tick = 1; tick <= 3; ++tick)
    {
        e.tick();
        // Each tick falls 1.2 dB, so three ticks from -10 read -13.6.
        EXPECT_NEAR (e.inMeter.levelDb, -10.0f - 1.2f * (float) tick, 1e-4f);
    }

    // About 40 falls of 1.2 dB reach the floor from -13.6, so 60 ticks are more than enough.
    for (int tick = 0; tick < 60; ++tick)
        e.tick();
    // At the floor a steady level alternates between -60 and -61.2.
    const auto a = e.inMeter.levelDb;
    e.tick();
    const auto b = e.inMeter.levelDb;
    EXPECT_NEAR (juce::jmin (a, b), -61.2f, 1e-4f);
    EXPECT_NEAR (juce::jmax (a, b), -60.0f, 1e-4f);

    p.meterOutDb.store (20.0f);
    e.tick();
    // A +20 dB input reads 6.0, so the shown level is capped at +6 dB, and the next tick falls
    // from that cap to 4.8.
    EXPECT_FLOAT_EQ (e.outMeter.levelDb, 6.0f);
    e.tick();
    EXPECT_NEAR (e.outMeter.levelDb, 4.8f, 1e-4f);
}

TEST_F (EditorFrame, CompareAllClickedInOneWindowShowsInEveryWindow)
{
    auto& a = open (add ("A"));
    auto& b = open (add ("B"));

    a.compareAllButton.triggerClick();
    // The click's work is posted; it must be delivered before the network flag is read.
    dispatchPending();
    // allDry is on the network all copies share, which is how window b can show it after its own
    // tick.
    EXPECT_EQ (a.proc.getNetwork().allDry.load(), 1);

    for (auto* e : { &a, &b })
    {
        // Each window reads the shared flag only when it ticks.
        e->tick();
        EXPECT_TRUE (e->compareAllButton.getToggleState());
        EXPECT_EQ (e->compareAllButton.getButtonText(), "ALL DRY");
        EXPECT_EQ (e->compareButton.getButtonText(), "HEARING DRY");
    }

    b.compareAllButton.triggerClick();
    dispatchPending();
    a.tick();
    EXPECT_FALSE (a.compareAllButton.getToggleState());
    EXPECT_EQ (a.compareAllButton.getButtonText(), "COMPARE ALL");
    EXPECT_EQ (a.compareButton.getButtonText(), "COMPARE");
}

struct DryCase
{
    const char* what;
    bool ownCompare, allDry, ownOff, soloOther, soloSelf;
    const char* caption;
};

class CompareCaption : public EditorFrame, public ::testing::WithParamInterface<DryCase>
{
};

TEST_P (CompareCaption, ReadsHearingDryWheneverTheEngineSoundsDry)
{
    const auto& c = GetParam();
    auto& own = add ("Own");
    auto& other = add ("Other");
    auto& e = open (own);
    auto& net = own.getNetwork();

    testing_support::setParameter (own, "compare", c.ownCompare ? 1.0f : 0.0f);
    net.allDry.store (c.allDry ? 1 : 0);
    slotOf (own).off.store (c.ownOff ? 1 : 0);
    // -1 means no copy is soloed; if a row set both solo flags, soloOther would win, though no row
    // here does.
    net.soloSlot.store (c.soloOther ? other.getSlotIndex() : c.soloSelf ? own.getSlotIndex() : -1);

    e.tick();
    // Every row that makes the engine sound dry reads HEARING DRY; only soloing this copy itself
    // keeps COMPARE.
    EXPECT_EQ (e.compareButton.getButtonText(), c.caption) << c.what;
    // allDry belongs to the network rather than to a copy, so it is cleared at the end of each
    // case.
    net.allDry.store (0);
}

INSTANTIATE_TEST_SUITE_P (Cases, CompareCaption,
                          ::testing::Values (DryCase { "nothing", false, false, false, false, false, "COMPARE" },
                                             DryCase { "own compare", true, false, false, false, false, "HEARING DRY" },
                                             DryCase { "all dry", false, true, false, false, false, "HEARING DRY" },
                                             DryCase { "switched off", false, false, true, false, false, "HEARING DRY" },
                                             DryCase { "another copy soloed", false, false, false, true, false, "HEARING DRY" },
                                             DryCase { "this copy soloed", false, false, false, false, true, "COMPARE" }));

TEST_F (EditorFrame, GainMatchCaptionShowsTheMakeUpWithItsSign)
{
    auto& p = add();
    auto& e = open (p);
    EXPECT_EQ (e.gainMatchButton.getButtonText(), "GAIN MATCH");

    testing_support::setParameter (p, "gain_match", 1.0f);
    // Shown with one decimal and an explicit sign: 1.54 reads +1.5 and zero reads +0.0.
    for (auto [db, text] : { std::pair { 0.0f, "MATCH +0.0 dB" }, std::pair { -0.8f, "MATCH -0.8 dB" },
                             std::pair { 1.54f, "MATCH +1.5 dB" } })
    {
        p.meterGainMatchDb.store (db);
        e.tick();
        EXPECT_EQ (e.gainMatchButton.getButtonText(), text);
    }
}

TEST_F (EditorFrame, ListenCaptionFollowsTheButton)
{
    auto& p = add();
    auto& e = open (p);
    EXPECT_EQ (e.listenButton.getButtonText(), "LISTEN TO CUT");
    testing_support::setParameter (p, "listen", 1.0f);
    e.tick();
    EXPECT_EQ (e.listenButton.getButtonText(), "HEARING THE CUT");
}

TEST_F (EditorFrame, ACopyWithoutASlotOpensItsWindowAndCountsEveryCopy)
{
    // Takes every slot, the first copy at rank 2 and the rest at 6, so the next copy is left with
    // a negative slot index.
    for (int i = 0; i < ql::kNumSlots; ++i)
        add ({}, i == 0 ? 2 : 6);

    auto& alone = add ("Alone", 4);
    ASSERT_LT (alone.getSlotIndex(), 0);

    ql::Network& net = alone.getNetwork();
    net.soloSlot.store (0);
    auto& e = open (alone);
    // Without a slot of its own the copy still counts everyone: the rank-2 copy is above rank 4,
    // and the other kNumSlots - 1 copies at rank 6 are below.
    EXPECT_EQ (e.statusLine2, "1 above  /  0 level  /  63 below");
    // Unlike a copy that has a slot, a copy without one keeps COMPARE while another copy is
    // soloed.
    EXPECT_EQ (e.compareButton.getButtonText(), "COMPARE");

    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    juce::Graphics g (image);
    // The whole window is painted before the list rows are read.
    e.paintEntireComponent (g, false);
    ASSERT_FALSE (e.network.list.rows.empty()) << "the list still shows the others";
    // The first row is the rank-2 copy, the highest priority present.
    EXPECT_EQ (e.network.list.rows.front().rank, 2);
    // Solo is stored on the shared network, so it is cleared before the test ends.
    net.soloSlot.store (-1);
}
// The tooltip window polls the pointer: it lives only while the pointer is
// over the window, over any of its controls, and goes when it leaves.
TEST_F (EditorFrame, TooltipsLiveWhileThePointerIsOverTheWindow)
{
    auto& e = open (add ("Lead Vox"));
    EXPECT_EQ (e.tooltips, nullptr) << "no pointer over a window just opened";

    // mouseAt builds an event at a point given in the coordinates of the named child.
    e.mouseEnter (uitest::mouseAt (e.depthKnob.slider, { 10.0f, 10.0f }));
    ASSERT_NE (e.tooltips, nullptr);
    EXPECT_EQ (e.tooltips->getParentComponent(), &e);

    e.mouseEnter (uitest::mouseAt (e.network, { 10.0f, 10.0f }));
    EXPECT_NE (e.tooltips, nullptr) << "moving within the window keeps it";

    // No component of the window is under the pointer now.
    e.mouseExit (uitest::mouseAt (e.network, { -10.0f, -10.0f }));
    EXPECT_EQ (e.tooltips, nullptr);
}
} // namespace
