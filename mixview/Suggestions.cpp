#include "mixview/Suggestions.h"

#include "processor/BandGrid.h"
#include "processor/EqDesign.h"

#include <algorithm>
#include <cmath>

namespace ql
{
namespace
{
// What the pairs need to know about one kept track.
struct Info
{
    std::array<double, kNumBands> rel {};
    int peakBand = 0;
    double energy = 0.0;
    bool lowHeavy = false;
    double prominence = 0.0;
};

// One cut that a track should make, before it is given a bell.
struct Plan
{
    int band = 0;
    double gainDb = 0.0;
    juce::String reason;
};

constexpr int kEqOn = 0, kLowCutOn = 1, kLowCutFreq = 2, kLowCutSlope = 3;
constexpr int kFirstBell = 2; // bells are bands 2..4 of the seven
constexpr int kNumBells = 3;
constexpr int kBellsPerTrack = 2;

// A spectrum that went NaN or infinite reads as -200 / +200 dB, as the
// engine reads other copies' bands, so it can neither pass as loud nor
// poison the sorting below.
void makeFinite (std::array<float, kNumBands>& bands)
{
    for (auto& b : bands)
        b = std::isnan (b) ? -200.0f : std::clamp (b, -200.0f, 200.0f);
}

float loudest (const std::array<float, kNumBands>& bands)
{
    return *std::max_element (bands.begin(), bands.end());
}

Info infoOf (const std::array<float, kNumBands>& bands)
{
    Info info;
    const double top = loudest (bands);
    std::array<double, kNumBands> smoothed {};

    for (int k = 0; k < kNumBands; ++k)
    {
        info.rel[(size_t) k] = bands[(size_t) k] - top;
        info.energy += std::pow (10.0, bands[(size_t) k] / 10.0);

        const double below = bands[(size_t) std::max (k - 1, 0)];
        const double above = bands[(size_t) std::min (k + 1, kNumBands - 1)];
        smoothed[(size_t) k] = 0.25 * below + 0.5 * bands[(size_t) k] + 0.25 * above;
    }

    info.peakBand = (int) (std::max_element (smoothed.begin(), smoothed.end()) - smoothed.begin());
    info.lowHeavy = bandCentreHz (info.peakBand) < 160.0;

    // How far the peak stands above the middle of the track's bands.
    auto sorted = info.rel;
    std::sort (sorted.begin(), sorted.end());
    info.prominence = info.rel[(size_t) info.peakBand] - sorted[kNumBands / 2];
    return info;
}

// Whether the earlier track of a pair keeps its sound.
bool firstKeeps (const SuggestTrack& first, const Info& firstInfo, const SuggestTrack& second, const Info& secondInfo)
{
    if (first.rank != second.rank)
        return first.rank < second.rank;
    return firstInfo.energy >= secondInfo.energy;
}

// The band where both are loud and the keeper most so; -1 when there is none.
int clashBand (const Info& keeper, const Info& yielder)
{
    int best = -1;
    double bestScore = 0.0;

    for (int k = 0; k < kNumBands; ++k)
    {
        const auto kr = keeper.rel[(size_t) k], yr = yielder.rel[(size_t) k];
        if (kr < -10.0 || yr < -12.0)
            continue;

        const auto score = kr - 0.3 * std::abs (yr - kr);
        if (best < 0 || score > bestScore)
        {
            best = k;
            bestScore = score;
        }
    }
    return best;
}

// The keeper gives a little back where the yielder's own peak stands out.
bool givesBack (const SuggestTrack& keeper, const Info& keeperInfo, const Info& yielder)
{
    const auto n = (size_t) yielder.peakBand;
    return keeper.rank >= 2 && yielder.prominence >= 6.0
           && std::abs (keeperInfo.peakBand - yielder.peakBand) >= 2
           && keeperInfo.rel[n] > -10.0 && yielder.rel[n] > -6.0;
}

// A plan within one band of an earlier one replaces it only when deeper.
void merge (std::vector<Plan>& plans, Plan plan)
{
    for (auto& p : plans)
    {
        if (std::abs (p.band - plan.band) <= 1)
        {
            if (plan.gainDb < p.gainDb)
                p = std::move (plan);
            return;
        }
    }
    plans.push_back (std::move (plan));
}

bool deepestFirst (const Plan& a, const Plan& b)
{
    return a.gainDb < b.gainDb;
}

juce::String listOfNames (const juce::StringArray& names)
{
    if (names.size() < 2)
        return names.joinIntoString ({});

    return names.joinIntoString (", ", 0, names.size() - 1) + " and " + names[names.size() - 1];
}

// The low cut for a track that should clear the bass, 0 when it would sit too low to matter.
int lowCutHz (const Info& info)
{
    int k = 0;
    while (k < kNumBands - 1 && info.rel[(size_t) k] < -18.0)
        ++k;

    const auto hz = std::clamp (0.8 * bandCentreHz (k), 40.0, 250.0);
    return hz > 55.0 ? (int) std::round (hz) : 0;
}

// std::round takes halves away from zero, the rounding every number here uses.
double bellHz (double hz)
{
    return hz < 1000.0 ? std::round (hz) : std::round (hz / 10.0) * 10.0;
}

double halfDbSteps (double db)
{
    return std::round (2.0 * db) / 2.0;
}

// A whole number of tenths as text with one decimal, exact where
// printing a double would round 4.35 down.
juce::String withOneDecimal (int tenths)
{
    const auto size = std::abs (tenths);
    return (tenths < 0 ? "-" : "") + juce::String (size / 10) + "." + juce::String (size % 10);
}

juce::String hzText (double hz)
{
    if (hz < 1000.0)
        return juce::String ((int) hz) + " Hz";
    return withOneDecimal ((int) std::round (hz / 100.0)) + " kHz";
}

// The free bell nearest to hz in octaves, the lower one on ties; -1 when all are in use.
int nearestFreeBell (const std::array<float, kEqSize>& eq, const std::array<bool, kNumBells>& inUse, double hz)
{
    int best = -1;
    double bestOctaves = 0.0, bestHz = 0.0;

    for (int bell = 0; bell < kNumBells; ++bell)
    {
        if (inUse[(size_t) bell])
            continue;

        const double bellFreq = eq[(size_t) freqIdx (kFirstBell + bell)];
        const auto octaves = std::abs (std::log2 (bellFreq / hz));
        if (best < 0 || octaves < bestOctaves || (octaves == bestOctaves && bellFreq < bestHz))
        {
            best = bell;
            bestOctaves = octaves;
            bestHz = bellFreq;
        }
    }
    return best;
}

class MoveBuilder
{
public:
    MoveBuilder (int slotToChange, int64_t copyId) : slot (slotToChange), uid (copyId) {}

    void add (int param, double value) { changes.push_back ({ slot, param, (float) value }); }
    void describe (juce::String part) { parts.add (std::move (part)); }

    bool isEmpty() const { return changes.empty(); }

    Move build (const juce::String& name)
    {
        changes.insert (changes.begin(), { slot, kEqOn, 1.0f });
        return { slot, name + ": " + parts.joinIntoString ("; "), std::move (changes), uid };
    }

private:
    int slot;
    int64_t uid;
    std::vector<Change> changes;
    juce::StringArray parts;
};

void placeBells (MoveBuilder& move, std::vector<Plan> plans, const std::array<float, kEqSize>& eq)
{
    std::stable_sort (plans.begin(), plans.end(), deepestFirst);

    std::array<bool, kNumBells> inUse {};
    for (int bell = 0; bell < kNumBells; ++bell)
        inUse[(size_t) bell] = std::abs (eq[(size_t) gainIdx (kFirstBell + bell)]) > 0.1f;

    for (size_t i = 0; i < plans.size() && i < (size_t) kBellsPerTrack; ++i)
    {
        const auto centre = bandCentreHz (plans[i].band);
        const auto bell = nearestFreeBell (eq, inUse, centre);
        if (bell < 0)
            return;

        inUse[(size_t) bell] = true;
        const auto hz = bellHz (centre);
        const auto gain = halfDbSteps (plans[i].gainDb);

        move.add (freqIdx (kFirstBell + bell), hz);
        move.add (gainIdx (kFirstBell + bell), gain);
        move.add (qIdx (kFirstBell + bell), 1.4);
        move.describe (withOneDecimal ((int) std::round (gain * 10.0)) + " dB at " + hzText (hz) + " "
                       + plans[i].reason);
    }
}
} // namespace

std::vector<Move> suggestMoves (std::vector<SuggestTrack> tracks)
{
    for (auto& t : tracks)
        makeFinite (t.bands);

    tracks.erase (std::remove_if (tracks.begin(), tracks.end(),
                                  [] (const SuggestTrack& t) { return loudest (t.bands) < -70.0f; }),
                  tracks.end());
    if (tracks.size() < 2)
        return {};

    std::vector<Info> infos;
    for (const auto& t : tracks)
        infos.push_back (infoOf (t.bands));

    std::vector<std::vector<Plan>> plans (tracks.size());

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        for (size_t j = i + 1; j < tracks.size(); ++j)
        {
            const auto iKeeps = firstKeeps (tracks[i], infos[i], tracks[j], infos[j]);
            const auto keeper = iKeeps ? i : j, yielder = iKeeps ? j : i;
            const auto& k = infos[keeper];
            const auto& y = infos[yielder];

            const auto band = clashBand (k, y);
            if (band < 0)
                continue;

            const auto both = std::min (k.rel[(size_t) band], y.rel[(size_t) band]);
            const auto depth = std::clamp ((both + 10.0) * 0.25 + 2.0, 2.0, 4.5);
            merge (plans[yielder], { band, -depth, "so the " + tracks[keeper].name + " has room" });

            if (givesBack (tracks[keeper], k, y))
                merge (plans[keeper], { y.peakBand, -std::clamp (0.55 * depth, 1.5, 2.5),
                                        "so the " + tracks[yielder].name + " has its own spot" });
        }
    }

    juce::StringArray lowHeavyNames;
    for (size_t i = 0; i < tracks.size(); ++i)
        if (infos[i].lowHeavy)
            lowHeavyNames.add (tracks[i].name);
    const auto lowEnd = listOfNames (lowHeavyNames);

    std::vector<Move> moves;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& eq = tracks[i].eq;
        MoveBuilder move (tracks[i].slot, tracks[i].uid);

        double lowCut = eq[kLowCutOn] > 0.5f ? eq[kLowCutFreq] : 0.0;
        if (lowEnd.isNotEmpty() && ! infos[i].lowHeavy && eq[kLowCutOn] < 0.5f)
        {
            if (const auto hz = lowCutHz (infos[i]); hz > 0)
            {
                move.add (kLowCutOn, 1.0);
                move.add (kLowCutFreq, hz);
                move.add (kLowCutSlope, 0.0);
                move.describe ("low cut at " + juce::String (hz) + " Hz to clear room for the " + lowEnd);
                lowCut = hz;
            }
        }

        auto& own = plans[i];
        own.erase (std::remove_if (own.begin(), own.end(),
                                   [lowCut] (const Plan& p) { return bandCentreHz (p.band) < 1.6 * lowCut; }),
                   own.end());
        placeBells (move, std::move (own), eq);

        if (! move.isEmpty())
            moves.push_back (move.build (tracks[i].name));
    }
    return moves;
}
} // namespace ql
