/*
 * Turns a RenderReport into a fixed-width text table and a JSON document, both listing tracks in
 * the order byRank gives. Each track's figures come from its GiveWay. The table rounds them for
 * reading, while the JSON keeps more decimals, the settings of the run and the per-window cut
 * timeline.
 */
#include "Report.h"

#include <cmath>

namespace host
{
namespace
{
juce::String cell (const juce::String& text, int width, bool right = false)
{
    // Text longer than the width is cut and shorter text is padded with spaces, on the left when
    // right is set: "Bass" at width 6, right-aligned, gives "  Bass".
    auto clipped = text.substring (0, width);
    auto padding = juce::String::repeatedString (" ", width - clipped.length());
    return right ? padding + clipped : clipped + padding;
}

juce::String number (double value, int decimals) { return juce::String (value, decimals); }

juce::var rounded (double value, int decimals)
{
    auto scale = std::pow (10.0, decimals);
    // Rounds to the given decimals: 1.23456 with 2 gives 1.23.
    return std::round (value * scale) / scale;
}
} // namespace

std::vector<const TrackReport*> byRank (const RenderReport& report)
{
    std::vector<const TrackReport*> order;
    for (auto& track : report.tracks)
        order.push_back (&track);
    std::stable_sort (order.begin(), order.end(), [] (auto* a, auto* b)
    {
        // Unranked tracks (rank 0) sort as 99, after ranks 1..8; stable_sort keeps the report's
        // own order among equal keys.
        auto key = [] (const TrackReport* t) { return t->rank > 0 ? t->rank : 99; };
        return key (a) < key (b);
    });
    return order;
}

juce::String reportTable (const RenderReport& report)
{
    juce::String text;
    text << cell ("Track", 16) << cell ("Rank", 5, true) << "  " << cell ("Gives way", 10, true)
         << cell ("Mean cut", 10, true) << cell ("Peak cut", 10, true) << "  Preset\n";
    for (auto* track : byRank (report))
    {
        auto& g = track->giveWay;
        // A missing rank and an empty preset each show as "-".
        text << cell (track->name, 16) << cell (track->rank > 0 ? juce::String (track->rank) : "-", 5, true) << "  "
             << cell (juce::String (juce::roundToInt (g.givesWayPercent())) + " %", 10, true)
             << cell (number (g.meanCutDb(), 1) + " dB", 10, true)
             << cell (number (g.peakCutDb(), 1) + " dB", 10, true)
             << "  " << (track->preset.isNotEmpty() ? track->preset : "-") << "\n";
    }
    return text;
}

juce::String reportJson (const RenderReport& report)
{
    auto root = std::make_unique<juce::DynamicObject>();
    root->setProperty ("plugin", report.plugin);
    root->setProperty ("sampleRate", report.sampleRate);
    root->setProperty ("lengthSeconds", rounded (report.lengthSeconds, 3));
    root->setProperty ("blockSize", report.blockSize);
    root->setProperty ("varyBlockSize", report.varyBlockSize);
    root->setProperty ("audioThreads", report.audioThreads);
    // Only a single audio thread is marked repeatable.
    root->setProperty ("repeatable", report.audioThreads == 1);
    juce::Array<juce::var> alone;
    for (auto& name : report.runsAlone)
        alone.add (name);
    root->setProperty ("runsAlone", alone);
    root->setProperty ("giveWay", "per window: the deepest band cut, input band level minus output band level in dB "
                                  "over the bands where the track sounds; positive = cut");
    root->setProperty ("givesWayFromDb", GiveWay::kGivesWayDb);

    juce::Array<juce::var> tracks;
    for (auto* track : byRank (report))
    {
        auto& g = track->giveWay;
        auto entry = std::make_unique<juce::DynamicObject>();
        entry->setProperty ("name", track->name);
        // A rank of 0 is written as null.
        entry->setProperty ("rank", track->rank > 0 ? juce::var (track->rank) : juce::var());
        entry->setProperty ("preset", track->preset);
        entry->setProperty ("activeSeconds", rounded (g.activeSeconds(), 2));
        entry->setProperty ("givesWayPercent", rounded (g.givesWayPercent(), 1));
        entry->setProperty ("meanCutDb", rounded (g.meanCutDb(), 2));
        entry->setProperty ("peakCutDb", rounded (g.peakCutDb(), 2));
        entry->setProperty ("windowSeconds", rounded (g.windowSeconds, 5));
        juce::Array<juce::var> timeline;
        for (auto c : g.cutDb)
            timeline.add (std::isnan (c) ? juce::var() : rounded (c, 2));
        entry->setProperty ("cutDb", timeline);
        // The var takes over the released object and keeps it alive by reference count.
        tracks.add (entry.release());
    }
    root->setProperty ("tracks", tracks);
    // false asks JUCE for formatted output over several lines rather than one line.
    return juce::JSON::toString (juce::var (root.release()), false);
}
} // namespace host
