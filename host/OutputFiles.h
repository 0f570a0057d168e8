#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace host
{
// Every output is first written under a ".partial" name beside its final
// one; commit() moves them all into place. Until then (a failed or
// interrupted render) nothing under a final name is new, and the
// destructor removes what was staged.
class OutputFiles
{
public:
    explicit OutputFiles (juce::File folder);
    ~OutputFiles();

    juce::File writeWav (const juce::String& relativePath, const juce::AudioBuffer<float>& audio, double sampleRate);
    juce::File writeData (const juce::String& relativePath, const juce::MemoryBlock& data);
    juce::File writeText (const juce::String& relativePath, const juce::String& text);
    juce::File writePng (const juce::String& relativePath, const juce::Image& image);

    void commit();

private:
    juce::File stage (const juce::String& relativePath);

    juce::File folder;
    std::vector<std::pair<juce::File, juce::File>> staged;   // partial, final
};
} // namespace host
