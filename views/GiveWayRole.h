#pragma once

// Whom a copy makes room for, from its rank and how many chosen tracks the
// engine takes for it (a slot's published targetCount, or the own copy's
// Params::targetCount). Every view that describes a copy's giving way asks this.
namespace qlui
{
enum class GiveWayRole
{
    leads,         // rank 1 with no chosen tracks: never gives way
    higherRanks,   // every track ranked above it
    chosenTracks   // only the chosen tracks, whatever their ranks (rank 1 too)
};

constexpr GiveWayRole giveWayRole (int rank, int targetCount) noexcept
{
    if (targetCount > 0)
        return GiveWayRole::chosenTracks;
    return rank <= 1 ? GiveWayRole::leads : GiveWayRole::higherRanks;
}
} // namespace qlui
