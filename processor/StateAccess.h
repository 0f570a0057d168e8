#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace ql
{
// Held by every host call that reads or writes the state tree (state get and
// set, programs). Such calls come on any thread, while the message thread
// runs the parameter tree's flush, the sync and the views, which touch the
// same tree and walk the same listener lists. Off the message thread the call
// therefore holds the message manager's lock, so the message thread waits
// between two messages until the call is done; then the state lock, which
// orders host threads among themselves when no message thread runs at all.
// Taken in that order and never the other way round, and nothing of ours
// holds the state lock while it waits for the message thread.
class ScopedStateAccess
{
public:
    explicit ScopedStateAccess (const juce::CriticalSection& stateLock);

private:
    std::unique_ptr<juce::MessageManagerLock> messageThread;
    const juce::ScopedLock state;
};

// The message manager's lock for a host thread; null on the message thread
// or when there is no message manager.
std::unique_ptr<juce::MessageManagerLock> lockMessageThreadFromHostThread();
} // namespace ql
