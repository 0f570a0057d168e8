#include "editor/PluginEditor.h"
#include "tests/editor/CopiesFixture.h"

namespace
{
struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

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
    void SetUp() override
    {
        own = &add ("Pad", 6);
        vox = &add ("Lead Vox", 1);
        bass = &add ("Bass", 3);
        editor = std::make_unique<PriorityEditor> (*own);
    }

    void TearDown() override { editor.reset(); }

    // Picks an item as the menu's result would.
    void choose (int result)
    {
        std::vector<int64_t> ids;
        editor->roomMenuItems (ids);
        PriorityEditor::roomMenuResult (editor.get(), ids, result);
    }

    juce::String targetsText() const { return own->apvts.state.getProperty ("targets").toString(); }

    PriorityProcessor* own = nullptr;
    PriorityProcessor* vox = nullptr;
    PriorityProcessor* bass = nullptr;
    std::unique_ptr<PriorityEditor> editor;
};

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

TEST_F (RoomMenu, TickUntickAndClear)
{
    choose (101);
    EXPECT_EQ (targetsText(), juce::String (bass->getUid()));
    EXPECT_EQ (editor->roomButton.getButtonText(), "MAKE ROOM FOR: BASS");
    EXPECT_EQ (own->currentParams().targetCount, 1) << "the processor takes the list at once";

    choose (100);
    EXPECT_EQ (targetsText(), juce::String (bass->getUid()) + "," + juce::String (vox->getUid()));
    EXPECT_EQ (editor->roomButton.getButtonText(), "MAKE ROOM FOR: BASS, LEAD VOX");

    std::vector<int64_t> ids;
    const auto items = itemsOf (editor->roomMenuItems (ids));
    EXPECT_FALSE (items[0].ticked);
    EXPECT_TRUE (items[1].ticked);
    EXPECT_TRUE (items[2].ticked);

    choose (101);
    EXPECT_EQ (targetsText(), juce::String (vox->getUid()));

    choose (1);
    EXPECT_EQ (targetsText(), "");
    EXPECT_EQ (own->currentParams().targetCount, 0);
    EXPECT_EQ (editor->roomButton.getButtonText(), "MAKE ROOM FOR: EVERY HIGHER PRIORITY");
}

TEST_F (RoomMenu, ADismissedMenuChangesNothing)
{
    choose (100);
    const auto before = targetsText();
    choose (0);
    EXPECT_EQ (targetsText(), before);
}

TEST_F (RoomMenu, AChosenTrackWhoseCopyClosedStaysAsNotOpen)
{
    choose (100);
    choose (101);
    copies.erase (copies.begin() + 1);    // Lead Vox closes

    editor->timerCallback();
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
    juce::Component::SafePointer<PriorityEditor> gone (editor.get());
    editor.reset();

    PriorityEditor::roomMenuResult (gone, ids, 100);
    EXPECT_EQ (targetsText(), "");
}

TEST_F (RoomMenu, WithNoOtherCopyOffersOnlyTheNormalChoice)
{
    editor.reset();
    copies.erase (copies.begin() + 1, copies.end());
    editor = std::make_unique<PriorityEditor> (*own);

    std::vector<int64_t> ids;
    const auto items = itemsOf (editor->roomMenuItems (ids));
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[1].id, 2);
    EXPECT_EQ (items[1].text, "(no other copies of Quillet open yet)");
    EXPECT_FALSE (items[1].enabled);
    EXPECT_TRUE (ids.empty());
}
} // namespace
