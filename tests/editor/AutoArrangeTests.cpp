/*
 * Tests Auto Arrange through qlui's free functions. arrangeProposals lists a suggested rank for
 * every open PriorityProcessor copy, arrangeMenu and arrangeReportMenu turn proposals and report
 * lines into popup menus, and arrangeMenuResult acts on the chosen item id. Copies are created by
 * name, as a host would, and a rank asked of another copy takes effect only when that copy's
 * timerCallback runs, so the tests tick copies by hand. All copies and windows share one undo
 * record, so each test's fixture clears it first.
 */
#include "views/AutoArrange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
std::unique_ptr<PriorityProcessor> copyNamed (const juce::String& name)
{
    auto p = std::make_unique<PriorityProcessor>();
    juce::AudioProcessor::TrackProperties properties;
    properties.name = name;
    p->updateTrackProperties (properties);
    return p;
}

int rankParameter (PriorityProcessor& p)
{
    return p.currentParams().rank;
}

// As the host would set it; the copy's next tick publishes it to the others.
void setRankParameter (PriorityProcessor& p, int rank)
{
    auto* parameter = p.apvts.getParameter ("rank");
    // The parameter holds rank - 1, so rank 6 goes in as 5 before the 0..1 mapping.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) (rank - 1)));
    p.timerCallback();
}

struct MenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked, header, separator;
};

std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back ({ i.itemID, i.text, i.isEnabled, i.isTicked, i.isSectionHeader, i.isSeparator });
    }
    return items;
}

// Id 2 is the Undo entry, which the menu lists only while an undo record exists.
bool hasUndoItem (const std::vector<qlui::ArrangeProposal>& proposals)
{
    for (const auto& item : itemsOf (qlui::arrangeMenu (proposals)))
        if (item.id == 2)
            return true;
    return false;
}

// The undo list lives as long as the process; every test starts without one.
class AutoArrange : public ::testing::Test
{
protected:
    AutoArrange()
    {
        PriorityProcessor scratch;
        // Answering Undo (2) on a throwaway copy uses up any record an earlier test left behind;
        // the copy's own rank is discarded along with it.
        qlui::arrangeMenuResult (scratch, {}, &target, 2);
    }

    juce::Component target, otherTarget;
};

class AutoArrangeThreeCopies : public AutoArrange
{
protected:
    // A lead vocal at the default rank 4, a bass and a pad at the ranks given.
    void open (int bassRank, int padRank)
    {
        vocal = copyNamed ("Lead Vox");
        bass = copyNamed ("Bass");
        pad = copyNamed ("Pad");
        setRankParameter (*bass, bassRank);
        setRankParameter (*pad, padRank);
    }

    std::unique_ptr<PriorityProcessor> vocal, bass, pad;
};

TEST_F (AutoArrange, ProposesForEveryCopyByRankThenCaseSensitiveName)
{
    auto bassLower = copyNamed ("bass");
    auto kick = copyNamed ("Kick");
    auto bass = copyNamed ("Bass");
    auto vocal = copyNamed ("Lead Vox");
    PriorityProcessor unnamed;

    // Although asked of one copy, the list covers all five open copies.
    const auto proposals = qlui::arrangeProposals (*kick);
    ASSERT_EQ (proposals.size(), 5u);

    // A copy the host gave no name to is listed as every view shows it.
    const auto unnamedName = unnamed.nameOf (unnamed.getSlotIndex());
    // Proposed rank decides the order first, and equal ranks sort case-sensitively by name, so
    // "Bass" comes before "bass"; the unnamed copy comes last.
    const std::pair<PriorityProcessor*, juce::String> expected[] {
        { vocal.get(), "Lead Vox" }, { kick.get(), "Kick" }, { bass.get(), "Bass" }, { bassLower.get(), "bass" },
        { &unnamed, unnamedName }
    };

    for (size_t i = 0; i < proposals.size(); ++i)
    {
        EXPECT_EQ (proposals[i].slot, expected[i].first->getSlotIndex()) << i;
        EXPECT_EQ (proposals[i].name, expected[i].second) << i;
    }

    EXPECT_TRUE (proposals[4].name.startsWith ("Track "));
    EXPECT_EQ (proposals[4].reason, "unclear name, not played yet");
}

TEST_F (AutoArrange, CurrentIsTheRankEveryViewShows)
{
    auto a = copyNamed ("Kick");
    auto b = copyNamed ("Snare");
    setRankParameter (*a, 6);
    // Asked of b by another window, not yet taken by b's timer.
    a->requestRank (b->getSlotIndex(), 7);

    // current shows a's own rank 6 and, for b, the requested 7 rather than the value b has not yet
    // taken.
    for (const auto& p : qlui::arrangeProposals (*a))
        EXPECT_EQ (p.current, p.slot == a->getSlotIndex() ? 6 : 7) << p.name;
}

TEST_F (AutoArrange, SpectrumComesFromTheSlotsLongTermBands)
{
    auto a = copyNamed ("Track A");
    // -12 dB in long-term band 3 is enough to give a copy with an uninformative name rank 3 as a
    // low-end sound.
    a->getNetwork().slots[(size_t) a->getSlotIndex()].slowBandsDb[3].store (-12.0f);

    const auto proposals = qlui::arrangeProposals (*a);
    ASSERT_EQ (proposals.size(), 1u);
    EXPECT_EQ (proposals[0].rank, 3);
    EXPECT_EQ (proposals[0].reason, "low-end sound");
}

TEST_F (AutoArrange, MenuListsTheProposalsThenApplyUndoAndCancel)
{
    auto vocal = copyNamed ("Lead Vox");
    auto keys = copyNamed ("Keys");
    setRankParameter (*keys, 5);

    const auto proposals = qlui::arrangeProposals (*vocal);
    const auto items = itemsOf (qlui::arrangeMenu (proposals));
    ASSERT_EQ (items.size(), 6u);

    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "SUGGESTED PRIORITIES (from track names)");

    EXPECT_EQ (items[1].id, vocal->getSlotIndex() + 1000);
    // An entry shows rank, name and reason. "now 4" appears because the vocal's current rank
    // differs from its proposed 1, while the keys already sit at 5.
    EXPECT_EQ (items[1].text, "1    Lead Vox    (lead vocal, now 4)");
    EXPECT_EQ (items[2].id, keys->getSlotIndex() + 1000);
    EXPECT_EQ (items[2].text, "5    Keys    (guitar / keys)");
    for (int i : { 1, 2 })
    {
        EXPECT_FALSE (items[(size_t) i].enabled);
        EXPECT_FALSE (items[(size_t) i].ticked);
    }

    EXPECT_TRUE (items[3].separator);
    EXPECT_EQ (items[4].id, 1);
    EXPECT_EQ (items[4].text, "Apply these priorities");
    EXPECT_TRUE (items[4].enabled);
    EXPECT_EQ (items[5].id, 3);
    EXPECT_EQ (items[5].text, "Cancel");
    EXPECT_TRUE (items[5].enabled);

    // Apply leaves an undo record, so Undo (id 2) appears between Apply and Cancel.
    qlui::arrangeMenuResult (*vocal, proposals, &target, 1);
    const auto withUndo = itemsOf (qlui::arrangeMenu (proposals));
    ASSERT_EQ (withUndo.size(), 7u);
    EXPECT_EQ (withUndo[5].id, 2);
    EXPECT_EQ (withUndo[5].text, "Undo the last Auto Arrange");
    EXPECT_TRUE (withUndo[5].enabled);
    EXPECT_EQ (withUndo[6].id, 3);
}

TEST_F (AutoArrange, NoProposalsLeaveApplyDisabled)
{
    // Apply is still listed when there are no proposals, but disabled.
    const auto items = itemsOf (qlui::arrangeMenu ({}));
    const auto apply = std::find_if (items.begin(), items.end(), [] (const MenuItem& i) { return i.id == 1; });
    ASSERT_NE (apply, items.end());
    EXPECT_FALSE (apply->enabled);
}

TEST_F (AutoArrangeThreeCopies, ApplyInOneWindowUndoInAnother)
{
    // Bass is set to 2 and pad to 6, while the vocal stays at 4.
    open (2, 6);

    qlui::arrangeMenuResult (*vocal, qlui::arrangeProposals (*vocal), &target, 1);

    // The clicked copy's own rank changes at once, the others at their next tick.
    EXPECT_EQ (rankParameter (*vocal), 1);
    // A copy takes a rank asked of it by another window only on its own tick.
    bass->timerCallback();
    pad->timerCallback();
    EXPECT_EQ (rankParameter (*bass), 3);
    EXPECT_EQ (rankParameter (*pad), 6);

    const auto fromBass = qlui::arrangeProposals (*bass);
    ASSERT_TRUE (hasUndoItem (fromBass));
    // Undo answered from a different copy and target still finds the shared record and uses it up.
    qlui::arrangeMenuResult (*bass, fromBass, &otherTarget, 2);
    vocal->timerCallback();

    // Every copy returns to its rank from before Apply: vocal 4 from 1 and bass 2 from 3, while
    // pad was never changed.
    EXPECT_EQ (rankParameter (*vocal), 4);
    EXPECT_EQ (rankParameter (*bass), 2);
    EXPECT_EQ (rankParameter (*pad), 6);
    EXPECT_FALSE (hasUndoItem (fromBass));
}

TEST_F (AutoArrange, ApplySendsTheCapturedProposalsOnly)
{
    auto vocal = copyNamed ("Lead Vox");
    const auto proposals = qlui::arrangeProposals (*vocal);
    // This copy opens after the proposals were captured, so Apply has no entry for it.
    auto late = copyNamed ("Kick");

    qlui::arrangeMenuResult (*vocal, proposals, &target, 1);
    late->timerCallback();

    EXPECT_EQ (rankParameter (*vocal), 1);
    EXPECT_EQ (rankParameter (*late), 4);
}

TEST_F (AutoArrangeThreeCopies, UndoPutsBackOnlyCopiesStillOpen)
{
    open (7, 8);
    const auto bassSlot = bass->getSlotIndex();

    qlui::arrangeMenuResult (*vocal, qlui::arrangeProposals (*vocal), &target, 1);

    bass.reset();
    pad.reset();
    auto newcomer = copyNamed ("Newcomer");
    // The newcomer reuses the closed bass's slot, so undo has to match copies, not just slots.
    ASSERT_EQ (newcomer->getSlotIndex(), bassSlot);

    const auto undone = qlui::arrangeMenuResult (*vocal, {}, &target, 2);
    newcomer->timerCallback();

    EXPECT_EQ (rankParameter (*vocal), 4);
    EXPECT_EQ (rankParameter (*newcomer), 4) << "the bass's old rank is not the newcomer's";
    // Only the vocal was put back, and the closed copies are reported by the names captured at
    // Apply.
    EXPECT_EQ (undone.changed, 1);
    EXPECT_EQ (undone.closed, juce::StringArray ({ "Bass", "Pad" }));
    EXPECT_FALSE (hasUndoItem ({}));
}

TEST_F (AutoArrange, ApplyChangesOnlyCopiesStillOpenAndCountsRealChanges)
{
    auto vocal = copyNamed ("Lead Vox");
    auto keys = copyNamed ("Keys");
    auto verb = copyNamed ("Vox Verb");
    setRankParameter (*keys, 5);
    setRankParameter (*verb, 2);
    const auto proposals = qlui::arrangeProposals (*vocal);

    // The reverb closes while the popup is open; a kick takes its slot.
    const auto verbSlot = verb->getSlotIndex();
    verb.reset();
    auto kick = copyNamed ("Kick");
    ASSERT_EQ (kick->getSlotIndex(), verbSlot);

    const auto applied = qlui::arrangeMenuResult (*vocal, proposals, &target, 1);
    kick->timerCallback();
    keys->timerCallback();

    EXPECT_EQ (rankParameter (*vocal), 1);
    EXPECT_EQ (rankParameter (*keys), 5);
    EXPECT_EQ (rankParameter (*kick), 4) << "the reverb's rank 8 is not the kick's";
    // The request for the reverb's old slot stays 0, so the kick is never asked to move.
    EXPECT_EQ (vocal->getNetwork().slots[(size_t) verbSlot].requestedRank.load(), 0);
    EXPECT_EQ (applied.changed, 1) << "the keys already had their rank";
    EXPECT_EQ (applied.closed, juce::StringArray ({ "Vox Verb" }));

    // Undo knows only what Apply changed.
    setRankParameter (*kick, 1);
    // The undo record holds only the vocal, so the rank 1 the kick got after Apply survives.
    const auto undone = qlui::arrangeMenuResult (*vocal, {}, &target, 2);
    kick->timerCallback();
    EXPECT_EQ (rankParameter (*vocal), 4);
    EXPECT_EQ (rankParameter (*kick), 1);
    EXPECT_EQ (undone.changed, 1);
    EXPECT_TRUE (undone.closed.isEmpty());
}

TEST_F (AutoArrange, ReportSaysWhatChangedAndWhatClosed)
{
    struct Case
    {
        int result, changed;
        juce::StringArray closed, lines;
    };

    for (const auto& c : { Case { 1, 3, {}, { "Changed 3 tracks." } },
                           Case { 1, 1, { "Vox Verb" }, { "Changed 1 track.", "Closed, not changed: Vox Verb." } },
                           Case { 1, 0, { "A", "B" }, { "No track changed.", "Closed, not changed: A, B." } },
                           Case { 2, 2, { "Bass" }, { "Put back 2 tracks.", "Closed, not put back: Bass." } },
                           Case { 2, 0, { "Bass" }, { "No track put back.", "Closed, not put back: Bass." } } })
    {
        // Result 1 uses Apply wording and 2 uses Undo wording. A count of 1 takes the singular, 0
        // gives a "No track" sentence, and closed names are joined with commas.
        EXPECT_EQ (qlui::arrangeReport (c.result, { c.changed, c.closed }), c.lines) << c.lines.joinIntoString (" ");

        const auto items = itemsOf (qlui::arrangeReportMenu (c.lines));
        // The report menu is a header followed by one disabled item per line.
        ASSERT_EQ (items.size(), (size_t) c.lines.size() + 1);
        EXPECT_TRUE (items[0].header);
        for (int i = 0; i < c.lines.size(); ++i)
        {
            EXPECT_EQ (items[(size_t) i + 1].text, c.lines[i]);
            EXPECT_FALSE (items[(size_t) i + 1].enabled);
        }
    }
}

TEST_F (AutoArrange, CancelAndDismissChangeNothing)
{
    auto vocal = copyNamed ("Lead Vox");
    const auto proposals = qlui::arrangeProposals (*vocal);

    // 0 is a dismissed menu and 3 is Cancel; neither changes the rank or leaves an undo record.
    for (int result : { 0, 3 })
    {
        qlui::arrangeMenuResult (*vocal, proposals, &target, result);
        EXPECT_EQ (rankParameter (*vocal), 4);
        EXPECT_FALSE (hasUndoItem (proposals));
    }
}

TEST_F (AutoArrange, ResultAfterTheTargetIsGoneDoesNothing)
{
    auto vocal = copyNamed ("Lead Vox");
    const auto proposals = qlui::arrangeProposals (*vocal);

    auto button = std::make_unique<juce::Component>();
    const juce::WeakReference<juce::Component> weak (button.get());
    button.reset();

    // The target is held weakly, so a result that arrives after it is deleted is ignored.
    qlui::arrangeMenuResult (*vocal, proposals, weak, 1);
    EXPECT_EQ (rankParameter (*vocal), 4);
    EXPECT_FALSE (hasUndoItem (proposals));
}
} // namespace
