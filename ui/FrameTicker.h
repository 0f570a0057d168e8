#pragma once

#include "ui/FramePacer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
// Ticks a view about 30 times a second while started. While its window gets
// the display's frames the ticks ride them: a tick and the paint it asks for
// then share one wake-up of the message thread, and the window's own timer
// adds none. A window that gets no frames (one in memory, or frames that
// stop) ticks from a timer, as it would without them.
class FrameTicker : private juce::Timer
{
public:
    static constexpr int kPeriodMs = 33;

    FrameTicker (juce::Component& view, std::function<void()> tick);
    ~FrameTicker() override;

    void start();
    void stop();
    bool isTicking() const noexcept { return ticking; }
    bool ridesFrames() const noexcept { return onFrames; }

    // A frame of the display came (the window's frames call it).
    void frameArrived();

private:
    void timerCallback() override;
    void tickFromTimer();

    // While frames come the timer only watches for them to stop, a few times a second.
    static constexpr int kWatchMs = 250;
    static constexpr double kStoppedMs = 200.0;

    std::function<void()> tick;
    FramePacer pacer { (double) kPeriodMs };
    bool ticking = false;
    bool onFrames = false;
    juce::VBlankAttachment frames;
};
} // namespace ui
