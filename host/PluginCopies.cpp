#include "PluginCopies.h"

#include "HostError.h"

namespace host
{
namespace
{
// The URI of the first plug-in a bundle's manifest declares.
juce::String uriInBundle (const juce::File& bundle)
{
    auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    for (int start = manifest.indexOfChar ('<'); start >= 0; start = manifest.indexOfChar (start + 1, '<'))
    {
        auto end = manifest.indexOfChar (start, '>');
        if (end < 0)
            break;
        auto rest = manifest.substring (end + 1).trimStart();
        if (rest.startsWith ("a lv2:Plugin") || rest.startsWith ("a <http://lv2plug.in/ns/lv2core#Plugin>"))
            return manifest.substring (start + 1, end);
    }
    return {};
}

// Only the format in use is added: the LV2 format reads every installed
// bundle's metadata when it starts, which takes seconds.
juce::AudioPluginFormat* addFormat (juce::AudioPluginFormatManager& formats, bool lv2)
{
    if (lv2)
        formats.addFormat (new juce::LV2PluginFormat());
    else
        formats.addFormat (new juce::VST3PluginFormat());
    return formats.getFormat (0);
}

bool tryLayout (juce::AudioPluginInstance& copy, int ins, int outs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (ins));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outs));
    return copy.getBusCount (true) == 1 && copy.getBusCount (false) == 1 && copy.setBusesLayout (layout);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& copy, const juce::String& id)
{
    // A hosted VST3 names its parameters by number: JUCE's wrapper derives
    // the number from the id's hash (top bit cleared).
    const auto hashed = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    for (auto* parameter : copy.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == id || withId->getParameterID() == hashed)
                return parameter;
    return nullptr;
}

void loadState (juce::AudioPluginInstance& copy, const TrackSpec& track)
{
    juce::MemoryBlock state;
    if (! track.stateFile.existsAsFile() || ! track.stateFile.loadFileAsData (state) || state.isEmpty())
        throw HostError ("track \"" + track.name + "\": cannot read state file " + track.stateFile.getFullPathName());
    copy.setStateInformation (state.getData(), (int) state.getSize());
}

// A hosted VST3 hands program and parameter changes to the plug-in with the
// next processing call, the program change last; an empty block delivers
// them now, so that a preset is in before single parameters go on top of it.
void deliverChanges (juce::AudioPluginInstance& copy)
{
    juce::AudioBuffer<float> empty (juce::jmax (1, copy.getTotalNumInputChannels(), copy.getTotalNumOutputChannels()), 0);
    juce::MidiBuffer midi;
    copy.processBlock (empty, midi);
}

void loadPreset (juce::AudioPluginInstance& copy, const TrackSpec& track)
{
    for (int i = 0; i < copy.getNumPrograms(); ++i)
        if (copy.getProgramName (i) == track.preset)
        {
            // The VST3 wrapper ignores program 0 while the plug-in reports 0
            // as current, which a restored state may do with edited values;
            // going through another program first makes the load happen.
            if (i == 0 && copy.getCurrentProgram() == 0 && copy.getNumPrograms() > 1)
            {
                copy.setCurrentProgram (1);
                deliverChanges (copy);
            }
            copy.setCurrentProgram (i);
            deliverChanges (copy);
            return;
        }
    throw HostError ("track \"" + track.name + "\": unknown preset \"" + track.preset + "\"");
}

void setParameters (juce::AudioPluginInstance& copy, const TrackSpec& track)
{
    for (auto& [id, value] : track.params)
    {
        auto* parameter = findParameter (copy, id);
        if (parameter == nullptr)
            throw HostError ("track \"" + track.name + "\": unknown parameter id \"" + id + "\"");
        // Values are given as the plug-in's own text reads them ("6" dB,
        // priority "1", "on"), so the plug-in does the conversion.
        auto text = value.isBool() ? juce::String ((bool) value ? "1" : "0") : value.toString();
        parameter->setValueNotifyingHost (parameter->getValueForText (text));
    }
}
} // namespace

PluginLoader::PluginLoader (const juce::String& plugin)
{
    juce::String identifier = plugin;
    juce::AudioPluginFormat* format = nullptr;
    if (isPluginUri (plugin))
    {
        format = addFormat (formats, true);
    }
    else
    {
        juce::File file (plugin);
        if (! file.exists())
            throw HostError ("plug-in not found: " + plugin);
        if (file.hasFileExtension ("lv2"))
        {
            format = addFormat (formats, true);
            identifier = uriInBundle (file);
            if (identifier.isEmpty())
                throw HostError ("no LV2 plug-in declared in " + file.getChildFile ("manifest.ttl").getFullPathName());
            juce::FileSearchPath paths (format->getDefaultLocationsToSearch());
            paths.addIfNotAlreadyThere (file.getParentDirectory());
            format->searchPathsForPlugins (paths, false, false);
        }
        else
        {
            format = addFormat (formats, false);
        }
    }
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);
    if (found.isEmpty())
        throw HostError ("plug-in does not load: " + plugin);
    description = *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::makeCopy (double sampleRate, int blockSize)
{
    juce::String error;
    auto copy = formats.createPluginInstance (description, sampleRate, blockSize, error);
    if (copy == nullptr)
        throw HostError ("plug-in does not load: " + description.fileOrIdentifier
                         + (error.isNotEmpty() ? " (" + error + ")" : juce::String()));
    return copy;
}

void setUpCopy (juce::AudioPluginInstance& copy, const TrackSpec& track, int fileChannels,
                double sampleRate, int blockSize)
{
    // Mono files use the mono-in/stereo-out layout; a plug-in that refuses it
    // gets the file through its stereo input, any other keeps its own layout.
    if (! tryLayout (copy, fileChannels, 2))
        tryLayout (copy, 2, 2);

    juce::AudioProcessor::TrackProperties properties;
    properties.name = track.name;   // a String in JUCE 7, an optional in JUCE 8
    copy.updateTrackProperties (properties);

    copy.setRateAndBufferSizeDetails (sampleRate, blockSize);
    copy.prepareToPlay (sampleRate, blockSize);

    if (track.stateFile != juce::File())
        loadState (copy, track);
    if (track.preset.isNotEmpty())
        loadPreset (copy, track);
    setParameters (copy, track);
    deliverChanges (copy);
}

int rankOf (juce::AudioPluginInstance& copy)
{
    // The host's parameter copy is not refreshed after a program change, so
    // the rank is read from the plug-in's own saved state: for a hosted VST3
    // that is the component state inside the host's XML wrapper.
    juce::MemoryBlock hostState;
    copy.getStateInformation (hostState);
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr)
        return 0;

    juce::MemoryBlock component;
    if (! component.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText()))
        return 0;
    auto state = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    if (state == nullptr || ! state->hasTagName ("VOTH6PriorityState"))
        return 0;
    for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "rank")
            return juce::jlimit (0, 7, param->getIntAttribute ("value")) + 1;
    return 0;
}
} // namespace host
