/*
 * Loads factory presets onto the parameter tree: every ranged parameter whose id is not in keepIds
 * returns to its default, then the preset's own values apply, each change sent as a full host
 * gesture. A load records the preset index in the state tree and snapshots the normalised values
 * of the non-kept parameters; restored() retakes that snapshot after a state restore. The owner's
 * lock is shared, so loads, current() and restores are serialised with the owner's other
 * state-tree work.
 */
#include "Presets.h"

#include "StateIds.h"

namespace presets
{
Bank::Bank (juce::AudioProcessorValueTreeState& state, std::vector<Preset> presetList, juce::StringArray idsToKeep,
            juce::CriticalSection& treeLock)
    : apvts (state), presets (std::move (presetList)), keepIds (std::move (idsToKeep)), lock (treeLock)
{
    // "compare" and "gain_match" are always kept; the contains check stops a caller's list from
    // gaining duplicates.
    for (const auto* id : { "compare", "gain_match" })
        if (! keepIds.contains (id))
            keepIds.add (id);
}

void Bank::setWithGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    // setValue alone notifies no one; sending the value-changed message reaches the parameter's
    // listeners, the host included, and the begin/end pair makes each change one gesture.
    parameter.beginChangeGesture();
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
    parameter.endChangeGesture();
}

void Bank::load (int index)
{
    if (index < 0 || index >= (int) presets.size())
        return;

    const juce::ScopedLock scopedLock (lock);

    // Resetting first lets a preset list only the values that differ from the defaults.
    for (auto* p : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! keepIds.contains (ranged->paramID))
                setWithGesture (*ranged, ranged->getDefaultValue());

    // Preset values are plain units converted to normalised; an id with no parameter is skipped,
    // e.g. "rank" 0 becomes choice index 0, which currentParams reads as rank 1.
    for (const auto& v : presets[(size_t) index].values)
        if (auto* parameter = apvts.getParameter (v.id))
            setWithGesture (*parameter, parameter->convertTo0to1 (v.value));

    apvts.state.setProperty (ql::stateIds().preset, index, nullptr);
    // Taken after every value has been set, so the snapshot matches what the preset produced.
    snapshot = values();
}

std::vector<float> Bank::values() const
{
    std::vector<float> result;

    // Order follows the processor's parameter list, so snapshots from different calls line up
    // entry by entry.
    for (auto* p : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! keepIds.contains (ranged->paramID))
                result.push_back (ranged->getValue());

    return result;
}

int Bank::current() const
{
    const juce::ScopedLock scopedLock (lock);
    const auto property = apvts.state.getProperty (ql::stateIds().preset);
    // A tree that has never had a preset loaded has no property and reports -1.
    return property.isVoid() ? -1 : (int) property;
}

void Bank::restored()
{
    const juce::ScopedLock scopedLock (lock);
    snapshot = values();
}

std::vector<Preset> factoryPresets()
{
    // Percent parameters are given as 0..100 ("speed" 60 is read as 0.6 by currentParams);
    // "Default" lists nothing, so it leaves every non-kept parameter at its default.
    return {
        { "Start", "Default (Priority 4)", {} },
        { "Vocals", "Lead Vocal (Priority 1)", { { "rank", 0 } } },
        { "Vocals", "Duet Partner", { { "rank", 1 }, { "depth", 3 }, { "speed", 60 } } },
        { "BGV", "Background Vocals", { { "rank", 2 }, { "depth", 3.5f }, { "low", 150 }, { "focus", 30 } } },
        { "Drums", "Kick", { { "rank", 1 }, { "depth", 2 }, { "high", 6000 } } },
        { "Drums", "Snare", { { "rank", 1 }, { "depth", 2 }, { "low", 120 } } },
        { "Drums", "Overheads & Room", { { "rank", 4 }, { "depth", 4 }, { "low", 200 }, { "speed", 70 } } },
        { "Bass", "Bass Under Kick", { { "rank", 2 }, { "depth", 5 }, { "low", 30 }, { "high", 600 }, { "speed", 90 }, { "focus", 55 } } },
        { "Bass", "Synth Bass", { { "rank", 2 }, { "depth", 4 }, { "low", 30 }, { "high", 2500 }, { "speed", 75 } } },
        { "Guitar", "Rhythm Guitar", { { "rank", 4 }, { "depth", 4 }, { "low", 150 } } },
        { "Guitar", "Guitar Solo", { { "rank", 1 }, { "depth", 2 } } },
        { "Guitar", "Acoustic Strum", { { "rank", 4 }, { "depth", 5 }, { "low", 120 }, { "focus", 30 } } },
        { "Keys", "Piano & Keys", { { "rank", 4 }, { "depth", 4 }, { "low", 100 } } },
        { "Keys", "Pads & Strings", { { "rank", 5 }, { "depth", 6 }, { "focus", 20 }, { "speed", 30 } } },
        { "Synth", "Lead Synth", { { "rank", 2 }, { "depth", 3 } } },
        { "FX", "Reverb & Delay Returns", { { "rank", 7 }, { "depth", 8 }, { "focus", 20 }, { "style", 30 }, { "speed", 40 } } },
        { "FX", "Classic Volume Duck", { { "rank", 5 }, { "depth", 6 }, { "style", 100 }, { "speed", 60 } } },
        { "Mix Bus", "Gentle Make Room", { { "rank", 4 }, { "depth", 2 }, { "speed", 35 }, { "focus", 25 } } },
        { "Mix Bus", "Music Bed Under Voice", { { "rank", 7 }, { "depth", 10 }, { "style", 60 }, { "speed", 40 }, { "sensitivity", 65 } } },
    };
}
} // namespace presets
