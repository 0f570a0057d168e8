#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

namespace host
{
// The output folder is replaced as a whole. Every output is written into a
// staging folder beside it; commit() swaps that in for the old folder with
// two renames, so a finished render leaves exactly its own files and a
// failed or interrupted one leaves the folder as it was.
class OutputFiles
{
public:
    // Before any work: throws HostError when the folder holds an input of
    // the run, or anything this host does not write (unless `overwrite`).
    static void checkFolder (const juce::File& folder, bool overwrite, const juce::Array<juce::File>& inputs);

    explicit OutputFiles (juce::File folder);
    ~OutputFiles();

    void writeWav (const juce::String& relativePath, const juce::AudioBuffer<float>& audio, double sampleRate);
    void writeData (const juce::String& relativePath, const juce::MemoryBlock& data);
    void writeText (const juce::String& relativePath, const juce::String& text);
    void writePng (const juce::String& relativePath, const juce::Image& image);

    void commit();

private:
    juce::File fileFor (const juce::String& relativePath);

    juce::File folder, staging, previous;
    juce::Array<juce::File> createdParents;   // made for the staging folder, removed again on failure
    bool committed = false;
};
} // namespace host
