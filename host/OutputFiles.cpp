#include "OutputFiles.h"

#include "HostError.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace host
{
OutputFiles::OutputFiles (juce::File folderToWrite) : folder (std::move (folderToWrite)) {}

OutputFiles::~OutputFiles()
{
    for (auto& [partial, final] : staged)
        partial.deleteFile();
}

juce::File OutputFiles::stage (const juce::String& relativePath)
{
    auto final = folder.getChildFile (relativePath);
    if (! final.getParentDirectory().createDirectory())
        throw HostError ("cannot create output folder " + final.getParentDirectory().getFullPathName());
    auto partial = final.getSiblingFile (final.getFileName() + ".partial");
    partial.deleteFile();
    staged.emplace_back (partial, final);
    return partial;
}

juce::File OutputFiles::writeWav (const juce::String& relativePath, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    auto partial = stage (relativePath);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (partial.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer;
    // 32 bits: a WAV of floats, so an unchanged track stays bit for bit.
    if (stream != nullptr)
        writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer != nullptr)
        stream.release();   // the writer owns it now
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
        throw HostError ("cannot write " + partial.getFullPathName());
    return staged.back().second;
}

juce::File OutputFiles::writeData (const juce::String& relativePath, const juce::MemoryBlock& data)
{
    auto partial = stage (relativePath);
    if (! partial.replaceWithData (data.getData(), data.getSize()))
        throw HostError ("cannot write " + partial.getFullPathName());
    return staged.back().second;
}

juce::File OutputFiles::writeText (const juce::String& relativePath, const juce::String& text)
{
    auto partial = stage (relativePath);
    if (! partial.replaceWithText (text))
        throw HostError ("cannot write " + partial.getFullPathName());
    return staged.back().second;
}

juce::File OutputFiles::writePng (const juce::String& relativePath, const juce::Image& image)
{
    auto partial = stage (relativePath);
    juce::PNGImageFormat png;
    juce::FileOutputStream stream (partial);
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        throw HostError ("cannot write " + partial.getFullPathName());
    stream.flush();
    return staged.back().second;
}

void OutputFiles::commit()
{
    for (auto& [partial, final] : staged)
        if (! partial.moveFileTo (final))
            throw HostError ("cannot move " + partial.getFullPathName() + " into place");
    staged.clear();
}
} // namespace host
