#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace testing_support
{
// Runs the message loop until done() holds, for at most boundMs of wall time
// (a bound that only a hang reaches). Returns done().
inline bool dispatchUntil (const std::function<bool()>& done, double boundMs = 20000.0)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + boundMs;
    while (! done() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    return done();
}

// Delivers every message posted so far (a click's command, an async update):
// the queue is first in, first out, so a marker posted now runs after them.
inline bool dispatchPending()
{
    auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    return dispatchUntil ([reached] { return *reached; });
}
} // namespace testing_support
