#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>

// Helpers for tests that drive the built command-line host.
namespace hosttest
{
constexpr double kRate = 48000.0;

struct HostResult
{
    int exitCode = -1;
    juce::String output;   // stdout and stderr together
};

// A fresh folder under the temp directory, removed again by the destructor.
struct ScratchFolder
{
    ScratchFolder();
    ~ScratchFolder();
    juce::File folder;
};

// channels x seconds of audio whose sample at time t comes from the function.
juce::AudioBuffer<float> makeSignal (int channels, double seconds, const std::function<float (double)>& atTime);
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate = kRate);
// A silent WAV with any header values, also ones no writer would produce.
struct WavFields
{
    juce::uint16 formatTag = 1;   // 1 PCM, 3 float, 6 A-law, 7 mu-law
    juce::uint32 rate = 48000;
    int bitsPerSample = 16;
    int channels = 1;
    int frames = 4800;
    juce::int64 claimedDataBytes = -1;   // what the data chunk says it holds; -1: what it holds
};
void writeCraftedWav (const juce::File& file, const WavFields& fields);
void writePcmWav (const juce::File& file, juce::uint32 rate, int bitsPerSample, int channels, int frames);
// 16-bit PCM in an RF64 file, the form of WAV for more than 4 GiB: its length
// in the ds64 chunk, which may claim more than the file holds.
void writeRf64 (const juce::File& file, const juce::AudioBuffer<float>& audio, juce::int64 claimedFrames = -1);
juce::AudioBuffer<float> readWav (const juce::File& file);

// A track with its settings ("preset", "state", "params"), and a session of
// such tracks (blocks of up to 256 samples, of varying size).
juce::var trackJson (const juce::String& name, const juce::String& file, const juce::NamedValueSet& settings);
juce::var sessionJson (const juce::String& output, const juce::Array<juce::var>& tracks);
juce::File writeSession (const juce::File& folder, const juce::var& session);
// Runs the host to its end; a crash shows as 128 + the signal, as in a
// shell. A run that hangs is killed after some minutes and fails the test.
// `environment`: variables set for the host, "NAME=value".
HostResult runHost (const juce::StringArray& arguments, const juce::StringArray& environment = {});

// Every file under the folder with its size and modification time, to tell
// whether a run changed anything.
juce::StringArray snapshotOf (const juce::File& folder);

// Starts the host, sends it the signal once it listens for it and the delay
// has passed, and returns how it ended.
HostResult interruptHost (const juce::StringArray& arguments, int delayMs, int signalNumber);

// Amplitude of the sine at `hz` in channel 0 over [from, to) seconds.
double toneAmplitude (const juce::AudioBuffer<float>& audio, double hz, double from, double to);
} // namespace hosttest
