/*
 * Checks the editor's room menu, through which one copy picks other open copies to make room for.
 * Each fixture registers copies through edtest::Copies and builds a PriorityEditor on one of them.
 * It then drives the menu as a popup callback would: roomMenuItems builds the menu and fills a
 * vector of uids in item order, and roomMenuResult maps the chosen item id back through that
 * vector into the "targets" state property. itemsOf flattens the built menu so each test can check
 * ids, texts and the enabled and ticked flags. The cases cover ticking, unticking, clearing,
 * dismissed menus, closed copies, an editor deleted before its result arrives, and the limit of 16
 * targets.
 */
#include "editor/PluginEditor.h"
#include "tests/editor/CopiesFixture.h"

#include <algorithm>

namespace
{
// A plain copy of the popup item fields that the tests compare.
struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

// Walks the whole menu with MenuItemIterator and keeps only entries with a nonzero id. Separators,
// which carry id 0, are dropped, so indices in the tests count only real items.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID != 0)
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return items;
}

class RoomMenu : public edtest::Copies
{
protected:
    // The copies are added in this order: Pad (priority 6, the edited copy), then Lead Vox (1),
    // then Bass (3). The tests depend on that order, with Lead Vox as item 100 and Bass as item
    // 101.
    void SetUp() override
    {
        own = &add ("Pad", 6);
        vox = &add ("Lead Vox", 1);
        bass = &add ("Bass", 3);
        editor = std::make_unique<PriorityEditor> (*own);
    }

    // The editor was built on *own, so it is dropped here, before the base fixture tears down its
    // copies.
    void TearDown() override { editor.reset(); }

    // Picks an item as the menu's result would.
    void choose (int result)
    {
        std::vector<int64_t> ids;
        // The menu is built again only to fill ids. A result of 100 + i picks ids[i], 1 picks the
        // normal choice and 0 stands for a dismissed menu.
        editor->roomMenuItems (ids);
        PriorityEditor::roomMenuResult (editor.get(), ids, result);
    }

    // The targets are stored as comma-separated uids in the order they were chosen. The text is
    // empty when none are chosen.
    juce::String targetsText() const { return own->apvts.state.getProperty ("targets").toString(); }

    PriorityProcessor* own = nullptr;
    PriorityProcessor* vox = nullptr;
    PriorityProcessor* bass = nullptr;
    std::unique_ptr<PriorityEditor> editor;
};

// Item 1 is the normal choice and is ticked while no targets are set. The other copies follow from
// id 100 in the order they were added, and the edited copy itself is never offered.
TEST_F (RoomMenu, ListsEveryOtherCopyWithItsPublishedPriority)
{
    std::vector<int64_t> ids;
    const auto items = itemsOf (editor->roomMenuItems (ids));

    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[0].text, "Every track with a higher priority (normal)");
    EXPECT_TRUE (items[0].ticked);
    EXPECT_EQ (items[1].id, 100);
    EXPECT_EQ (items[1].text, "Lead Vox   (priority 1)");
    EXPECT_EQ (items[2].text, "Bass   (priority 3)");
    EXPECT_EQ (ids, (std::vector<int64_t> { vox->getUid(), bass->getUid() }));
}

// Picking an unticked track appends it to the list and picking a ticked one removes it. The
// caption shows the names upper-cased, in list order.
TEST_F (RoomMenu, TickUntickAndClear)
{
    choose (101);
    EXPECT_EQ (targetsText(), juce::String (bass->getUid()));
    EXPECT_EQ (editor->roomButton.getButtonText(), "MAKE ROOM FOR: BASS");
    EXPECT_EQ (own->currentParams().targetCount, 1) << "the processor takes the list at once";

    choose (100);
    // Bass was chosen first, so it stays first even though Lead Vox comes earlier in the menu.
    EXPECT_EQ (targetsText(), juce::String (bass->getUid()) + "," + juce::String (vox->getUid()));
    EXPECT_EQ (editor->roomButton.getButtonText(), "MAKE ROOM FOR: BASS, LEAD VOX");

    std::vector<int64_t> ids;
    const auto items = itemsOf (editor->roomMenuItems (ids));
    // The normal item loses its tick as soon as any target is set.
    EXPECT_FALSE (items[0].ticked);
    EXPECT_TRUE (items[1].ticked);
    EXPECT_TRUE (items[2].ticked);

    choose (101);
    EXPECT_EQ (targetsText(), juce::String (vox->getUid()));

    // Choice 1 empties the whole list, whatever it held.
    choose (1);
    EXPECT_EQ (targetsText(), "");
    EXPECT_EQ (own->currentParams().targetCount, 0);
    EXPECT_EQ (editor->roomButton.getButtonText(), "MAKE ROOM FOR: EVERY HIGHER PRIORITY");
}

TEST_F (RoomMenu, TheSpectrumPanelNamesWhomTheTrackIsSetAgainst)
{
    EXPECT_EQ (editor->spectrumSubtitle(), "this track vs. the ones above it");

    // The subtitle and status line are read only after tick, which lets the editor catch up with
    // the new list.
    choose (101);
    editor->tick();
    EXPECT_EQ (editor->spectrumSubtitle(), "this track vs. the tracks it makes room for");
    EXPECT_EQ (editor->statusLine1, "Gives way only to the tracks you chose");

    choose (1);
    editor->tick();
    EXPECT_EQ (editor->spectrumSubtitle(), "this track vs. the ones above it");
}

TEST_F (RoomMenu, ADismissedMenuChangesNothing)
{
    choose (100);
    const auto before = targetsText();
    // A dismissed popup reports 0, which must leave the stored list unchanged.
    choose (0);
    EXPECT_EQ (targetsText(), before);
}

TEST_F (RoomMenu, AChosenTrackWhoseCopyClosedStaysAsNotOpen)
{
    choose (100);
    choose (101);
    // Index 1 is Lead Vox, given the order in which SetUp added the copies.
    copies.erase (copies.begin() + 1);    // Lead Vox closes

    editor->tick();
    // The uid of the closed copy stays in the list and keeps its place in the caption, shown as a
    // placeholder.
    EXPECT_EQ (editor->roomButton.getButtonText(), "MAKE ROOM FOR: (TRACK NOT OPEN), BASS");

    std::vector<int64_t> ids;
    const auto items = itemsOf (editor->roomMenuItems (ids));
    ASSERT_EQ (items.size(), 2u) << "a closed copy is not offered";
    EXPECT_EQ (items[1].text, "Bass   (priority 3)");
}

TEST_F (RoomMenu, AResultAfterTheWindowClosedIsIgnored)
{
    std::vector<int64_t> ids;
    editor->roomMenuItems (ids);
    // The SafePointer becomes null when the editor is deleted, and the late result must then write
    // nothing.
    juce::Component::SafePointer<PriorityEditor> gone (editor.get());
    editor.reset();

    PriorityEditor::roomMenuResult (gone, ids, 100);
    EXPECT_EQ (targetsText(), "");
}

TEST_F (RoomMenu, WithNoOtherCopyOffersOnlyTheNormalChoice)
{
    // The editor is rebuilt after the erase so that it starts with only Pad open.
    editor.reset();
    copies.erase (copies.begin() + 1, copies.end());
    editor = std::make_unique<PriorityEditor> (*own);

    std::vector<int64_t> ids;
    const auto items = itemsOf (editor->roomMenuItems (ids));
    ASSERT_EQ (items.size(), 2u);
    // Id 2 is a disabled placeholder. Since ids stays empty, no result can name a copy.
    EXPECT_EQ (items[1].id, 2);
    EXPECT_EQ (items[1].text, "(no other copies of Quillet open yet)");
    EXPECT_FALSE (items[1].enabled);
    EXPECT_TRUE (ids.empty());
}
} // namespace

namespace
{
// A pad in a session of twenty other tracks: more than one copy can make room for.
class RoomMenuOfManyTracks : public edtest::Copies
{
protected:
    // Twenty other tracks, Track 01 to Track 20, get priorities 1 + i % 8, which cycles from 1 to
    // 8. The zero padding keeps every number two digits wide, which the substring(6, 8) parse
    // below relies on.
    void SetUp() override
    {
        own = &add ("Pad", 6);
        for (int i = 0; i < 20; ++i)
            others.push_back (&add ("Track " + juce::String (i + 1).paddedLeft ('0', 2), 1 + i % 8));
        editor = std::make_unique<PriorityEditor> (*own);
    }

    void TearDown() override { editor.reset(); }

    std::vector<Item> items (std::vector<int64_t>& ids) const { return itemsOf (editor->roomMenuItems (ids)); }

    // Picks the item of other copy k, as a result that arrives now would.
    void chooseTrack (int k)
    {
        std::vector<int64_t> ids;
        editor->roomMenuItems (ids);
        // The item is looked up by uid in the freshly built list rather than assumed from k.
        const auto at = std::find (ids.begin(), ids.end(), others[(size_t) k]->getUid()) - ids.begin();
        PriorityEditor::roomMenuResult (editor.get(), ids, 100 + (int) at);
    }

    // Writes the first count uids directly into the state, as a saved session would, so the menu's
    // limit is skipped. timerCallback then makes the processor read the property.
    void setTargets (int count)
    {
        juce::StringArray texts;
        for (int k = 0; k < count; ++k)
            texts.add (juce::String (others[(size_t) k]->getUid()));
        own->apvts.state.setProperty ("targets", texts.joinIntoString (","), nullptr);
        own->timerCallback();
    }

    // The caption's names, in order.
    juce::StringArray captionNames() const
    {
        // Takes the caption text after "MAKE ROOM FOR: ", splits it on commas and trims each name.
        auto names = juce::StringArray::fromTokens (editor->roomText().fromFirstOccurrenceOf ("MAKE ROOM FOR: ", false, false), ",", {});
        names.trim();
        return names;
    }

    PriorityProcessor* own = nullptr;
    std::vector<PriorityProcessor*> others;
    std::unique_ptr<PriorityEditor> editor;
};

TEST_F (RoomMenuOfManyTracks, OffersNoMoreTicksThanTheEngineTakes)
{
    for (int k = 0; k < 16; ++k)
        chooseTrack (k);
    ASSERT_EQ (own->currentParams().targetCount, 16);

    std::vector<int64_t> ids;
    auto list = items (ids);
    int ticked = 0, offered = 0;
    for (const auto& item : list)
        if (item.id >= 100)
        {
            ticked += item.ticked ? 1 : 0;
            offered += item.enabled ? 1 : 0;
            // With 16 chosen, the unticked items are disabled, so a pick can only untick.
            EXPECT_EQ (item.enabled, item.ticked) << item.text << ": only a chosen track can be picked, to untick it";
        }
    EXPECT_EQ (ticked, 16);
    EXPECT_EQ (offered, 16);
    // Id 3 is the disabled note about the limit, next to 1 (normal) and 2 (no other copies).
    ASSERT_EQ (list.back().id, 3);
    EXPECT_FALSE (list.back().enabled);
    EXPECT_TRUE (list.back().text.contains ("16")) << "the reason names the limit";

    // A pick of a seventeenth track (a result from a menu made before the list filled) changes nothing.
    const auto before = own->apvts.state.getProperty ("targets").toString();
    chooseTrack (16);
    EXPECT_EQ (own->apvts.state.getProperty ("targets").toString(), before);
    EXPECT_EQ (captionNames().size(), 16);

    // Unticking one makes room for another.
    chooseTrack (3);
    list = items (ids);
    for (const auto& item : list)
        EXPECT_TRUE (item.id < 100 || item.enabled) << item.text;
    EXPECT_NE (list.back().id, 3);
    // others[18] is Track 19.
    chooseTrack (18);
    EXPECT_EQ (own->currentParams().targetCount, 16);
    EXPECT_TRUE (captionNames().contains ("TRACK 19"));
    EXPECT_FALSE (captionNames().contains ("TRACK 04"));
}

// A saved list may name more tracks than the engine takes: the menu and the
// caption show only the first ones, which are the ones in effect.
TEST_F (RoomMenuOfManyTracks, ASavedListLongerThanTheLimitShowsOnlyWhatIsInEffect)
{
    // A saved list of 20 is taken as its first 16, Track 01 to Track 16.
    setTargets (20);
    ASSERT_EQ (own->currentParams().targetCount, 16);

    const auto names = captionNames();
    ASSERT_EQ (names.size(), 16);
    EXPECT_EQ (names[0], "TRACK 01");
    EXPECT_EQ (names[15], "TRACK 16");

    std::vector<int64_t> ids;
    for (const auto& item : items (ids))
        if (item.id >= 100)
        {
            // Characters 6 to 7 hold the two digits after "Track ", so k is the index into others.
            const auto k = item.text.substring (6, 8).getIntValue() - 1;
            EXPECT_EQ (item.ticked, k < 16) << item.text;
            EXPECT_EQ (item.enabled, k < 16) << item.text;
        }

    // A choice writes what was shown, less the unticked track.
    chooseTrack (0);
    EXPECT_EQ (own->getTargets().size(), 15);
    EXPECT_EQ (own->currentParams().targetCount, 15);
    EXPECT_FALSE (own->getTargets().contains (others[16]->getUid())) << "a track past the limit was never in effect";
}
} // namespace
