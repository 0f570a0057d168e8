#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ui
{
// A polyline whose points run left to right, and the pieces of it that a
// stroke or a fill within a few columns needs: drawing only those pieces
// gives the same pixels in the columns as drawing the whole line.
using Polyline = std::vector<juce::Point<float>>;

// The run of points from the one before the last at or left of `left` to
// the one after the first at or right of `right` (the line's ends where
// none is). A stroke of the run joins its segments at those two points as
// the whole line's does, so it differs from the whole line's only between
// them and the run's ends, outside the span, edge for edge.
juce::Range<int> pointsAcross (const Polyline& line, float left, float right);


// Where pieces are wanted: spans across, left to right.
using Spans = std::vector<juce::Range<float>>;

// The runs across each span, those that overlap or touch joined, so that no
// stretch of the line is drawn twice.
void runsAcross (const Polyline& line, const Spans& spans, std::vector<juce::Range<int>>& runs);

// What a paint of pieces builds: kept between paints, as a cleared path
// or vector keeps its storage.
struct PiecePaths
{
    Spans spans;
    std::vector<juce::Range<int>> runs;
    juce::Path line, area, outline;
};

// Adds points [run.start, run.end] as a new sub-path.
void addRun (juce::Path& path, const Polyline& line, juce::Range<int> run);

// A dash of a dashed line: from `start` through points [firstVertex,
// endVertex) of the line to `end`, lying between `left` and `right`.
struct Dash
{
    juce::Point<float> start, end;
    int firstVertex = 0, endVertex = 0;
    float left = 0.0f, right = 0.0f;
};

// Cuts the line into dashes of the lengths (drawn, gap, drawn, ...) step by
// step as juce::PathStrokeType::createDashedStroke does, so that the dashes
// stroked one by one give its pixels.
void dashesOf (const Polyline& line, const float* lengths, int numLengths, std::vector<Dash>& out);

// Adds each dash that comes within one of the spans as a sub-path.
void addDashesAcross (juce::Path& path, const Polyline& line, const std::vector<Dash>& dashes, const Spans& spans);
} // namespace ui
