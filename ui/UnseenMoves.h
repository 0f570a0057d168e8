#pragma once

#include <cstddef>

namespace ui
{
// Less than a quarter of a pixel is not seen: a curve's points keep the
// places they are drawn at until the places they would take now lie that
// far or farther, so that a slow drift does not draw the strips it crosses
// again on every frame. A resting curve stays within this of its values.
constexpr float kUnseenMove = 0.25f;

// Points in blocks between anchors (every `block`-th point and the last):
// a block takes its new places whole, both anchors included, as soon as
// one of its points would move by kUnseenMove or more; the others keep
// theirs. So the points of a block always come from one frame, and a block
// that keeps its places keeps its shape.
void holdInBlocks (float* shown, const float* now, size_t count, size_t block);
} // namespace ui
