/*
 * Compares shown and current points block by block, and copies a whole block only when one of its
 * points has moved by kUnseenMove or more.
 */
#include "ui/UnseenMoves.h"

#include <algorithm>
#include <cmath>

namespace ui
{
void holdInBlocks (float* shown, const float* now, size_t count, size_t block)
{
    if (block == 0)
        return;
    for (size_t first = 0; first < count; first += block)
    {
        // Neighbouring blocks share their anchor point.
        const auto last = std::min (first + block, count - 1);
        const auto moves = [&] {
            for (auto i = first; i <= last; ++i)
                if (! (std::abs (now[i] - shown[i]) < kUnseenMove)) // a NaN takes its place too
                    return true;
            return false;
        }();
        if (moves)
            std::copy (now + first, now + last + 1, shown + first);
        if (last == count - 1)
            break;
    }
}
} // namespace ui
