#include "ui/FramePacer.h"

#include <algorithm>

namespace ui
{
bool FramePacer::frameArrived (double nowMs)
{
    // The gap between frames, for half a frame's leeway; a gap longer than
    // a period is a pause, not the display's rate.
    if (lastFrame != kNever && nowMs - lastFrame < period)
        frameGap = nowMs - lastFrame;
    lastFrame = nowMs;

    if (nowMs < due - frameGap * 0.5)
        return false;

    // On schedule, the next tick is a period after this one was due; after
    // a pause the schedule starts again from now.
    due = nowMs - due > period ? nowMs + period : due + period;
    return true;
}

bool FramePacer::framesStopped (double nowMs, double gapMs) const
{
    return lastFrame == kNever || nowMs - lastFrame > gapMs;
}
} // namespace ui
