/*
 * Takes the message manager's lock only on a host thread while a message manager exists, then the
 * state lock, in member declaration order.
 */
#include "StateAccess.h"

namespace ql
{
std::unique_ptr<juce::MessageManagerLock> lockMessageThreadFromHostThread()
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
        || juce::MessageManager::existsAndIsCurrentThread())
        return nullptr;

    return std::make_unique<juce::MessageManagerLock>();
}

ScopedStateAccess::ScopedStateAccess (const juce::CriticalSection& stateLock)
    : messageThread (lockMessageThreadFromHostThread()), state (stateLock)
{
}
} // namespace ql
