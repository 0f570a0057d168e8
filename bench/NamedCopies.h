#pragma once

// Copies as a benchmark's session has them: named like real tracks, spread
// over every rank, each with a player feeding it noise.

#include "tests/engine/EngineHarness.h"

#include <memory>
#include <vector>

namespace bench
{
struct NamedCopies
{
    // Adds copy number index (from 0), fed noise of the given amplitude.
    PriorityProcessor& add (int index, float amplitude, double rate, int block)
    {
        auto& p = *copies.emplace_back (std::make_unique<PriorityProcessor>());
        juce::AudioProcessor::TrackProperties properties;
        properties.name = "Track " + juce::String (index + 1) + " with a longer name";
        p.updateTrackProperties (properties);
        testing_support::setParameter (p, "rank", (float) (index % 8));
        p.timerCallback();
        players.push_back (std::make_unique<testing_support::Player> (
            p, testing_support::noise (amplitude, (unsigned) index + 1), rate, block));
        return p;
    }

    int size() const { return (int) copies.size(); }

    std::vector<std::unique_ptr<PriorityProcessor>> copies;
    std::vector<std::unique_ptr<testing_support::Player>> players;
};
} // namespace bench
