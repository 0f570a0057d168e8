#include "HostRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace hosttest
{
ScratchFolder::ScratchFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("quillet-host-test-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder() { folder.deleteRecursively(); }

juce::AudioBuffer<float> makeSignal (int channels, double seconds, const std::function<float (double)>& atTime)
{
    juce::AudioBuffer<float> audio (channels, (int) std::lround (seconds * kRate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        auto value = atTime (i / kRate);
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, i, value);
    }
    return audio;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto* stream = file.createOutputStream().release();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    jassert (writer != nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

void writePcmWav (const juce::File& file, juce::uint32 rate, int bitsPerSample, int channels, int frames)
{
    const auto blockAlign = channels * ((bitsPerSample + 7) / 8);
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (36 + frames * blockAlign);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    out.writeInt ((int) (rate * (juce::uint32) blockAlign));
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bitsPerSample);
    out.write ("data", 4);
    out.writeInt (frames * blockAlign);
    out.writeRepeatedByte (0, (size_t) (frames * blockAlign));
    file.replaceWithData (out.getData(), out.getDataSize());
}

juce::StringArray snapshotOf (const juce::File& folder)
{
    juce::StringArray entries;
    for (auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        entries.add (file.getRelativePathFrom (folder) + " " + juce::String (file.getSize()) + " "
                     + juce::String (file.getLastModificationTime().toMilliseconds()));
    entries.sort (false);
    return entries;
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    if (reader == nullptr)
        return audio;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

juce::var trackJson (const juce::String& name, const juce::String& file, const juce::NamedValueSet& settings)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", name);
    object->setProperty ("file", file);
    for (auto& setting : settings)
        object->setProperty (setting.name, setting.value);
    return juce::var (object);
}

juce::var sessionJson (const juce::String& output, const juce::Array<juce::var>& tracks)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("blockSize", 256);
    object->setProperty ("varyBlockSize", true);
    object->setProperty ("output", output);
    object->setProperty ("tracks", tracks);
    return juce::var (object);
}

juce::File writeSession (const juce::File& folder, const juce::var& session)
{
    auto file = folder.getChildFile ("session.json");
    file.replaceWithText (juce::JSON::toString (session));
    return file;
}

namespace
{
// The host's arguments as execv wants them; the strings must outlive the call.
struct Command
{
    explicit Command (const juce::StringArray& arguments)
    {
        strings.push_back (QUILLET_HOST_BINARY);
        for (auto& argument : arguments)
            strings.push_back (argument.toStdString());
        for (auto& text : strings)
            argv.push_back (text.data());
        argv.push_back (nullptr);
    }

    std::vector<std::string> strings;
    std::vector<char*> argv;
};

// The exit status, or 128 + the signal that ended the process, as a shell reports it.
int waitForExit (pid_t pid)
{
    int status = 0;
    waitpid (pid, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}
} // namespace

HostResult runHost (const juce::StringArray& arguments)
{
    Command command (arguments);
    HostResult result;
    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        return result;

    const auto pid = fork();
    if (pid == 0)
    {
        dup2 (pipeEnds[1], STDOUT_FILENO);
        dup2 (pipeEnds[1], STDERR_FILENO);
        close (pipeEnds[0]);
        execv (command.argv[0], command.argv.data());
        _exit (127);
    }
    close (pipeEnds[1]);
    juce::MemoryOutputStream output;
    char buffer[4096];
    for (ssize_t got; (got = read (pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.write (buffer, (size_t) got);
    close (pipeEnds[0]);
    result.output = output.toUTF8();
    result.exitCode = waitForExit (pid);
    return result;
}

int interruptHost (const juce::StringArray& arguments, int delayMs)
{
    Command command (arguments);
    const auto pid = fork();
    if (pid == 0)
    {
        execv (command.argv[0], command.argv.data());
        _exit (127);
    }
    juce::Thread::sleep (delayMs);
    kill (pid, SIGINT);
    return waitForExit (pid);
}

double toneAmplitude (const juce::AudioBuffer<float>& audio, double hz, double from, double to)
{
    double re = 0.0, im = 0.0;
    const auto first = (int) (from * kRate), last = juce::jmin (audio.getNumSamples(), (int) (to * kRate));
    for (int i = first; i < last; ++i)
    {
        auto phase = 2.0 * juce::MathConstants<double>::pi * hz * i / kRate;
        re += audio.getSample (0, i) * std::cos (phase);
        im += audio.getSample (0, i) * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / juce::jmax (1, last - first);
}
} // namespace hosttest
