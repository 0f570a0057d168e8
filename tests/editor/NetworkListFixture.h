#pragma once

#include "editor/NetworkView.h"
#include "tests/editor/CopiesFixture.h"
#include "tests/ui/UiTestSupport.h"

#include <stdexcept>

namespace edtest
{
// The entry of a slot in one of the list's hit vectors.
template <typename Entry>
Entry entryOf (const std::vector<Entry>& entries, int slot)
{
    for (const auto& e : entries)
        if (e.slot == slot)
            return e;
    throw std::runtime_error ("not listed");
}

template <typename Entry>
Entry entryOf (const std::vector<Entry>& entries, PriorityProcessor& p)
{
    return entryOf (entries, p.getSlotIndex());
}

// One copy's window list at the size the editor gives it, driven through
// the rows' own mouse handlers.
class NetworkList : public Copies
{
protected:
    NetworkView& viewOf (PriorityProcessor& p, int height = 234)
    {
        view = std::make_unique<NetworkView> (p);
        view->setBounds (0, 0, 362, height);
        return *view;
    }

    NetworkRows& list() const { return view->list; }

    juce::Image paint() { return uitest::paintComponent (*view); }

    std::vector<int> listedSlots() const
    {
        std::vector<int> slots;
        for (const auto& r : list().rows)
            slots.push_back (r.slot);
        return slots;
    }

    qlui::RowGeom rowOf (PriorityProcessor& p) const { return entryOf (list().rows, p); }

    void press (juce::Point<float> p) { list().mouseDown (uitest::mouseAt (list(), p)); }
    void drag (juce::Point<float> p) { list().mouseDrag (uitest::mouseAt (list(), p)); }
    void release (juce::Point<float> p) { list().mouseUp (uitest::mouseAt (list(), p)); }

    // One wheel step; negative deltaY scrolls down, as a mouse wheel turned toward the user.
    void wheel (float deltaY)
    {
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        list().mouseWheelMove (uitest::mouseAt (list(), { 100.0f, 50.0f }), details);
    }

    void TearDown() override { view.reset(); }

    std::unique_ptr<NetworkView> view;
};
} // namespace edtest
