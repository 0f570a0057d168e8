#pragma once

#include "processor/Registry.h"

#include <vector>

// Which copies are ticked in the mix view's list. A tick belongs to the copy,
// not to its slot: a copy that opens in a closed copy's slot starts unticked.
// Looked up by slot, it answers for the copy the slot holds now.
class TrackTicks
{
public:
    explicit TrackTicks (const ql::Network& registry) : network (registry) {}

    bool operator[] (int slot) const { return contains (ql::copyAt (network, slot)); }
    bool contains (const ql::CopyRef& copy) const;

    // Ticks or unticks the copy the slot holds now; a free slot holds none.
    void set (int slot, bool on) { set (ql::copyAt (network, slot), on); }
    void set (const ql::CopyRef& copy, bool on);

    // A copy ticked before its first sync published its id keeps its tick
    // under that id (the view's timer calls this).
    void followPublishedIds();

    // Goes up with every change, so a picture of the ticks can tell it is stale.
    int version() const noexcept { return changes; }

private:
    const ql::Network& network;
    std::vector<ql::CopyRef> copies;
    int changes = 0;
};
