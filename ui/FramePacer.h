#pragma once

namespace ui
{
// Which of the display's frames a view ticks on: the ticks keep to the
// period on average, each on the first frame that comes no more than half a
// frame before it is due, so that at any frame rate the view moves as often
// as it would on a timer of that period.
class FramePacer
{
public:
    explicit FramePacer (double periodMs) : period (periodMs) {}

    // A frame came at nowMs; true when the view ticks on it.
    bool frameArrived (double nowMs);

    // Whether no frame has come for longer than `gapMs` (or none ever).
    bool framesStopped (double nowMs, double gapMs) const;

    // Ticks again on the next frame that comes, as after a pause.
    void restart() { due = kNever; }

private:
    static constexpr double kNever = -1.0e300;

    const double period;
    double due = kNever;
    double lastFrame = kNever;
    double frameGap = 0.0;
};
} // namespace ui
