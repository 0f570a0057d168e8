/*
 * Test helpers that build audio and session files in a throwaway folder, run the host as a child
 * process and measure what it wrote. Signals come from makeSignal and go to disk through writeWav
 * or the byte-level writers for unusual headers. Sessions are built from trackJson objects,
 * wrapped by sessionJson and saved by writeSession. runHost and interruptHost share startHost,
 * which forks with the host's output piped back, and finish, which drains the pipe, enforces the
 * time bound and reaps the child. readWav and toneAmplitude then let tests compare rendered tones
 * with their inputs.
 */
#include "HostRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hosttest
{
// A random UUID in the name gives each instance its own folder, so tests never share or overwrite
// each other's files.
ScratchFolder::ScratchFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("quillet-host-test-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

// Deletes everything the test wrote there, including the host's outputs inside the folder.
ScratchFolder::~ScratchFolder() { folder.deleteRecursively(); }

juce::AudioBuffer<float> makeSignal (int channels, double seconds, const std::function<float (double)>& atTime)
{
    // Length rounds to the nearest sample: 4.0 s gives 192000 samples, 0.1 s gives 4800.
    juce::AudioBuffer<float> audio (channels, (int) std::lround (seconds * kRate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        // The function is called once per sample index and its value is copied to every channel,
        // so a stereo signal is identical in both channels.
        auto value = atTime (i / kRate);
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, i, value);
    }
    return audio;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    // Deleted first because a JUCE file output stream opened on an existing file writes after its
    // old contents.
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto* stream = file.createOutputStream().release();
    // 32-bit samples at the given rate with no metadata; once created, the writer owns the stream
    // and finishes the file when it is destroyed at the end of this function.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    jassert (writer != nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

void writeCraftedWav (const juce::File& file, const WavFields& fields)
{
    // Bytes per frame round the bit depth up to whole bytes: 24-bit stereo gives 6, 12-bit mono
    // gives 2.
    const auto blockAlign = fields.channels * ((fields.bitsPerSample + 7) / 8);
    const auto dataBytes = (juce::int64) fields.frames * blockAlign;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size counts everything after the first 8 bytes: 4 for WAVE, 24 for the fmt chunk, 8
    // for the data chunk's header, then the data.
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    // A plain 16-byte fmt chunk, followed by format tag, channels, rate, byte rate, block align
    // and bits, all written little-endian.
    out.writeInt (16);
    out.writeShort ((short) fields.formatTag);
    out.writeShort ((short) fields.channels);
    out.writeInt ((int) fields.rate);
    out.writeInt ((int) (fields.rate * (juce::uint32) blockAlign));
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) fields.bitsPerSample);
    out.write ("data", 4);
    // The data chunk may claim any size while the file holds exactly dataBytes of zeros; with the
    // defaults of 4800 frames of 16-bit mono, both are 9600.
    out.writeInt ((int) (fields.claimedDataBytes >= 0 ? fields.claimedDataBytes : dataBytes));
    out.writeRepeatedByte (0, (size_t) dataBytes);
    file.replaceWithData (out.getData(), out.getDataSize());
}

void writePcmWav (const juce::File& file, juce::uint32 rate, int bitsPerSample, int channels, int frames)
{
    // Format tag 1 with the real data size, so the result is a well-formed silent PCM file.
    writeCraftedWav (file, { 1, rate, bitsPerSample, channels, frames });
}

void writeRf64 (const juce::File& file, const juce::AudioBuffer<float>& audio, juce::int64 claimedFrames)
{
    const auto channels = audio.getNumChannels(), frames = audio.getNumSamples();
    const auto dataBytes = (juce::int64) frames * channels * 2;
    // The claimed size scales claimedFrames by the same 2 bytes per channel, so it can exceed the
    // samples that follow.
    const auto claimedBytes = claimedFrames >= 0 ? claimedFrames * channels * 2 : dataBytes;
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    // A RIFF size of 0xFFFFFFFF tells the reader to take the real sizes from ds64.
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    // ds64 holds the RIFF size, data size and frame count as 64-bit values, plus a 32-bit table
    // length: 8 + 8 + 8 + 4 = 28 bytes.
    out.writeInt (28);
    // WAVE (4), the ds64 chunk with its header (36), fmt (24) and the data header (8), then the
    // claimed data.
    out.writeInt64 (4 + 36 + 24 + 8 + claimedBytes);
    out.writeInt64 (claimedBytes);
    out.writeInt64 (claimedBytes / (channels * 2));
    out.writeInt (0);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) kRate);
    out.writeInt ((int) kRate * channels * 2);
    out.writeShort ((short) (channels * 2));
    out.writeShort (16);
    out.write ("data", 4);
    // The data chunk's own size is also 0xFFFFFFFF, leaving the length to ds64.
    out.writeInt (-1);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            out.writeShort ((short) juce::roundToInt (audio.getSample (ch, i) * 32767.0f));
    file.replaceWithData (out.getData(), out.getDataSize());
}

juce::StringArray snapshotOf (const juce::File& folder)
{
    juce::StringArray entries;
    for (auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        entries.add (file.getRelativePathFrom (folder) + " " + juce::String (file.getSize()) + " "
                     + juce::String (file.getLastModificationTime().toMilliseconds()));
    // A case-sensitive sort, so two snapshots of an unchanged tree compare equal whatever order
    // the listing returned.
    entries.sort (false);
    return entries;
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes the stream; a missing file or one that is not a WAV gives a null reader.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    // An empty buffer rather than an error; the callers' length checks then fail.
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
    // Settings are set after name and file, so a setting with either key replaces it.
    for (auto& setting : settings)
        object->setProperty (setting.name, setting.value);
    return juce::var (object);
}

juce::var sessionJson (const juce::String& output, const juce::Array<juce::var>& tracks)
{
    auto* object = new juce::DynamicObject();
    // Every test session gets blocks of up to 256 samples with varying block size switched on.
    object->setProperty ("blockSize", 256);
    object->setProperty ("varyBlockSize", true);
    object->setProperty ("output", output);
    object->setProperty ("tracks", tracks);
    return juce::var (object);
}

juce::File writeSession (const juce::File& folder, const juce::var& session)
{
    auto file = folder.getChildFile ("session.json");
    // Always named session.json, replacing any earlier session in the same folder.
    file.replaceWithText (juce::JSON::toString (session));
    return file;
}

namespace
{
// The host's arguments and environment as execve wants them, made before
// the fork (a forked child of a threaded process must not allocate).
struct Command
{
    Command (const juce::StringArray& arguments, const juce::StringArray& environment)
    {
        // Argument 0 is the host binary's path, fixed at build time, followed by the given
        // arguments.
        strings.push_back (QUILLET_HOST_BINARY);
        for (auto& argument : arguments)
            strings.push_back (argument.toStdString());
        for (auto& variable : environment)
            variables.push_back (variable.toStdString());
        // Pointers are taken only after every string is stored, so no later growth of the string
        // vectors can move the buffers they point into.
        for (auto& text : strings)
            argv.push_back (text.data());
        argv.push_back (nullptr);
        // The host inherits the test's whole environment, with the extra NAME=value entries placed
        // after it.
        for (auto** inherited = environ; *inherited != nullptr; ++inherited)
            envp.push_back (*inherited);
        for (auto& text : variables)
            envp.push_back (text.data());
        envp.push_back (nullptr);
    }

    std::vector<std::string> strings, variables;
    std::vector<char*> argv, envp;
};

constexpr double kMostSecondsPerRun = 300.0;   // far beyond any run here; only a hang reaches it

// The exit status, or 128 + the signal that ended the process, as a shell reports it.
int exitCodeOf (int status)
{
    // A host killed by SIGSEGV (11), for example, reports 139.
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

// Starts the host with its output going into a pipe; returns the pid and the pipe's reading end.
std::pair<pid_t, int> startHost (const juce::StringArray& arguments, const juce::StringArray& environment)
{
    // Built before the fork, so the child only calls dup2, close, execve and _exit.
    Command command (arguments, environment);
    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        return { -1, -1 };
    const auto pid = fork();
    if (pid == 0)
    {
        // stdout and stderr feed the one pipe, so their lines interleave in the order they were
        // written.
        dup2 (pipeEnds[1], STDOUT_FILENO);
        dup2 (pipeEnds[1], STDERR_FILENO);
        close (pipeEnds[0]);
        execve (command.argv[0], command.argv.data(), command.envp.data());
        // Reached only if execve fails; 127 matches a shell's code for a command that could not
        // run, and _exit skips the test process's cleanup.
        _exit (127);
    }
    // The parent drops its write end, so read sees end of file once the host, and anything it
    // started, closes theirs.
    close (pipeEnds[1]);
    return { pid, pipeEnds[0] };
}

// Collects the output until the host ends; one that outlives the bound is killed.
HostResult finish (pid_t pid, int output, juce::Time started)
{
    HostResult result;
    juce::MemoryOutputStream text;
    char buffer[4096];
    bool timedOut = false;
    for (;;)
    {
        // With the 200 ms poll below, this check runs at least five times a second even while the
        // host is silent; the kill is sent only once.
        if ((juce::Time::getCurrentTime() - started).inSeconds() > kMostSecondsPerRun && ! timedOut)
        {
            kill (pid, SIGKILL);
            timedOut = true;
        }
        pollfd ready { output, POLLIN, 0 };
        // A timeout or a failed poll just loops back to the time check.
        if (poll (&ready, 1, 200) <= 0)
            continue;
        const auto got = read (output, buffer, sizeof buffer);
        // A return of 0 means every writer has closed the pipe; an error also ends collection.
        if (got <= 0)
            break;
        text.write (buffer, (size_t) got);
    }
    close (output);
    int status = 0;
    // Reaps the child once the pipe has closed, blocking until it has exited.
    waitpid (pid, &status, 0);
    result.output = text.toUTF8();
    // A killed run reports -1 rather than 137, so it is never mistaken for an ordinary death by
    // signal.
    result.exitCode = timedOut ? -1 : exitCodeOf (status);
    if (timedOut)
        result.output << "\n(the host did not end within " << kMostSecondsPerRun << " s and was killed)";
    return result;
}
} // namespace

HostResult runHost (const juce::StringArray& arguments, const juce::StringArray& environment)
{
    // Timing starts before the fork, so the host's start-up counts against the bound.
    const auto started = juce::Time::getCurrentTime();
    const auto [pid, output] = startHost (arguments, environment);
    // A pid below 0 means the pipe or the fork failed; the default result has exit code -1 and no
    // output.
    if (pid < 0)
        return {};
    return finish (pid, output, started);
}

namespace
{
// Whether the host (not the forked test before its exec) has a handler for
// the signal: the "SigCgt" mask of /proc.
bool catches (pid_t pid, int signalNumber)
{
    // Until execve runs, the child's executable is the test binary, whose handlers say nothing
    // about the host, so that window counts as not listening.
    if (juce::File ("/proc/" + juce::String (pid) + "/exe").getLinkedTarget() != juce::File (QUILLET_HOST_BINARY))
        return false;
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
    const auto mask = status.fromFirstOccurrenceOf ("SigCgt:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    // SigCgt is a hex mask with bit n-1 set for signal n, so SIGINT (2) is bit 1, value 2; an
    // empty field counts as no handler.
    return mask.isNotEmpty() && ((juce::uint64) mask.getHexValue64() >> (signalNumber - 1) & 1) != 0;
}
} // namespace

HostResult interruptHost (const juce::StringArray& arguments, int delayMs, int signalNumber)
{
    const auto started = juce::Time::getCurrentTime();
    const auto [pid, output] = startHost (arguments, {});
    if (pid < 0)
        return {};
    // However slow the machine, the signal comes once the host listens for it.
    for (int waited = 0; waited < 60000 && ! catches (pid, signalNumber); waited += 20)
        juce::Thread::sleep (20);
    juce::Thread::sleep (delayMs);
    kill (pid, signalNumber);
    return finish (pid, output, started);
}

double toneAmplitude (const juce::AudioBuffer<float>& audio, double hz, double from, double to)
{
    double re = 0.0, im = 0.0;
    // The window is in samples with its ends truncated; the end is clamped to the buffer, so a
    // window past the end shortens instead of reading out of range.
    const auto first = (int) (from * kRate), last = juce::jmin (audio.getNumSamples(), (int) (to * kRate));
    for (int i = first; i < last; ++i)
    {
        // Correlating channel 0 with a cosine and a sine at hz is a single-frequency DFT, so the
        // tone's phase does not affect the result.
        auto phase = 2.0 * juce::MathConstants<double>::pi * hz * i / kRate;
        re += audio.getSample (0, i) * std::cos (phase);
        im += audio.getSample (0, i) * std::sin (phase);
    }
    // Twice the magnitude over the sample count gives the sine's peak: a 0.2 tone at 2 kHz over
    // 1.3 to 1.9 s (28800 samples, 1200 whole cycles) returns 0.2. An empty window divides by 1
    // and returns 0.
    return 2.0 * std::sqrt (re * re + im * im) / juce::jmax (1, last - first);
}
} // namespace hosttest
