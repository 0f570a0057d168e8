// The window's menu of the tracks this copy makes room for, and its caption.

#include "editor/PluginEditor.h"

namespace
{
constexpr int kMaxChosen = PriorityProcessor::kMaxTargets;

// The chosen tracks as the engine takes them: the first kMaxChosen of the
// list. A saved list may hold more; those never take effect.
juce::Array<int64_t> chosenInEffect (const PriorityProcessor& proc)
{
    auto targets = proc.getTargets();
    targets.removeRange (kMaxChosen, targets.size());
    return targets;
}
} // namespace

juce::String PriorityEditor::roomText() const
{
    const auto targets = chosenInEffect (proc);
    if (targets.isEmpty())
        return "MAKE ROOM FOR: EVERY HIGHER PRIORITY";

    const auto& net = proc.getNetwork();
    juce::StringArray names;

    for (const auto id : targets)
    {
        juce::String name ("(track not open)");

        for (int i = 0; i < ql::kNumSlots && id != 0; ++i)
        {
            const auto& slot = net.slots[(size_t) i];
            if (slot.used.load() != 0 && slot.uid.load() == id)
            {
                name = proc.nameOf (i);
                break;
            }
        }

        names.add (name);
    }

    return "MAKE ROOM FOR: " + names.joinIntoString (", ").toUpperCase();
}

juce::PopupMenu PriorityEditor::roomMenuItems (std::vector<int64_t>& ids) const
{
    const auto targets = chosenInEffect (proc);
    const auto full = targets.size() >= kMaxChosen;
    const auto& net = proc.getNetwork();

    juce::PopupMenu menu;
    menu.addSectionHeader ("THIS TRACK MAKES ROOM FOR");
    menu.addItem (1, "Every track with a higher priority (normal)", true, targets.isEmpty());
    menu.addSeparator();
    menu.addSectionHeader ("ONLY THESE TRACKS");

    for (int i = 0; i < ql::kNumSlots; ++i)
    {
        const auto& slot = net.slots[(size_t) i];
        const auto id = slot.uid.load();
        if (i == proc.getSlotIndex() || slot.used.load() == 0 || id == 0)
            continue;

        const auto chosen = targets.contains (id);
        menu.addItem (100 + (int) ids.size(),
                      proc.nameOf (i) + "   (priority " + juce::String (slot.rank.load()) + ")", chosen || ! full,
                      chosen);
        ids.push_back (id);
    }

    if (ids.empty())
        menu.addItem (2, "(no other copies of Quillet open yet)", false, false);
    else if (full)
        menu.addItem (3, "(" + juce::String (kMaxChosen) + " tracks chosen, the most one track makes room for: untick one first)",
                      false, false);

    return menu;
}

void PriorityEditor::roomMenu()
{
    std::vector<int64_t> ids;
    auto menu = roomMenuItems (ids);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&roomButton),
                        [editor = juce::Component::SafePointer<PriorityEditor> (this), ids] (int result)
                        { roomMenuResult (editor, ids, result); });
}

void PriorityEditor::roomMenuResult (juce::Component::SafePointer<PriorityEditor> editor,
                                     const std::vector<int64_t>& ids, int result)
{
    if (editor == nullptr || result == 0)
        return;

    // The list may have changed while the menu was open. What is written is
    // what the menu showed in effect, so ids a saved list held beyond the
    // limit go with the first choice made here.
    auto& proc = editor->proc;
    auto targets = chosenInEffect (proc);

    if (result == 1)
        targets.clear();
    else if (result >= 100 && result - 100 < (int) ids.size())
    {
        const auto id = ids[(size_t) (result - 100)];
        if (targets.contains (id))
            targets.remove (targets.indexOf (id));
        else if (targets.size() < kMaxChosen)
            targets.add (id);
    }

    juce::StringArray texts;
    for (const auto id : targets)
        texts.add (juce::String (id));

    {
        const juce::ScopedLock lock (proc.stateLock);
        proc.apvts.state.setProperty ("targets", texts.joinIntoString (","), nullptr);
    }

    proc.timerCallback();
    editor->roomButton.setButtonText (editor->roomText());
    editor->repaint();
}
