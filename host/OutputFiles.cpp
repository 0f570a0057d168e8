#include "OutputFiles.h"

#include "HostError.h"
#include "WavFile.h"

#include <cstdio>
#include <unistd.h>

namespace host
{
namespace
{
const juce::StringArray kOwnEntries { "tracks", "states", "mix.wav", "report.json", "give-way.png" };

// An entry of the render's that holds only what a render writes there.
bool holdsOnlyOwnFiles (const juce::File& entry)
{
    const auto name = entry.getFileName();
    if (name == "tracks" || name == "states")
    {
        if (! entry.isDirectory())
            return false;
        for (auto& child : entry.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            if (child.isDirectory() || ! child.hasFileExtension (name == "tracks" ? "wav" : "state"))
                return false;
        return true;
    }
    return entry.existsAsFile();
}

bool renames (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}

// Moves each of the render's entries that `from` holds into `to`, noting
// where it went; false at the first that does not move.
bool moveOwnEntries (const juce::File& from, const juce::File& to, juce::Array<juce::File>& moved)
{
    for (auto& name : kOwnEntries)
        if (from.getChildFile (name).exists())
        {
            if (! renames (from.getChildFile (name), to.getChildFile (name)))
                return false;
            moved.add (to.getChildFile (name));
        }
    return true;
}
} // namespace

void OutputFiles::checkFolder (const juce::File& folder, bool overwrite, const juce::Array<juce::File>& inputs)
{
    const auto where = "output folder " + folder.getFullPathName();
    if (folder.existsAsFile())
        throw HostError (where + " is a file");
    for (auto& name : kOwnEntries)
    {
        const auto entry = folder.getChildFile (name);
        for (auto& input : inputs)
            if (input == entry || input.isAChildOf (entry))
                throw HostError (where + " holds an input of this run where the render writes (" + input.getFullPathName()
                                 + "); choose another one");
        if (! overwrite && entry.exists() && ! holdsOnlyOwnFiles (entry))
            throw HostError (where + " holds " + name + (entry.isDirectory() && ! name.containsChar ('.') ? " with files" : juce::String())
                             + " this host did not write; use another folder or --overwrite to replace it");
    }
}

OutputFiles::OutputFiles (juce::File folderToWrite) : folder (std::move (folderToWrite))
{
    const auto tag = "." + folder.getFileName() + "." + juce::String ((int) getpid());
    staging = folder.getSiblingFile (tag + ".partial");
    previous = folder.getSiblingFile (tag + ".old");

    for (auto parent = folder.getParentDirectory(); ! parent.exists(); parent = parent.getParentDirectory())
        createdParents.add (parent);
    staging.deleteRecursively();
    if (! staging.createDirectory())
        throw HostError ("cannot create " + staging.getFullPathName());
}

OutputFiles::~OutputFiles()
{
    if (committed)
        return;
    staging.deleteRecursively();
    for (auto& parent : createdParents)   // innermost first
        if (parent.isDirectory() && parent.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            parent.deleteFile();
}

juce::File OutputFiles::fileFor (const juce::String& relativePath)
{
    auto file = staging.getChildFile (relativePath);
    if (! file.getParentDirectory().createDirectory())
        throw HostError ("cannot create " + file.getParentDirectory().getFullPathName());
    return file;
}

void OutputFiles::writeWav (const juce::String& relativePath, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    auto file = fileFor (relativePath);
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! writeFloatWav (stream, audio, sampleRate) || stream.getStatus().failed())
        throw HostError ("cannot write " + file.getFullPathName());
}

void OutputFiles::writeData (const juce::String& relativePath, const juce::MemoryBlock& data)
{
    auto file = fileFor (relativePath);
    if (! file.replaceWithData (data.getData(), data.getSize()))
        throw HostError ("cannot write " + file.getFullPathName());
}

void OutputFiles::writeText (const juce::String& relativePath, const juce::String& text)
{
    auto file = fileFor (relativePath);
    if (! file.replaceWithText (text))
        throw HostError ("cannot write " + file.getFullPathName());
}

void OutputFiles::writePng (const juce::String& relativePath, const juce::Image& image)
{
    auto file = fileFor (relativePath);
    juce::PNGImageFormat png;
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        throw HostError ("cannot write " + file.getFullPathName());
    stream.flush();
    if (stream.getStatus().failed())
        throw HostError ("cannot write " + file.getFullPathName());
}

void OutputFiles::commit()
{
    if (! folder.isDirectory())
    {
        if (! renames (staging, folder))
            throw HostError ("cannot move the new outputs into " + folder.getFullPathName() + "; nothing was changed");
        committed = true;
        return;
    }

    // The previous render's entries go aside, the new ones in; after a
    // failed move everything goes back where it was.
    if (! previous.createDirectory())
        throw HostError ("cannot create " + previous.getFullPathName() + "; nothing was changed");
    juce::Array<juce::File> setAside, movedIn;
    if (! moveOwnEntries (folder, previous, setAside) || ! moveOwnEntries (staging, folder, movedIn))
    {
        for (auto& entry : movedIn)
            renames (entry, staging.getChildFile (entry.getFileName()));
        for (auto& entry : setAside)
            renames (entry, folder.getChildFile (entry.getFileName()));
        previous.deleteFile();
        throw HostError ("cannot replace the previous outputs in " + folder.getFullPathName() + "; nothing was changed");
    }
    committed = true;
    previous.deleteRecursively();
    staging.deleteRecursively();
}
} // namespace host
