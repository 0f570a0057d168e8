/*
 * Hosts one copy of the effect: the constructor caches raw parameter pointers, claims a registry
 * slot and starts a 66 ms timer that runs the registry sync, and host calls for programs, state
 * and track names go through the preset bank and the state tree under stateLock. Each copy carries
 * a random nonzero id, kept in an atomic for lock-free readers and mirrored into the state tree so
 * saved state carries it. currentParams gathers every parameter the engine needs without locks,
 * reading the target list from whichever half of a double buffer the sync last completed.
 */
#include "PluginProcessor.h"

#include "StateAccess.h"
#include "StateBlock.h"
#include "StateIds.h"
#include "compat/JuceCompat.h"
#include "editor/PluginEditor.h"

#include <cstdlib>

namespace
{
// Handed to the bank as the ids a preset load leaves alone, so loading a preset never touches the
// EQ.
juce::StringArray eqIdList()
{
    juce::StringArray ids;
    for (const auto* id : ql::kEqIds)
        ids.add (id);
    return ids;
}
} // namespace

PriorityProcessor::PriorityProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, ql::stateIds().stateType, createLayout()),
      bank (apvts, presets::factoryPresets(), eqIdList(), stateLock)
{
    // Pointers and defaults are cached once here; rawDefaults holds plain units, converted from
    // the normalised default, because rawValue substitutes them for a raw value that is not a
    // number.
    for (size_t i = 0; i < ql::kParamIds.size(); ++i)
    {
        const auto* parameter = apvts.getParameter (ql::kParamIds[i]);
        raw[i] = apvts.getRawParameterValue (ql::kParamIds[i]);
        rawDefaults[i] = parameter->convertFrom0to1 (parameter->getDefaultValue());
    }

    for (size_t k = 0; k < ql::kNumBands; ++k)
    {
        meterBandDb[k].store (0.0f);
        meterMaskerDb[k].store (0.0f);
        meterCutDb[k].store (0.0f);
    }

    // claimSlot returns -1 when all slots are taken; the sync and track-name updates then do
    // nothing for this copy.
    slotIndex = ql::claimSlot (*network);
    setCopyId (drawCopyId());
    // Runs the sync at once, so the slot gets this copy's id, rank and EQ before the first timer
    // tick.
    timerCallback();
    startTimer (66);
}

PriorityProcessor::~PriorityProcessor()
{
    // stopTimer from another thread does not wait for a callback in progress.
    teardownLock = ql::lockMessageThreadFromHostThread();

    stopTimer();
    ql::releaseSlot (*network, slotIndex);
}

juce::AudioProcessorValueTreeState::ParameterLayout PriorityProcessor::createLayout()
{
    return ql::createParameterLayout();
}

int64_t PriorityProcessor::drawCopyId()
{
    juce::Random random;
    random.setSeedRandomly();

    int64_t id = 0;
    // Zero is rerolled because a uid of 0 means no copy to CopyRef and stillHolds, and a restored
    // id of 0 is treated as absent; the mask clears the top two bits, so the id is positive.
    while (id == 0)
        id = random.nextInt64() & 0x3fffffffffffffffLL;

    return id;
}

void PriorityProcessor::setCopyId (int64_t newId)
{
    // The atomic and the tree property change together under the state lock, so a state save never
    // pairs the tree with a different id.
    const juce::ScopedLock lock (stateLock);
    uid.store (newId);
    apvts.state.setProperty (ql::stateIds().uid, juce::String (newId), nullptr);
}

const juce::String PriorityProcessor::getName() const { return "VOTH6 Quillet"; }
void PriorityProcessor::releaseResources() {}
double PriorityProcessor::getTailLengthSeconds() const { return 0.0; }
bool PriorityProcessor::acceptsMidi() const { return false; }
bool PriorityProcessor::producesMidi() const { return false; }
bool PriorityProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* PriorityProcessor::createEditor() { return new PriorityEditor (*this); }
bool PriorityProcessor::hasEditor() const { return true; }

bool PriorityProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    // Input and output must match, except that mono in with stereo out is also accepted; stereo in
    // with mono out is refused.
    return in == out || (in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo());
}

// Reports at least one program even when the bank is empty.
int PriorityProcessor::getNumPrograms() { return juce::jmax (1, (int) bank.presets.size()); }

int PriorityProcessor::getCurrentProgram()
{
    const ql::ScopedStateAccess access (stateLock);
    // The bank reports -1 when no preset was loaded; the host is given 0 instead.
    return juce::jmax (0, bank.current());
}

// The preset bar loads through here as well, so the host hears of every
// load the same way: the parameters as gestures, then the program.
void PriorityProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= (int) bank.presets.size())
        return;

    {
        // The lock covers only the load; it is released before the host is told of the program
        // change.
        const ql::ScopedStateAccess access (stateLock);
        bank.load (index);
    }

    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

const juce::String PriorityProcessor::getProgramName (int index)
{
    if (index < 0 || index >= (int) bank.presets.size())
        return {};

    const auto& preset = bank.presets[(size_t) index];
    return preset.category + ": " + preset.name;
}

void PriorityProcessor::changeProgramName (int, const juce::String&) {}

void PriorityProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const ql::ScopedStateAccess access (stateLock);
    const auto state = apvts.copyState();

    // An invalid copy leaves destData unchanged.
    if (! state.isValid())
        return;

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void PriorityProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto state = ql::readStateBlock (data, sizeInBytes, ql::stateIds().stateType);

    if (! state.isValid())
        return;

    const ql::ScopedStateAccess access (stateLock);
    apvts.replaceState (state);
    bank.restored();

    // A property that is missing or not a number parses as 0; the copy then keeps its current id
    // and writes it into the restored tree.
    const auto restoredId = (int64_t) std::atoll (apvts.state.getProperty (ql::stateIds().uid).toString().toRawUTF8());

    if (restoredId != 0)
        uid.store (restoredId);
    else
        apvts.state.setProperty (ql::stateIds().uid, juce::String (uid.load()), nullptr);

    // No "targets" text equals this, so the next sync parses the restored list.
    targetsText = juce::String::charToString ((juce::juce_wchar) 1);

    // Runs the sync now, which also redraws the id if another copy restored from the same state
    // already holds it.
    timerCallback();
}

void PriorityProcessor::updateTrackProperties (const TrackProperties& properties)
{
    if (slotIndex < 0)
        return;

    auto& slot = network->slots[(size_t) slotIndex];
    // The name is built outside the spin lock, so the lock is held only for the swap.
    auto name = compat::trackNameOf (properties);

    const juce::SpinLock::ScopedLockType lock (slot.nameLock);
    slot.name.swapWith (name);
}

PriorityProcessor::Params PriorityProcessor::currentParams() const noexcept
{
    Params p;

    const auto rankIndex = (int) rawValue (ql::param::rank);
    // Maps the choice index 0..7 to rank 1..8, clamping out-of-range values: index 3 gives rank 4,
    // a negative index gives 1.
    p.rank = rankIndex < 0 ? 1 : juce::jmin (rankIndex, 7) + 1;
    p.depthDb = rawValue (ql::param::depth);
    p.sensitivity = rawValue (ql::param::sensitivity) * 0.01;
    p.speed = rawValue (ql::param::speed) * 0.01;
    p.focus = rawValue (ql::param::focus) * 0.01;
    p.lowHz = rawValue (ql::param::low);
    p.highHz = rawValue (ql::param::high);
    p.style = rawValue (ql::param::style) * 0.01;

    // The EQ parameters stand in kEqIds order from "eq_on" on.
    constexpr auto firstEqParameter = ql::param::eqOn;
    for (size_t k = 0; k < ql::kEqSize; ++k)
        p.eq[k] = rawValue (firstEqParameter + k);

    // A flip while copying would mix two lists; copy again until the half
    // stayed active throughout (flips happen at most once per sync).
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const auto half = targetHalf.load();
        p.targetCount = targetCounts[half].load();

        for (size_t i = 0; i < kMaxTargets; ++i)
            p.targets[i] = targetUids[half][i].load();

        if (targetHalf.load() == half)
            break;
    }

    return p;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PriorityProcessor();
}
