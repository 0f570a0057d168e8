#pragma once

#include <juce_graphics/juce_graphics.h>

// Thin lines and the areas under them drawn straight into an image's pixels:
// only the pixels near the line (or under it) inside the clip are touched, with
// JUCE's own pixel blends, so a fully covered pixel looks as a solid fill would.
namespace ui::raster
{
// Where to draw: an RGB or ARGB image's pixels, the device-pixel areas that may
// be written (nothing outside them changes), and the transform from the
// caller's coordinates to device pixels (a translation and a uniform scale).
struct Target
{
    juce::Image::BitmapData& pixels;
    const juce::RectangleList<int>& clip;
    juce::AffineTransform toPixels;
};

// An open polyline stroked `width` wide (in the caller's units), anti-aliased
// by each pixel centre's distance to the line; each pixel is blended once, by
// the nearest segment's coverage, so joints are not darker than the segments.
// `path` holds one sub-path of straight lines (as the views build them).
void stroke (Target&, const juce::Path& path, float width, juce::Colour);

// The same, in dashes (lengths along the line, alternately on and off, in the
// caller's units). A dash ends square where its length ends.
void strokeDashed (Target&, const juce::Path& path, float width, const float* dashes, int numDashes, juce::Colour);

// The area between the polyline and the horizontal line y = `level` (below or
// above the curve, whichever side `level` lies), in a colour that runs
// linearly from `atTop` at y = topY to `atBottom` at y = bottomY (clamped beyond
// them); anti-aliased along the curve by each pixel column's coverage. Columns
// outside the polyline's x-span are not filled. The polyline runs along x
// (each column centre meets one segment).
void fillToLevel (Target&, const juce::Path& path, float level, juce::Colour atTop, float topY,
                  juce::Colour atBottom, float bottomY);

// The same fill, given `filled`: an image of the target's format and size
// holding the target's present pixels with every one of them filled whole in
// the same colours. Fully covered pixels are copied from it (cheaper than
// blending them); partly covered ones are blended as above. The result is the same.
void fillToLevel (Target&, const juce::Path& path, float level, juce::Colour atTop, float topY,
                  juce::Colour atBottom, float bottomY, const juce::Image::BitmapData& filled);
} // namespace ui::raster
