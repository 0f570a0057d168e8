#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

namespace host
{
// What a render writes into the output folder (tracks/, states/, mix.wav,
// report.json, give-way.png) is replaced as a whole; files of other kinds
// beside them (pictures another tool adds, say) are left alone. Every
// output is written into a staging folder beside the output folder first;
// commit() then moves the previous render's entries aside and the new ones
// in, putting the old ones back if a move fails. So a finished render leaves
// exactly its own files, and a failed or interrupted one leaves the folder
// as it was.
class OutputFiles
{
public:
    // Before any work: throws HostError when an input of the run lies where
    // the render writes, or, unless `overwrite`, when one of the render's
    // entries holds something this host did not write.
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
