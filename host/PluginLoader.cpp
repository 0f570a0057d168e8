#include "PluginLoader.h"

#include "HostError.h"
#include "Session.h"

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

// The folders beyond the LV2 format's own (~/.lv2 and the system's), which
// it reads when it starts: those in LV2_PATH, the folder of the bundle built
// here and that of the bundle asked for. Reading a folder twice makes the
// loader warn about every plug-in in it.
juce::FileSearchPath extraLv2Folders (juce::AudioPluginFormat& format, const juce::File& bundle)
{
    juce::Array<juce::File> folders;
    for (auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("LV2_PATH", {}), ":", ""))
        if (folder.isNotEmpty())
            folders.add (juce::File::getCurrentWorkingDirectory().getChildFile (folder));
    if (juce::String (QUILLET_BUILT_LV2).isNotEmpty())
        folders.add (juce::File (QUILLET_BUILT_LV2).getParentDirectory());
    if (bundle != juce::File())
        folders.add (bundle.getParentDirectory());

    const juce::FileSearchPath own (format.getDefaultLocationsToSearch());
    juce::FileSearchPath extra;
    for (auto& folder : folders)
    {
        bool known = false;
        for (int i = 0; i < own.getNumPaths(); ++i)
            known = known || own[i] == folder;
        if (! known)
            extra.addIfNotAlreadyThere (folder);
    }
    return extra;
}
} // namespace

bool isLv2Plugin (const juce::String& plugin)
{
    return isPluginUri (plugin) || juce::File::createFileWithoutCheckingPath (plugin).hasFileExtension ("lv2");
}

PluginLoader::PluginLoader (const juce::String& plugin) : lv2 (isLv2Plugin (plugin))
{
    juce::String identifier = plugin;
    juce::File bundle;
    if (! isPluginUri (plugin))
    {
        bundle = juce::File (plugin);
        if (! bundle.exists())
            throw HostError ("plug-in not found: " + plugin);
    }

    // Only the format in use is added: the LV2 format reads every installed
    // bundle's metadata when it starts, which takes seconds.
    if (lv2)
        formats.addFormat (new juce::LV2PluginFormat());
    else
        formats.addFormat (new juce::VST3PluginFormat());
    auto* format = formats.getFormat (0);

    juce::FileSearchPath lv2Paths;
    if (lv2)
    {
        if (bundle != juce::File())
        {
            identifier = uriInBundle (bundle);
            if (identifier.isEmpty())
                throw HostError ("no LV2 plug-in declared in " + bundle.getChildFile ("manifest.ttl").getFullPathName());
        }
        const auto extra = extraLv2Folders (*format, bundle);
        if (extra.getNumPaths() > 0)
            format->searchPathsForPlugins (extra, false, false);
        lv2Paths = format->getDefaultLocationsToSearch();
        for (int i = 0; i < extra.getNumPaths(); ++i)
            lv2Paths.add (extra[i]);
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);
    if (found.isEmpty() && isPluginUri (plugin))
        throw HostError ("LV2 plug-in " + plugin + " not found; looked in " + lv2Paths.toString().replace (";", ", "));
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
} // namespace host
