/*
 * Stores ticked copies as slot-and-uid pairs and checks them against the copy the network shows at
 * each slot now. Each set first drops ticks whose slot has moved on. followPublishedIds swaps a
 * zero uid for the slot's published one. Both raise the counter that version reports.
 */
#include "mixview/TrackTicks.h"

#include <algorithm>

bool TrackTicks::contains (const ql::CopyRef& copy) const
{
    return copy.slot >= 0 && std::find (copies.begin(), copies.end(), copy) != copies.end();
}

void TrackTicks::set (const ql::CopyRef& copy, bool on)
{
    // Ticks of copies that have closed are dropped here: their slots hold others now.
    copies.erase (std::remove_if (copies.begin(), copies.end(),
                                  [this] (const ql::CopyRef& c) { return ql::copyAt (network, c.slot) != c; }),
                  copies.end());

    // Ticking a ticked copy, or unticking an unticked one, does nothing and leaves the counter
    // alone.
    if (copy.slot < 0 || contains (copy) == on)
        return;

    if (on)
        copies.push_back (copy);
    else
        copies.erase (std::find (copies.begin(), copies.end(), copy));
    ++changes;
}

void TrackTicks::followPublishedIds()
{
    for (auto& copy : copies)
        if (copy.uid == 0)
            if (const auto now = ql::copyAt (network, copy.slot); now.slot >= 0 && now.uid != 0)
            {
                copy = now;
                ++changes;
            }
}
