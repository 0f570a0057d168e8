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
juce::AudioBuffer<float> readWav (const juce::File& file);

// A track with its settings ("preset", "state", "params"), and a session of
// such tracks (blocks of up to 256 samples, of varying size).
juce::var trackJson (const juce::String& name, const juce::String& file, const juce::NamedValueSet& settings);
juce::var sessionJson (const juce::String& output, const juce::Array<juce::var>& tracks);
juce::File writeSession (const juce::File& folder, const juce::var& session);
HostResult runHost (const juce::StringArray& arguments);

// Starts the host, sends it SIGINT after the delay and returns its exit status.
int interruptHost (const juce::StringArray& arguments, int delayMs);

// Amplitude of the sine at `hz` in channel 0 over [from, to) seconds.
double toneAmplitude (const juce::AudioBuffer<float>& audio, double hz, double from, double to);
} // namespace hosttest
