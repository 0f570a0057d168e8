/*
 * Drives the mix view's SUGGEST, APPLY and UNDO handlers against copies that share one slot
 * network. Each test adds copies with a rank and stored slow band levels, opens the view in one
 * copy and ticks tracks. suggestClicked fills moves and status; applyClicked sends every move's
 * changes to the slots and keeps the prior values in undo; undoClicked sends those back. Tests
 * call syncAll before reading parameters back. The last fixture closes a copy between these steps,
 * sometimes opening another in its slot.
 */
#include "MixViewFixture.h"

#include "tests/engine/EngineHarness.h"

using mixtest::MixViewTest;

namespace
{
// Status texts the handlers are expected to show, compared exactly.
constexpr auto kTickTwo = "Tick at least two tracks on the left first.";
constexpr auto kNoClashes = "No clear clashes found yet. Play the song for a few seconds with these tracks playing, then press Suggest again.";

// Copies whose 4 s spectra peak at band 14 (1.53 kHz), with a mix view in the
// first copy's window that ticks them all.
class SuggestActionsTest : public MixViewTest
{
protected:
    // Band levels fall 3 dB per band from -20 dB at band 14, e.g. -26 dB at band 12, so two such
    // copies clash there in the tests below.
    PriorityProcessor& addPeakedCopy (const juce::String& name, int rank)
    {
        auto& p = addCopy (name, rank);
        for (int k = 0; k < ql::kNumBands; ++k)
            slotOf (p).slowBandsDb[(size_t) k].store (-20.0f - 3.0f * (float) std::abs (k - 14));
        return p;
    }

    void tickAll()
    {
        for (auto& c : copies)
            view->ticked.set (c->getSlotIndex(), true);
    }

    // Reads one EQ parameter by its place in ql::kEqIds, in real units rather than the 0..1 value;
    // the tests use place 0 (eq_on) and places 9 to 11 (bell 2's frequency, gain and Q).
    static float paramOf (PriorityProcessor& p, int index)
    {
        auto* parameter = p.apvts.getParameter (ql::kEqIds[(size_t) index]);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    // Runs each copy's timer so that values sent by APPLY or UNDO reach its parameters before they
    // are read.
    void syncAll()
    {
        for (auto& c : copies)
            c->timerCallback();
    }
};
} // namespace

TEST_F (SuggestActionsTest, OneTickedTrackAsksForTwo)
{
    auto& lead = addPeakedCopy ("Lead", 1);
    addPeakedCopy ("Pad", 3);
    openView (lead);
    // A stale move, so the test shows that SUGGEST clears moves even when it proposes nothing.
    view->moves = { ql::Move { lead.getSlotIndex(), "old", {} } };

    view->suggestClicked();
    EXPECT_TRUE (view->moves.empty());
    EXPECT_EQ (view->status, kTickTwo);
}

TEST_F (SuggestActionsTest, ASilentTrackCountsAsTickedButGivesNoMoves)
{
    auto& lead = addPeakedCopy ("Lead", 1);
    // Added without band levels, so it never played; it still counts toward the two ticks, which
    // gives the no-clash message instead of kTickTwo.
    addCopy ("Never played", 3);
    openView (lead);
    tickAll();

    view->suggestClicked();
    EXPECT_TRUE (view->moves.empty());
    EXPECT_EQ (view->status, kNoClashes);
}

TEST_F (SuggestActionsTest, TheLowerRankGetsABellWhereBothAreLoud)
{
    auto& lead = addPeakedCopy ("Lead", 1);
    auto& pad = addPeakedCopy ("Pad", 3);
    openView (lead);
    tickAll();

    view->suggestClicked();
    ASSERT_EQ (view->moves.size(), 1u);
    EXPECT_TRUE (view->status.isEmpty());
    const auto& move = view->moves[0];
    // Pad, at rank 3, gives way to Lead, at rank 1, and no status is shown while moves are listed.
    EXPECT_EQ (move.slot, pad.getSlotIndex());
    EXPECT_EQ (move.text, "Pad: -4.5 dB at 1.5 kHz so the Lead has room");

    // The panel lists it behind a dot in the track's colour.
    const auto image = paint();
    // The pixel 14 px right and 16 px down inside the moves list, where the first move's dot is
    // drawn.
    const auto dot = image.getPixelAt (view->movesList.getX() + 14, view->movesList.getY() + 16);
    EXPECT_TRUE (uitest::colourNear (dot, qlui::trackColour (slotOf (pad).joinNumber.load()), 2));
}

TEST_F (SuggestActionsTest, ApplyReachesTheCopyAndChangesItsSoundUndoPutsEveryValueBack)
{
    auto& lead = addPeakedCopy ("Lead", 1);
    auto& pad = addPeakedCopy ("Pad", 3);
    // The EQ is switched out first, so the move must switch it back on and undo must record eq_on
    // as a fourth value.
    testing_support::setParameter (pad, "eq_on", 0.0f);
    syncAll();
    openView (lead);
    tickAll();
    const auto before = pad.currentParams().eq;
    view->suggestClicked();

    // The pad plays a tone near its peak; its rank-1 neighbour stays silent, so only the EQ acts.
    testing_support::Player player (pad, testing_support::tone (1500.0, 0.1f, 48000.0), 48000.0, 480);
    // Plays 0.3 s more of the 1.5 kHz tone and returns its level in dB, measured over 480 samples
    // of the first output channel.
    const auto level = [&]
    {
        player.playSeconds (0.3);
        return juce::Decibels::gainToDecibels (testing_support::amplitudeAt (player.output.getReadPointer (0), 480, 1500.0, 48000.0));
    };
    // The level with Pad's EQ still out, the reference for both comparisons below.
    const auto dry = level();

    view->applyClicked();
    EXPECT_EQ (view->status, "Applied to 1 track. Undo puts them back.");
    EXPECT_TRUE (view->moves.empty());
    ASSERT_EQ (view->undo.size(), 1u);
    EXPECT_EQ (view->undo[0].before.size(), 4u) << "eq_on and bell 2's frequency, gain and Q";

    syncAll();
    EXPECT_EQ (paramOf (pad, 0), 1.0f);
    // 1530 Hz is the bell frequency SUGGEST gave for band 14; the 1.5 kHz tone sits close enough
    // that the cut reads about -4.5 dB.
    EXPECT_NEAR (paramOf (pad, 9), 1530.0f, 0.05f);
    EXPECT_NEAR (paramOf (pad, 10), -4.5f, 1.0e-4f);
    EXPECT_NEAR (paramOf (pad, 11), 1.4f, 1.0e-4f);
    EXPECT_NEAR (level() - dry, -4.5, 0.1);

    // APPLY emptied the moves, so this second one has nothing to send; the undo entry and the
    // status stay as they were.
    view->applyClicked();
    EXPECT_EQ (view->undo[0].before.size(), 4u) << "a second APPLY does nothing";
    EXPECT_EQ (view->status, "Applied to 1 track. Undo puts them back.");

    view->undoClicked();
    EXPECT_EQ (view->status, "EQs put back the way they were.");
    EXPECT_TRUE (view->undo.empty());
    syncAll();
    EXPECT_EQ (pad.currentParams().eq, before);
    EXPECT_NEAR (level() - dry, 0.0, 0.05);

    // With the undo list emptied, a second UNDO only reports that nothing is left.
    view->undoClicked();
    EXPECT_EQ (view->status, "Nothing to undo.");
}

TEST_F (SuggestActionsTest, ApplyCountsTracksInThePlural)
{
    auto& lead = addPeakedCopy ("Lead", 1);
    addPeakedCopy ("Pad", 3);
    addPeakedCopy ("Strings", 3);
    openView (lead);
    tickAll();

    view->suggestClicked();
    ASSERT_EQ (view->moves.size(), 2u);
    view->applyClicked();
    EXPECT_EQ (view->status, "Applied to 2 tracks. Undo puts them back.");
}

TEST_F (SuggestActionsTest, ApplyClampsUndoSendsBackAsReadInReverse)
{
    auto& lead = addCopy ("Lead", 1);
    auto& pad = addCopy ("Pad", 3);
    openView (lead);
    const auto s = pad.getSlotIndex();

    // The copy's uid goes into each move and undo entry, next to its slot.
    const auto uid = slotOf (pad).uid.load();

    // Two changes of one parameter: undo must end at the first value.
    view->moves = { ql::Move { s, "by hand", { { s, 0, 1.0f }, { s, 10, -30.0f }, { s, 10, 4.04f } }, uid } };
    view->applyClicked();
    ASSERT_EQ (view->undo.size(), 1u);
    const auto& before = view->undo[0].before;
    ASSERT_EQ (before.size(), 3u);
    EXPECT_EQ (before[1].value, 0.0f);
    EXPECT_EQ (before[2].value, 0.0f) << "values read once, before the move";
    EXPECT_NEAR (slotOf (pad).requestedEq[10].load(), 4.0f, 1.0e-4f) << "snapped to the 0.1 dB step";

    // A new APPLY replaces the undo list with one entry for this move, holding the 4.0 left by the
    // previous apply.
    view->moves = { ql::Move { s, "by hand", { { s, 10, -30.0f } }, uid } };
    view->applyClicked();
    EXPECT_EQ (slotOf (pad).requestedEq[10].load(), -18.0f) << "clamped to the range";
    ASSERT_EQ (view->undo.size(), 1u);
    EXPECT_EQ (view->undo[0].before.size(), 1u);
    EXPECT_NEAR (view->undo[0].before[0].value, 4.0f, 1.0e-4f);

    // An undo record set by hand, with two entries for param 9, rather than one made by APPLY.
    view->undo = { { { s, uid }, { { s, 9, 1234.56f }, { s, 9, 987.0f } } } };
    view->undoClicked();
    EXPECT_EQ (slotOf (pad).requestedEq[9].load(), 1234.56f) << "the first entry is sent last, unclamped";
}

TEST_F (SuggestActionsTest, UndoAfterANewerSuggestRestoresTheLastApplyAndDropsTheSuggestions)
{
    auto& lead = addPeakedCopy ("Lead", 1);
    auto& pad = addPeakedCopy ("Pad", 3);
    openView (lead);
    tickAll();
    const auto before = pad.currentParams().eq;

    view->suggestClicked();
    view->applyClicked();
    syncAll();
    view->suggestClicked();
    EXPECT_FALSE (view->undo.empty()) << "SUGGEST leaves the undo list alone";

    // UNDO clears the newer moves too, and Pad's EQ returns to what it was before the first APPLY.
    view->undoClicked();
    EXPECT_TRUE (view->moves.empty());
    syncAll();
    EXPECT_EQ (pad.currentParams().eq, before);
}

TEST_F (SuggestActionsTest, StatusShowsUnderTheMovesOrInsteadOfTheHelp)
{
    auto& lead = addPeakedCopy ("Lead", 1);
    addPeakedCopy ("Pad", 3);
    openView (lead);
    tickAll();
    // The moves list inset by 10 and 8 px; the status strip is its bottom 30 px.
    const auto text = view->movesList.reduced (10, 8);
    const auto statusStrip = text.withTop (text.getBottom() - 30);

    // No moves, no status: the help text at the top, nothing at the bottom.
    auto image = paint();
    // More than 20 pixels that differ from the background in the top 30 px show that the help text
    // is drawn.
    EXPECT_GT (mixtest::pixelsOtherThan (image, text.withHeight (30), ui::colours::well), 20);
    EXPECT_EQ (mixtest::pixelsOtherThan (image, statusStrip, ui::colours::well), 0);

    // Moves and a status: the status sits at the bottom, in gold.
    view->suggestClicked();
    // The status is set by hand so that it shows together with the suggested moves.
    view->status = "Applied earlier.";
    image = paint();
    int gold = 0;
    for (int y = statusStrip.getY(); y < statusStrip.getBottom(); ++y)
        for (int x = statusStrip.getX(); x < statusStrip.getRight(); ++x)
            gold += image.getPixelAt (x, y) == MixView::kGold ? 1 : 0;
    EXPECT_GT (gold, 0);
}

namespace
{
// Lead (rank 1) with Pad and Strings giving way to it: SUGGEST proposes a
// move for each of the two; Pad may close (and a newcomer take its slot)
// before APPLY or before UNDO.
class ClosingBetweenSuggestAndUndo : public SuggestActionsTest
{
protected:
    // Three copies, Lead at rank 1 and two at rank 3, all ticked. SUGGEST must give two moves, and
    // Pad's slot and Strings' EQ are kept for later checks.
    void suggest()
    {
        lead = &addPeakedCopy ("Lead", 1);
        pad = &addPeakedCopy ("Pad", 3);
        strings = &addPeakedCopy ("Strings", 3);
        openView (*lead);
        tickAll();
        view->suggestClicked();
        ASSERT_EQ (view->moves.size(), 2u);
        padSlot = pad->getSlotIndex();
        stringsBefore = strings->currentParams().eq;
    }

    // Closes Pad; with a newcomer, another copy opens in its slot.
    void closePad (bool newcomer)
    {
        // The pointer is cleared so that no later step touches the closed copy.
        closeCopy (pad);
        pad = nullptr;

        if (newcomer)
        {
            auto& n = addCopy ("Newcomer", 3);
            // The newcomer must reuse the freed slot, so the slot number alone cannot tell it from
            // Pad.
            ASSERT_EQ (n.getSlotIndex(), padSlot);
        }
    }

    // Nothing was sent to whatever holds Pad's slot now.
    bool padSlotUntouched() const
    {
        // Read through the first copy, Lead, whose network holds every slot; a nonzero request
        // flag means a value was sent to that place.
        const auto& slot = copies[0]->getNetwork().slots[(size_t) padSlot];
        for (const auto& flag : slot.eqRequestFlags)
            if (flag.load() != 0)
                return false;
        return true;
    }

    // What has been asked of Pad's slot so far.
    std::vector<float> padSlotRequests() const
    {
        const auto& slot = copies[0]->getNetwork().slots[(size_t) padSlot];
        std::vector<float> r;
        for (int k = 0; k < ql::kEqSize; ++k)
            r.push_back (slot.eqRequestFlags[(size_t) k].load() != 0 ? slot.requestedEq[(size_t) k].load() : -999.0f);
        return r;
    }

    // Strings' EQ as seen from Lead through the shared network, compared with its values before
    // SUGGEST.
    bool stringsChanged() { return lead->eqOf (strings->getSlotIndex()) != stringsBefore; }

    PriorityProcessor* lead = nullptr;
    PriorityProcessor* pad = nullptr;
    PriorityProcessor* strings = nullptr;
    int padSlot = -1;
    std::array<float, ql::kEqSize> stringsBefore {};
};
} // namespace

TEST_F (ClosingBetweenSuggestAndUndo, ApplyAndUndoCountOnlyTheCopiesStillOpen)
{
    struct Case
    {
        bool closeBeforeApply;
        bool newcomer;
        const char* applied;
        const char* undone;
    };

    // Every mix of closing before APPLY or before UNDO, with or without a newcomer; closed copies
    // are left out of the counts and reported in the status.
    for (auto c : { Case { true, true, "Applied to 1 track. Undo puts them back. 1 track was closed and left out.",
                           "EQs put back the way they were." },
                    Case { true, false, "Applied to 1 track. Undo puts them back. 1 track was closed and left out.",
                           "EQs put back the way they were." },
                    Case { false, true, "Applied to 2 tracks. Undo puts them back.",
                           "EQs put back the way they were on 1 track. 1 track was closed and could not be put back." },
                    Case { false, false, "Applied to 2 tracks. Undo puts them back.",
                           "EQs put back the way they were on 1 track. 1 track was closed and could not be put back." } })
    {
        // A fresh view and fresh copies for each case, so that each case starts from its own
        // SUGGEST.
        view.reset();
        copies.clear();
        suggest();
        const auto where = juce::String (c.closeBeforeApply ? "closed before APPLY" : "closed before UNDO")
                           + (c.newcomer ? ", newcomer in its slot" : "");

        if (c.closeBeforeApply)
            closePad (c.newcomer);
        view->applyClicked();
        EXPECT_EQ (view->status, c.applied) << where;
        EXPECT_TRUE (stringsChanged()) << where;

        if (! c.closeBeforeApply)
            closePad (c.newcomer);
        syncAll();
        if (c.newcomer)
        {
            ASSERT_TRUE (padSlotUntouched()) << where;
        }

        // A snapshot of what Pad's slot holds now; UNDO must not add or change any request there.
        const auto asked = padSlotRequests();
        view->undoClicked();
        EXPECT_EQ (view->status, c.undone) << where;
        EXPECT_EQ (padSlotRequests(), asked) << where << ": UNDO wrote into Pad's old slot";
        EXPECT_FALSE (stringsChanged()) << where;
        if (c.newcomer)
        {
            syncAll();
            // The newcomer, the last copy added, keeps the default EQ.
            EXPECT_EQ (copies.back()->currentParams().eq, ql::kEqDefaults) << where;
        }
    }
}

TEST_F (ClosingBetweenSuggestAndUndo, NothingLeftToChangeSaysSoAndKeepsTheLastUndo)
{
    suggest();
    const auto padUid = slotOf (*pad).uid.load();
    // Strings' move is applied alone, leaving one undo entry that the failed APPLY below must
    // keep.
    view->moves = { view->moves[1] };    // Strings only
    view->applyClicked();
    ASSERT_EQ (view->undo.size(), 1u);

    // A suggestion for Pad alone, and Pad closes before APPLY.
    view->moves = { ql::Move { padSlot, "Pad: by hand", { { padSlot, 0, 1.0f }, { padSlot, 10, -3.0f } }, padUid } };
    closePad (true);
    view->applyClicked();
    EXPECT_EQ (view->status, "Nothing applied: the track was closed.");
    EXPECT_TRUE (view->moves.empty());
    EXPECT_TRUE (padSlotUntouched());
    ASSERT_EQ (view->undo.size(), 1u) << "the last APPLY can still be undone";

    view->undoClicked();
    EXPECT_EQ (view->status, "EQs put back the way they were.");
    EXPECT_FALSE (stringsChanged());

    // Everything UNDO would put back closed.
    view->moves = { ql::Move { strings->getSlotIndex(), "Strings: by hand", { { strings->getSlotIndex(), 10, -3.0f } },
                               slotOf (*strings).uid.load() } };
    // Strings is applied to and then closed, so the only undo entry points at a closed copy.
    view->applyClicked();
    closeCopy (strings);
    view->undoClicked();
    EXPECT_EQ (view->status, "Nothing put back: the track was closed.");
}
