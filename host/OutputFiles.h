#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

namespace host
{
// What a render writes into the output folder (tracks/, states/, mix.wav,
// report.json, give-way.png) is replaced as a whole; files of other kinds
// beside them (pictures another tool adds, say) are kept. Every output is
// written into a staging folder beside the output folder first; commit()
// gives it the other tool's entries (as hard links) and swaps it with the
// output folder in one atomic exchange. So a finished render leaves exactly
// its own files, a failed, interrupted or killed one the folder as it was.
// A staging folder left by a killed run is removed by the next run into
// the same folder; a live run's is held by a lock and left alone.
class OutputFiles
{
public:
    // Before any work: throws HostError when an input of the run lies where
    // the render writes, or, unless `overwrite`, when one of the render's
    // entries holds something this host did not write.
    static void checkFolder (const juce::File& folder, bool overwrite, const juce::Array<juce::File>& inputs);

    // Whether the file is one of the render's entries or lies inside one.
    static bool isRenderEntry (const juce::File& folder, const juce::File& file);

    explicit OutputFiles (juce::File folder);
    ~OutputFiles();

    void writeWav (const juce::String& relativePath, const juce::AudioBuffer<float>& audio, double sampleRate);
    void writeData (const juce::String& relativePath, const juce::MemoryBlock& data);
    void writeText (const juce::String& relativePath, const juce::String& text);
    void writePng (const juce::String& relativePath, const juce::Image& image);

    void commit();

private:
    juce::File fileFor (const juce::String& relativePath);
    void removeLeftovers() const;
    // Stops the process here when the test hook asks for it: for proving a
    // kill at any step leaves a whole folder.
    void nextCommitStep();

    juce::File folder, staging;
    int stagingLock = -1;
    juce::Array<juce::File> createdParents;   // made for the staging folder, removed again on failure
    bool committed = false;
    int commitSteps = 0, killAtStep = 0;
};
} // namespace host
