// quillet-host: renders a session through copies of a plug-in, all in one
// process, the way a DAW bounces a mix.

#include "GiveWayPicture.h"
#include "HostError.h"
#include "OutputFiles.h"
#include "PluginCopies.h"
#include "Renderer.h"
#include "Report.h"
#include "Session.h"
#include "TrackAudio.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <future>
#include <iostream>
#include <unistd.h>

namespace
{
const char* const kUsage =
    "usage: quillet-host SESSION.json [--plugin PATH_OR_LV2_URI] [--out FOLDER] [--quiet]\n"
    "Renders every track of the session through its own copy of the plug-in (default: the VST3\n"
    "built with this host) and writes the processed tracks, the mix, each copy's state, a report\n"
    "and a picture of the give-way into the output folder.\n";

volatile std::sig_atomic_t interrupted = 0;

// Installed at the start and again once the copies exist: a plug-in's
// framework may put in its own handler while it loads.
void stopOnSignals()
{
    for (auto signalNumber : { SIGINT, SIGTERM })
        std::signal (signalNumber, [] (int) { interrupted = 1; });
}

void throwIfInterrupted()
{
    if (interrupted != 0)
        throw host::HostError ("interrupted; nothing was written");
}

struct Options
{
    juce::File session;
    juce::String plugin, outputFolder;
    bool quiet = false;
};

Options parseArguments (const juce::StringArray& args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i)
    {
        auto valueOf = [&] (const juce::String& flag)
        {
            if (i + 1 >= args.size())
                throw host::HostError (flag + " needs a value");
            return args[++i];
        };
        if (args[i] == "--plugin")
            options.plugin = valueOf (args[i]);
        else if (args[i] == "--out")
            options.outputFolder = valueOf (args[i]);
        else if (args[i] == "--quiet")
            options.quiet = true;
        else if (args[i].startsWith ("-") || options.session != juce::File())
            throw host::HostError ("unexpected argument \"" + args[i] + "\" (see --help)");
        else
            options.session = juce::File::getCurrentWorkingDirectory().getChildFile (args[i]);
    }
    if (options.session == juce::File())
        throw host::HostError ("no session file given (see --help)");
    return options;
}

// Keeps the message loop running (the copies' timers, the registry's
// requests) until the audio threads are through, showing progress on a terminal.
void runUntilRendered (host::Renderer& renderer, double sampleRate, bool quiet)
{
    const bool showProgress = ! quiet && isatty (fileno (stderr));
    while (! renderer.isFinished())
    {
        if (interrupted != 0)
            renderer.cancel();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        if (showProgress)
            std::fprintf (stderr, "\rrendering %6.1f / %.1f s", (double) renderer.samplesDone() / sampleRate,
                          (double) renderer.totalSamples() / sampleRate);
    }
    if (showProgress)
        std::fprintf (stderr, "\r%60s\r", "");
}

juce::AudioBuffer<float> mixOf (const std::vector<juce::AudioBuffer<float>>& tracks)
{
    int length = 0;
    for (auto& track : tracks)
        length = juce::jmax (length, track.getNumSamples());
    juce::AudioBuffer<float> mix (2, length);
    mix.clear();
    for (auto& track : tracks)
        for (int ch = 0; ch < 2; ++ch)
            mix.addFrom (ch, 0, track, juce::jmin (ch, track.getNumChannels() - 1), 0, track.getNumSamples());
    return mix;
}

host::Session sessionFor (const Options& options)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    auto session = host::readSession (options.session);
    if (options.plugin.isNotEmpty())
        session.plugin = host::isPluginUri (options.plugin) ? options.plugin : here.getChildFile (options.plugin).getFullPathName();
    if (session.plugin.isEmpty())
        session.plugin = QUILLET_DEFAULT_PLUGIN;
    if (options.outputFolder.isNotEmpty())
        session.outputFolder = here.getChildFile (options.outputFolder);
    return session;
}

// Writes every output (all or nothing) and returns the report.
host::RenderReport writeResults (const host::Session& session, const std::vector<host::TrackAudio>& audio,
                                 std::vector<std::unique_ptr<juce::AudioPluginInstance>>& copies,
                                 host::Renderer& renderer, host::RenderReport report)
{
    const auto sampleRate = audio.front().sampleRate;
    auto& outputs = renderer.outputs();

    // Measuring the give-way is the slow part of the report: one task per track.
    std::vector<std::future<host::GiveWay>> giveWays;
    for (size_t i = 0; i < session.tracks.size(); ++i)
        giveWays.push_back (std::async (std::launch::async, host::measureGiveWay, std::cref (audio[i].samples),
                                        std::cref (outputs[i]), sampleRate));

    host::OutputFiles files (session.outputFolder);
    for (size_t i = 0; i < session.tracks.size(); ++i)
    {
        auto& track = session.tracks[i];
        auto stem = juce::String ((int) i + 1).paddedLeft ('0', 2) + " " + juce::File::createLegalFileName (track.name);
        files.writeWav ("tracks/" + stem + ".wav", outputs[i], sampleRate);

        juce::MemoryBlock state;
        copies[i]->getStateInformation (state);
        files.writeData ("states/" + stem + ".state", state);

        report.tracks.push_back ({ track.name, track.preset, host::rankOf (*copies[i]), giveWays[i].get() });
    }
    files.writeWav ("mix.wav", mixOf (outputs), sampleRate);
    files.writeText ("report.json", host::reportJson (report));
    files.writePng ("give-way.png", host::drawGiveWay (report));
    throwIfInterrupted();
    files.commit();
    return report;
}

int run (const Options& options)
{
    stopOnSignals();
    auto session = sessionFor (options);
    auto audio = host::readTrackAudio (session.tracks);
    throwIfInterrupted();
    const auto sampleRate = audio.front().sampleRate;

    host::PluginLoader loader (session.plugin);
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> copies;
    std::vector<host::Renderer::Track> lanes;
    for (size_t i = 0; i < session.tracks.size(); ++i)
    {
        copies.push_back (loader.makeCopy (sampleRate, session.blockSize));
        host::setUpCopy (*copies.back(), session.tracks[i], audio[i].samples.getNumChannels(), sampleRate, session.blockSize);
        lanes.push_back ({ copies.back().get(), &audio[i].samples });
    }

    stopOnSignals();
    host::Renderer renderer (lanes, session.blockSize, session.varyBlockSize, session.audioThreads);
    renderer.start();
    runUntilRendered (renderer, sampleRate, options.quiet);
    throwIfInterrupted();

    host::RenderReport report;
    report.plugin = loader.name();
    report.sampleRate = sampleRate;
    report.lengthSeconds = (double) renderer.totalSamples() / sampleRate;
    report.blockSize = session.blockSize;
    report.varyBlockSize = session.varyBlockSize;
    report.audioThreads = session.audioThreads;
    report.renderSeconds = renderer.seconds();
    report = writeResults (session, audio, copies, renderer, std::move (report));

    for (auto& copy : copies)
        copy->releaseResources();

    if (! options.quiet)
        std::cout << host::reportTable (report)
                  << "\nRendered " << juce::String (report.lengthSeconds, 1) << " s of " << (int) session.tracks.size()
                  << " tracks in " << juce::String (report.renderSeconds, 2) << " s through " << report.plugin << "\n"
                  << "Tracks, mix.wav, states and report.json: " << session.outputFolder.getFullPathName() << "\n"
                  << "Picture of the give-way: " << session.outputFolder.getChildFile ("give-way.png").getFullPathName()
                  << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << kUsage;
        return 0;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        return run (parseArguments (args));
    }
    catch (const std::exception& error)
    {
        std::cerr << "quillet-host: " << error.what() << std::endl;
        return interrupted != 0 ? 130 : 1;
    }
}
