#pragma once

#include "processor/Registry.h"

#include <juce_graphics/juce_graphics.h>

// One drag of a node on the EQ plot. It keeps the copy it began on, the
// node's values at the press and where on the node it was grabbed, so the
// node moves with the hand instead of jumping under it. A press, or a wobble
// of a pixel or two, is not a drag and changes nothing.
struct NodeDrag
{
    static constexpr float kThresholdPx = 3.0f;

    // True once the pointer has gone further than the threshold from the
    // press; from then on for the rest of the drag.
    bool movesTo (juce::Point<float> p)
    {
        moved = moved || p.getDistanceFrom (press) > kThresholdPx;
        return moved;
    }

    // Where the node's centre goes for a pointer at p.
    juce::Point<float> nodeFor (juce::Point<float> p) const { return p - grab; }

    ql::CopyRef copy;
    juce::Point<float> press, grab;    // the pointer at the press, and its offset from the node's centre
    float hzAtPress = 0.0f, dbAtPress = 0.0f;
    bool moved = false;
};

// Wheel turns over the plot that widen or narrow one bell. Between turns the
// width is kept unsnapped, so small steps add up instead of each being
// rounded back to the value it started from. Turns carry on while they aim
// at the same copy's same parameter and nobody else has changed it since.
struct WheelTurns
{
    bool carryOn (const ql::CopyRef& c, int p, float snappedNow) const
    {
        return c == copy && p == param && snappedNow == sent;
    }

    ql::CopyRef copy;
    int param = -1;
    float unsnapped = 0.0f, sent = 0.0f;
};
