/*
 * Runs tick every 33 ms from a timer until vertical-blank callbacks arrive, then lets a FramePacer
 * pick which frames tick while the timer only watches every 250 ms; after 200 ms without a frame
 * the timer takes over ticking again.
 */
#include "ui/FrameTicker.h"

namespace ui
{
namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

FrameTicker::FrameTicker (juce::Component& view, std::function<void()> t)
    : tick (std::move (t)), frames (&view, std::function<void()> ([this] { frameArrived(); }))
{
}

FrameTicker::~FrameTicker()
{
    stopTimer();
}

void FrameTicker::start()
{
    if (ticking)
        return;
    ticking = true;
    pacer.restart();
    tickFromTimer();
}

void FrameTicker::stop()
{
    ticking = false;
    stopTimer();
}

void FrameTicker::tickFromTimer()
{
    onFrames = false;
    startTimer (kPeriodMs);
}

void FrameTicker::frameArrived()
{
    const auto now = nowMs();
    // The pacer hears every frame, even while stopped, so its measured frame gap stays current.
    const auto due = pacer.frameArrived (now);
    if (! ticking)
        return;

    if (! onFrames)
    {
        onFrames = true;
        startTimer (kWatchMs);
    }
    if (due)
        tick();
}

void FrameTicker::timerCallback()
{
    if (! onFrames)
    {
        tick();
        return;
    }
    if (pacer.framesStopped (nowMs(), kStoppedMs))
    {
        tickFromTimer();
        tick();
    }
}
} // namespace ui
