#pragma once

#include "processor/Registry.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace ql
{
// One ticked track as the suggestions see it.
struct SuggestTrack
{
    int slot = -1;
    juce::String name;
    int rank = 4;
    std::array<float, kNumBands> bands {};
    std::array<float, kEqSize> eq = kEqDefaults;
    int64_t uid = 0;    // the copy the slot held when the track was read
};

// One EQ parameter change: the parameter's index in kEqIds and its plain
// value (a choice parameter's index).
struct Change
{
    int slot = -1;
    int param = 0;
    float value = 0.0f;
};

// The suggestion for one track; its changes always begin with "eq_on".
struct Move
{
    int slot = -1;
    juce::String text;
    std::vector<Change> changes;
    int64_t uid = 0;    // the track's copy: a move lands only while the slot still holds it

    CopyRef copy() const noexcept { return { slot, uid }; }
};

// EQ moves that let the tracks sit together, at most one per track, in input order.
std::vector<Move> suggestMoves (std::vector<SuggestTrack> tracks);
} // namespace ql
