#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace ql
{
// The one clock behind "playing" and "idle": the audio thread stamps each
// block with it and the views compare against it. Tests hold it still so
// that what a copy shows never depends on how fast the machine is.
class Clock
{
public:
    static double nowMs() noexcept
    {
        const auto held = heldMs().load (std::memory_order_relaxed);
        return held >= 0.0 ? held : juce::Time::getMillisecondCounterHiRes();
    }

    // Holds the clock at ms (>= 0) until released; negative releases it.
    static void hold (double ms) noexcept { heldMs().store (ms, std::memory_order_relaxed); }
    static void release() noexcept { hold (-1.0); }

    // The held time, or a negative value while the clock runs.
    static double heldAt() noexcept { return heldMs().load (std::memory_order_relaxed); }

private:
    static std::atomic<double>& heldMs() noexcept
    {
        static std::atomic<double> held { -1.0 };
        return held;
    }
};

// Holds the clock for a scope; advance() moves the held time on. The clock
// goes back to how it was (running, or held elsewhere) at the end.
class ScopedHeldClock
{
public:
    explicit ScopedHeldClock (double startMs = 1.0e6) : ms (startMs), before (Clock::heldAt()) { Clock::hold (ms); }
    ~ScopedHeldClock() { Clock::hold (before); }

    void advance (double deltaMs) noexcept { Clock::hold (ms += deltaMs); }
    double now() const noexcept { return ms; }

private:
    double ms;
    const double before;
    JUCE_DECLARE_NON_COPYABLE (ScopedHeldClock)
};
} // namespace ql
