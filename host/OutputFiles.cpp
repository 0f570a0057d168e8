#include "OutputFiles.h"

#include "HostError.h"
#include "WavFile.h"

#include <cstdio>
#include <unistd.h>

namespace host
{
namespace
{
// What a render writes: tracks/*.wav, states/*.state and three files.
bool isOwnOutput (const juce::File& entry)
{
    const auto name = entry.getFileName();
    if (entry.isDirectory() && (name == "tracks" || name == "states"))
    {
        for (auto& child : entry.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            if (child.isDirectory() || ! child.hasFileExtension (name == "tracks" ? "wav" : "state"))
                return false;
        return true;
    }
    return entry.existsAsFile() && (name == "mix.wav" || name == "report.json" || name == "give-way.png");
}

bool renames (const juce::File& from, const juce::File& to)
{
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}
} // namespace

void OutputFiles::checkFolder (const juce::File& folder, bool overwrite, const juce::Array<juce::File>& inputs)
{
    const auto where = "output folder " + folder.getFullPathName();
    for (auto& input : inputs)
        if (input == folder || input.isAChildOf (folder))
            throw HostError (where + " holds an input of this run (" + input.getFullPathName() + "); choose another one");
    if (folder == juce::File::getSpecialLocation (juce::File::userHomeDirectory) || folder.getParentDirectory() == folder)
        throw HostError (where + " is not a folder a render may replace; choose another one");
    if (folder.existsAsFile())
        throw HostError (where + " is a file");
    if (overwrite || ! folder.isDirectory())
        return;
    for (auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (! isOwnOutput (entry))
            throw HostError (where + " holds " + entry.getFileName() + ", which this host did not write; "
                             "use another folder or --overwrite to replace it all");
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
    const bool hadFolder = folder.exists();
    if (hadFolder && ! renames (folder, previous))
        throw HostError ("cannot move the previous " + folder.getFullPathName() + " aside; nothing was changed");
    if (! renames (staging, folder))
    {
        if (hadFolder)
            renames (previous, folder);
        throw HostError ("cannot move the new outputs into " + folder.getFullPathName() + "; nothing was changed");
    }
    committed = true;
    previous.deleteRecursively();
}
} // namespace host
