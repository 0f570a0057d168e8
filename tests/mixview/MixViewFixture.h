#pragma once

#include "mixview/MixView.h"
#include "processor/Clock.h"
#include "processor/engine/MaskerScan.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/SetParameter.h"
#include "tests/ui/UiTestSupport.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace mixtest
{
// Several named copies in one process and a mix view in the first copy's
// window, at the size the editor gives it.
class MixViewTest : public uitest::SkinTest
{
protected:
    MixViewTest() { setSkin (true, false, 2); }    // as the editor sets it

    ~MixViewTest() override
    {
        view.reset();
        copies.clear();
    }

    PriorityProcessor& addCopy (const juce::String& name, int rank = 4)
    {
        copies.push_back (std::make_unique<PriorityProcessor>());
        auto& p = *copies.back();
        juce::AudioProcessor::TrackProperties track;
        track.name = name;
        p.updateTrackProperties (track);
        testing_support::setParameter (p, "rank", (float) (rank - 1));
        p.timerCallback();
        return p;
    }

    MixView& openView (PriorityProcessor& owner)
    {
        view = std::make_unique<MixView> (owner);
        view->setSize (1200, 568);
        view->setVisible (true);    // as the editor shows the page
        return *view;
    }

    // Closes a copy: its slot is free for the next copy that opens.
    void closeCopy (const PriorityProcessor* p)
    {
        copies.erase (std::remove_if (copies.begin(), copies.end(), [p] (const auto& c) { return c.get() == p; }), copies.end());
    }

    ql::Slot& slotOf (PriorityProcessor& p) { return p.getNetwork().slots[(size_t) p.getSlotIndex()]; }

    // The registry sees the copy as playing, with every band at `db`.
    void setPlaying (PriorityProcessor& p, float db)
    {
        auto& slot = slotOf (p);
        std::array<float, ql::kNumBands> bands;
        bands.fill (db);
        ql::publishFastBands (slot, bands.data());
        slot.lastActiveMs.store (ql::Clock::nowMs());
    }

    juce::Image paint() { return uitest::paintComponent (*view); }

    MixTrackList& list() const { return view->trackListView; }

    // A point of the track list in the view's coordinates.
    juce::Point<float> inList (juce::Point<float> local) const { return local + view->trackList.getPosition().toFloat(); }

    // The middle of the i-th row of the track list scrolled to its top, right of the tick column.
    juce::Point<float> rowPoint (int i, float x = 120.0f) const { return inList ({ x, 8.0f + 30.0f * (float) i + 15.0f }); }

    juce::Point<float> tickPoint (int i) const { return rowPoint (i, 20.0f); }

    // The mouse as the desktop drives it: a press goes to the component under
    // the pointer, and its drags and release to the same component.
    void press (juce::Point<float> p)
    {
        pressed = componentAt (*view, p.toInt());
        pressed->mouseDown (eventAt (*pressed, p));
    }

    void dragTo (juce::Point<float> p) { pressed->mouseDrag (eventAt (*pressed, p)); }
    void release (juce::Point<float> p) { pressed->mouseUp (eventAt (*pressed, p)); }
    void doubleClick (juce::Point<float> p) { view->mouseDoubleClick (uitest::mouseAt (*view, p, 2)); }

    void wheel (juce::Point<float> p, float deltaY)
    {
        auto* c = componentAt (*view, p.toInt());
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        c->mouseWheelMove (eventAt (*c, p), details);
    }

    // The visible child under a point, at any depth (the page itself may be hidden).
    static juce::Component* componentAt (juce::Component& c, juce::Point<int> p)
    {
        for (int i = c.getNumChildComponents(); --i >= 0;)
            if (auto* child = c.getChildComponent (i); child->isVisible() && child->getBounds().contains (p))
                return componentAt (*child, p - child->getPosition());
        return &c;
    }

    juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> viewPoint, int clicks = 1) const
    {
        return uitest::mouseAt (c, c.getLocalPoint (view.get(), viewPoint), clicks);
    }

    void click (juce::Point<float> p)
    {
        press (p);
        release (p);
    }

    std::vector<int> rowSlots() const
    {
        std::vector<int> slots;
        for (const auto& row : view->rows())
            slots.push_back (row.slot);
        return slots;
    }

    // "Playing" and "idle" are judged against this clock, not the machine's.
    ql::ScopedHeldClock clock;
    std::vector<std::unique_ptr<PriorityProcessor>> copies;
    std::unique_ptr<MixView> view;
    juce::Component* pressed = nullptr;
};

// A mix view in copy A's window with copy B's row picked for editing.
class EditingAnotherCopy : public MixViewTest
{
protected:
    EditingAnotherCopy() : a (addCopy ("Kick")), b (addCopy ("Bass"))
    {
        openView (a);
        (void) paint();
        click (rowPoint (1));
    }

    PriorityProcessor& a;
    PriorityProcessor& b;
};

// Pixels of an image region that differ from a colour.
inline int pixelsOtherThan (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y) != colour ? 1 : 0;
    return n;
}
} // namespace mixtest
