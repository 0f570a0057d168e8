/*
 * Runs on the message thread, keeping this copy's parameters and its registry slot in step. Each
 * sync redraws a duplicated id, applies the rank and EQ requests other copies left in the slot,
 * publishes uid, rank and EQ, and, when the state tree's targets text has changed, parses it into
 * the idle half of a double buffer and flips targetHalf so currentParams on the audio thread sees
 * one complete list. The other methods let views read another copy's EQ and name and post requests
 * to it.
 */
#include "PluginProcessor.h"
#include "StateIds.h"

#include <cstdlib>

// Sets and notifies without a begin/end gesture, unlike the bank's preset loads.
void PriorityProcessor::setParameterNow (const juce::String& id, float plainValue)
{
    if (auto* parameter = apvts.getParameter (id))
    {
        const auto normalised = parameter->convertTo0to1 (plainValue);
        parameter->setValue (normalised);
        parameter->sendValueChangedMessageToListeners (normalised);
    }
}

void PriorityProcessor::timerCallback()
{
    if (slotIndex < 0)
        return;

    auto& slot = network->slots[(size_t) slotIndex];

    // Two copies restored from one saved state share an id: the later one redraws.
    for (int i = 0; i < ql::kNumSlots; ++i)
    {
        if (i == slotIndex)
            continue;

        const auto& other = network->slots[(size_t) i];

        // Of two copies sharing an id, the one with the higher join number joined later and
        // redraws: with join numbers 3 and 5, the copy with 5 redraws.
        if (other.used.load() != 0 && other.uid.load() == uid.load()
            && other.joinNumber.load() < slot.joinNumber.load())
        {
            setCopyId (drawCopyId());
            break;
        }
    }

    slot.uid.store (uid.load());

    // exchange consumes the request, so it applies once; a request of 3 sets choice index 2.
    if (const auto requested = slot.requestedRank.exchange (0); requested >= 1)
        setParameterNow ("rank", (float) (requested - 1));

    // Published after the request is applied, so other copies see the new rank.
    slot.rank.store (currentParams().rank);

    for (size_t k = 0; k < ql::kEqSize; ++k)
        if (slot.eqRequestFlags[k].exchange (0) != 0)
            setParameterNow (ql::kEqIds[k], slot.requestedEq[k].load());

    const auto eq = currentParams().eq;
    for (size_t k = 0; k < ql::kEqSize; ++k)
        slot.publishedEq[k].store (eq[k]);

    // Parameter changes above notify the host, so the state lock is taken
    // only here, around the state tree.
    const juce::ScopedLock lock (stateLock);
    const auto text = apvts.state.getProperty (ql::stateIds().targets).toString();

    // An unchanged list skips the parse and leaves the active half alone.
    if (text == targetsText)
        return;

    targetsText = text;
    const auto list = getTargets();
    // Writes only the half the audio thread is not reading; targets beyond kMaxTargets (16) are
    // dropped.
    const auto half = 1 - targetHalf.load();
    const auto count = juce::jmin (list.size(), kMaxTargets);

    for (int i = 0; i < count; ++i)
        targetUids[half][i].store (list[i]);

    targetCounts[half].store (count);
    // The flip comes after the ids and count are stored, so a reader that loads the new half finds
    // them complete.
    targetHalf.exchange (half);
    slot.targetCount.store (count);
}

juce::Array<int64_t> PriorityProcessor::getTargets() const
{
    juce::String text;
    {
        const juce::ScopedLock lock (stateLock);
        text = apvts.state.getProperty (ql::stateIds().targets).toString();
    }

    juce::Array<int64_t> list;

    // The list is comma-separated; empty pieces are skipped, so "12,,34" gives 12 and 34, and a
    // piece that is not a number reads as 0.
    for (const auto& piece : juce::StringArray::fromTokens (text, ",", {}))
        if (piece.isNotEmpty())
            list.add ((int64_t) std::atoll (piece.toRawUTF8()));

    return list;
}

std::array<float, ql::kEqSize> PriorityProcessor::eqOf (int slot) const
{
    if (slot < 0 || slot == slotIndex)
        return currentParams().eq;

    const auto& other = network->slots[(size_t) slot];
    std::array<float, ql::kEqSize> eq {};

    for (size_t k = 0; k < ql::kEqSize; ++k)
        eq[k] = other.eqRequestFlags[k].load() != 0 ? other.requestedEq[k].load()
                                                    : other.publishedEq[k].load();
    return eq;
}

void PriorityProcessor::requestEq (int slot, int index, float value)
{
    if (index < 0 || index >= ql::kEqSize)
        return;

    if (slot >= 0 && slot != slotIndex)
    {
        // The value lands before the flag, so the owner never takes a stale value.
        auto& other = network->slots[(size_t) slot];
        other.requestedEq[(size_t) index].store (value);
        other.eqRequestFlags[(size_t) index].store (1);
        return;
    }

    // A negative slot or this copy's own slot changes the parameter directly.
    setParameterNow (ql::kEqIds[(size_t) index], value);
}

void PriorityProcessor::requestRank (int slot, int rank)
{
    // Ranks are clamped to 1..8: a request of 9 becomes 8.
    const auto r = juce::jlimit (1, 8, rank);

    if (slot >= 0 && slot != slotIndex)
    {
        auto& other = network->slots[(size_t) slot];
        other.requestedRank.store (r);
        // Stored in rank as well, so views show the new rank before the owner's sync applies it as
        // choice index r - 1.
        other.rank.store (r);
        return;
    }

    setParameterNow ("rank", (float) (r - 1));

    if (slotIndex >= 0)
        network->slots[(size_t) slotIndex].rank.store (r);
}

juce::String PriorityProcessor::nameOf (int slot) const
{
    const auto& s = network->slots[(size_t) slot];
    const juce::SpinLock::ScopedLockType lock (s.nameLock);
    // An unnamed copy shows its join number, so the third copy to join is "Track 3".
    return s.name.isNotEmpty() ? s.name : "Track " + juce::String (s.joinNumber.load());
}
