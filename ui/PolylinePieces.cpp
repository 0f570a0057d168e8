/*
 * Picks out the parts of a left-to-right polyline that drawing within a few x spans needs.
 * pointsAcross finds the index range for one span, runsAcross merges those ranges over several
 * spans, and addRun turns each merged run into a sub-path. For dashed lines, dashesOf cuts the
 * whole line into dashes once. addDashesAcross then adds only the dashes that reach a span.
 */
#include "ui/PolylinePieces.h"

#include <algorithm>

namespace ui
{
juce::Range<int> pointsAcross (const Polyline& line, float left, float right)
{
    const auto n = (int) line.size();
    if (n == 0)
        return {};

    auto first = 0;
    // `first` stops at the last point at or left of `left`, or at 0 if there is none.
    while (first + 1 < n && line[(size_t) first + 1].x <= left)
        ++first;
    auto last = first;
    // `last` stops at the first point at or right of `right`, or at the final point.
    while (last + 1 < n && line[(size_t) last].x < right)
        ++last;
    // The range is widened by one point on each side and clamped, and its end is inclusive. For xs
    // 0, 10, 20, 30, 40 with span 15..25: first is 1, last is 3, so the result is {0, 4}.
    return { std::max (0, first - 1), std::min (n - 1, last + 1) };
}

void runsAcross (const Polyline& line, const Spans& spans, std::vector<juce::Range<int>>& runs)
{
    runs.clear();
    if (line.empty())
        return;

    for (const auto& span : spans)
    {
        const auto run = pointsAcross (line, span.getStart(), span.getEnd());
        // Merging only compares with the previous run, so the spans must come in order. Runs that
        // merely touch are joined too.
        if (! runs.empty() && run.getStart() <= runs.back().getEnd())
            runs.back() = runs.back().getUnionWith (run);
        else
            runs.push_back (run);
    }
}

void addRun (juce::Path& path, const Polyline& line, juce::Range<int> run)
{
    if (line.empty())
        return;

    // Both ends of the run are included.
    path.startNewSubPath (line[(size_t) run.getStart()]);
    for (auto i = run.getStart() + 1; i <= run.getEnd(); ++i)
        path.lineTo (line[(size_t) i]);
}

void dashesOf (const Polyline& line, const float* lengths, int numLengths, std::vector<Dash>& out)
{
    out.clear();
    if (line.size() < 2)
        return;

    // The same float steps as the dashed stroke takes, for the same cuts.
    Dash dash;
    auto inDash = false;
    const auto close = [&] (juce::Point<float> end, int endVertex) {
        dash.end = end;
        dash.endVertex = endVertex;
        dash.left = std::min (dash.start.x, end.x);
        dash.right = std::max (dash.start.x, end.x);
        for (auto v = dash.firstVertex; v < endVertex; ++v)
        {
            dash.left = std::min (dash.left, line[(size_t) v].x);
            dash.right = std::max (dash.right, line[(size_t) v].x);
        }
        out.push_back (dash);
        inDash = false;
    };

    size_t segment = 0; // the segment from point segment - 1 to point segment
    auto dashNum = 0;
    float pos = 0.0f, lineLen = 0.0f, lineEndPos = 0.0f, dx = 0.0f, dy = 0.0f;
    auto from = line[0];

    for (;;)
    {
        // Even-numbered entries are drawn and odd ones are gaps. A zero-length entry is skipped
        // but still flips the parity.
        const auto isSolid = (dashNum & 1) == 0;
        const auto dashLen = lengths[dashNum++ % numLengths];
        if (dashLen <= 0.0f)
            continue;

        pos += dashLen;
        while (pos > lineEndPos)
        {
            if (segment + 1 >= line.size())
            {
                // When the line ends inside a drawn dash, the dash is closed at the last point.
                if (isSolid && inDash)
                    close (line.back(), (int) line.size() - 1);
                return;
            }

            ++segment;
            from = line[segment - 1];
            // A drawn dash that carries over into the next segment keeps its start. A gap, or the
            // very first segment, records a provisional start, which the gap's end replaces.
            if (! (isSolid && segment > 1))
            {
                dash.start = from;
                dash.firstVertex = (int) segment;
                inDash = isSolid;
            }
            dx = line[segment].x - from.x;
            dy = line[segment].y - from.y;
            lineLen = juce::juce_hypot (dx, dy);
            lineEndPos += lineLen;
        }

        // `alpha` is how far `pos` lies along the current segment, from 0 to 1.
        const auto alpha = (pos - (lineEndPos - lineLen)) / lineLen;
        const juce::Point<float> at { from.x + dx * alpha, from.y + dy * alpha };
        if (isSolid)
        {
            close (at, (int) segment);
        }
        else
        {
            dash.start = at;
            dash.firstVertex = (int) segment;
            inDash = true;
        }
    }
}

void addDashesAcross (juce::Path& path, const Polyline& line, const std::vector<Dash>& dashes, const Spans& spans)
{
    for (const auto& dash : dashes)
    {
        // A dash counts as near if its x extent overlaps any span, edges included.
        const auto near = std::any_of (spans.begin(), spans.end(), [&dash] (juce::Range<float> span) {
            return dash.right >= span.getStart() && dash.left <= span.getEnd();
        });
        if (! near)
            continue;
        path.startNewSubPath (dash.start);
        for (auto v = dash.firstVertex; v < dash.endVertex; ++v)
            path.lineTo (line[(size_t) v]);
        path.lineTo (dash.end);
    }
}
} // namespace ui
