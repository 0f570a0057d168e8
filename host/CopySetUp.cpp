#include "CopySetUp.h"

#include "HostError.h"
#include "ParameterSetting.h"
#include "RegularFile.h"

#include <cmath>

namespace host
{
namespace
{
bool tryLayout (juce::AudioPluginInstance& copy, int ins, int outs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (ins));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outs));
    return copy.getBusCount (true) == 1 && copy.getBusCount (false) == 1 && copy.setBusesLayout (layout);
}

// A hosted copy takes parameter changes with its next processing call (an
// LV2 copy only then); an empty block delivers them now.
void deliverChanges (juce::AudioPluginInstance& copy)
{
    juce::AudioBuffer<float> empty (juce::jmax (1, copy.getTotalNumInputChannels(), copy.getTotalNumOutputChannels()), 0);
    juce::MidiBuffer midi;
    copy.processBlock (empty, midi);
}

void loadPreset (juce::AudioPluginInstance& copy, const TrackSpec& track)
{
    juce::StringArray names;
    for (int i = 0; i < copy.getNumPrograms(); ++i)
        names.add (copy.getProgramName (i));
    const auto index = names.indexOf (track.preset);
    if (index < 0)
        throw HostError ("track \"" + track.name + "\": unknown preset \"" + track.preset + "\"; the presets are \""
                         + names.joinIntoString ("\", \"") + "\"");

    // A VST3 wrapper ignores a request for the program it counts as current,
    // which a restored state with edited values may well be; another program
    // first makes the load happen.
    if (names.size() > 1)
        copy.setCurrentProgram (index == 0 ? 1 : 0);
    copy.setCurrentProgram (index);
}

// A VST3 channel name holds 127 UTF-16 units, and JUCE 7's VST3 host writes
// a longer one past the plug-in's buffer; a DAW shortens it too.
juce::String nameThatFits (juce::String name)
{
    while (juce::CharPointer_UTF16::getBytesRequiredFor (name.getCharPointer()) > 127 * 2)
        name = name.dropLastCharacters (1);
    return name;
}

bool sameNumber (double a, double b)
{
    return std::abs (a - b) <= 1.0e-4 * juce::jmax (1.0, std::abs (b));
}

// Where the copy's state says a parameter sits at the given normalised value.
double plainAt (juce::AudioPluginInstance& copy, const ParameterSetting& setting, float normalised)
{
    setting.parameter->setValueNotifyingHost (normalised);
    deliverChanges (copy);
    return stateOf (copy).plainValue (setting.id).value_or (0.0);
}

[[noreturn]] void refuse (juce::AudioPluginInstance& copy, const TrackSpec& track, const ParameterSetting& setting)
{
    const auto low = plainAt (copy, setting, 0.0f), high = plainAt (copy, setting, 1.0f);
    throw HostError ("track \"" + track.name + "\": parameter \"" + setting.id + "\" cannot be " + setting.writtenText()
                     + ": it takes " + allowedText (setting, low, high));
}

// The plug-in snaps a number to its step and clamps it to its range; a
// clamped number was out of range, and the end it was clamped to is the
// value now held.
void checkHeld (juce::AudioPluginInstance& copy, const TrackSpec& track, const ParameterSetting& setting, const PluginState& state)
{
    const auto held = state.plainValue (setting.id);
    if (setting.isChoice())
    {
        if (held.has_value() && juce::roundToInt (*held) != setting.choice)
            throw HostError ("track \"" + track.name + "\": the plug-in did not take " + setting.writtenText()
                             + " for parameter \"" + setting.id + "\"");
        return;
    }
    if (! setting.number.has_value())
        refuse (copy, track, setting);
    if (! held.has_value() || sameNumber (*held, *setting.number))
        return;

    const auto normalised = setting.normalised();
    if ((normalised >= 1.0f && *setting.number > *held) || (normalised <= 0.0f && *setting.number < *held))
        refuse (copy, track, setting);
}

void checkStateTaken (juce::AudioPluginInstance& copy, const TrackSpec& track, const juce::MemoryBlock& savedState)
{
    const auto saved = readPluginState (savedState).uid();
    if (saved.getLargeIntValue() != 0 && stateOf (copy).uid() != saved)
        throw HostError ("track \"" + track.name + "\": the plug-in did not take the state in " + track.stateFile.getFullPathName());
}
} // namespace

juce::MemoryBlock readStateFile (const TrackSpec& track, PluginState::Wrapper format)
{
    juce::MemoryBlock saved;
    if (track.stateFile == juce::File())
        return saved;
    const RegularFile file (track.stateFile, "track \"" + track.name + "\": state file");
    const auto what = file.subject();
    saved = file.readAll (kMostStateBytes);
    if (saved.isEmpty())
        throw HostError (what + " is empty");

    const auto state = readPluginState (saved);
    if (state.xml == nullptr)
        throw HostError (what + " holds no saved state of this plug-in");
    if (state.wrapper != format)
        throw HostError (what + " was saved through the " + wrapperName (state.wrapper) + " build; this run loads the "
                         + wrapperName (format) + " build");
    return format == PluginState::Wrapper::vst3 ? state.asVst3State() : saved;
}

void setUpCopy (juce::AudioPluginInstance& copy, const TrackSpec& track, const juce::MemoryBlock& savedState,
                int fileChannels, double sampleRate, int blockSize)
{
    // Mono files use the mono-in/stereo-out layout; a plug-in that refuses it
    // gets the file through its stereo input, any other keeps its own layout.
    if (! tryLayout (copy, fileChannels, 2))
        tryLayout (copy, 2, 2);

    juce::AudioProcessor::TrackProperties properties;
    properties.name = nameThatFits (track.name);   // a String in JUCE 7, an optional in JUCE 8
    copy.updateTrackProperties (properties);

    // A hosted VST3 copy takes a program change only with a processing call,
    // and then after any parameter that came with it: so it is prepared once
    // to take the preset before the single parameters go on top.
    copy.setRateAndBufferSizeDetails (sampleRate, blockSize);
    copy.prepareToPlay (sampleRate, blockSize);
    if (! savedState.isEmpty())
        copy.setStateInformation (savedState.getData(), (int) savedState.getSize());
    if (track.preset.isNotEmpty())
        loadPreset (copy, track);
    deliverChanges (copy);

    std::vector<ParameterSetting> settings;
    for (auto& [id, value] : track.params)
        settings.push_back (readSetting (copy, track.name, id, value));
    for (auto& setting : settings)
        if (setting.isChoice() || setting.number.has_value())
            setting.parameter->setValueNotifyingHost (setting.normalised());
    deliverChanges (copy);

    if (! savedState.isEmpty())
        checkStateTaken (copy, track, savedState);
    const auto state = stateOf (copy);
    for (auto& setting : settings)
        checkHeld (copy, track, setting, state);

    // Prepared again now that every value is in, as a DAW starts a restored
    // project: the copy starts at the set values instead of gliding to them.
    copy.releaseResources();
    copy.prepareToPlay (sampleRate, blockSize);
}

PluginState stateOf (juce::AudioPluginInstance& copy)
{
    juce::MemoryBlock hostedState;
    copy.getStateInformation (hostedState);
    return readPluginState (hostedState);
}
} // namespace host
