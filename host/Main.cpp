// quillet-host: renders a session through copies of a plug-in, all in one
// process, the way a DAW bounces a mix.

#include "CommandLine.h"
#include "CopySetUp.h"
#include "GiveWayJobs.h"
#include "GiveWayPicture.h"
#include "HostError.h"
#include "LoaderNoise.h"
#include "OutputFiles.h"
#include "PluginLoader.h"
#include "Renderer.h"
#include "Report.h"
#include "Session.h"
#include "TrackAudio.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace
{
constexpr int kRegistrySlots = 64;   // copies the plug-in's registry holds; any more run alone
constexpr double kPlayingWindowMs = 300.0;   // how long after a block the plug-in's copies count one as playing

constexpr unsigned kSecondsToStop = 10;   // after an interrupt, the most a stuck step may delay the end

// Written by the signal handlers, hence volatile sig_atomic_t. interrupted makes each step stop;
// committed tells endNow which message to print.
volatile std::sig_atomic_t interrupted = 0, committed = 0;

// Should a step not come back to look at the flag (a plug-in stuck in a
// call), the process ends anyway with the usual line. A staging folder it
// leaves is removed by the next run.
void endNow (int)
{
    // Static buffers, write and _exit, because a handler may only make async-signal-safe calls;
    // sizeof - 1 leaves out the terminating null.
    static const char stopped[] = "quillet-host: interrupted; nothing was written\n";
    static const char late[] = "quillet-host: interrupted after the outputs were written\n";
    if (committed != 0)
        (void) ! write (STDERR_FILENO, late, sizeof late - 1);
    else
        (void) ! write (STDERR_FILENO, stopped, sizeof stopped - 1);
    // 130 is also main's status when an interrupt ends the run normally.
    _exit (130);
}

// A second interrupt ends the run at once.
void noteInterrupt (int signalNumber)
{
    if (interrupted != 0)
        endNow (signalNumber);
    interrupted = 1;
    // Starts the countdown; when it expires, SIGALRM runs endNow.
    alarm (kSecondsToStop);
}

// Installed at the start and again once the copies exist: a plug-in's
// framework may put in its own handler while it loads.
void stopOnSignals()
{
    std::signal (SIGALRM, endNow);
    for (auto signalNumber : { SIGINT, SIGTERM })
        std::signal (signalNumber, noteInterrupt);
}

// Throwing unwinds run, so destructors join threads and restore stderr; main then returns 130.
void throwIfInterrupted()
{
    if (interrupted != 0)
        throw host::HostError ("interrupted; nothing was written");
}

// For example, 1 gives "1 line" and 3 gives "3 tracks".
juce::String counted (int count, const juce::String& noun)
{
    return juce::String (count) + " " + noun + (count == 1 ? "" : "s");
}

// One line of progress on a terminal, rewritten in place.
class Progress
{
public:
    // Shown only on a terminal, so a redirected stderr gets no carriage-return lines.
    explicit Progress (bool wanted) : shown (wanted && isatty (fileno (stderr))) {}
    ~Progress() { clear(); }

    void show (const juce::String& text)
    {
        // \r returns to the line's start and the 72-column padding covers any longer text shown
        // before.
        if (shown)
            std::fprintf (stderr, "\r%-72s", text.toRawUTF8());
    }

    void clear()
    {
        if (shown)
            std::fprintf (stderr, "\r%72s\r", "");
    }

private:
    bool shown;
};

// The command line overrides the session file. A relative plug-in path or output folder is
// resolved against the working directory, a plug-in URI is kept as it is, and with no plug-in at
// all the build's default is used.
host::Session sessionFor (const host::Options& options)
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

// Everything the run reads; the output folder, replaced as a whole, must hold none of it.
juce::Array<juce::File> inputsOf (const host::Session& session)
{
    juce::Array<juce::File> inputs { session.file };
    if (! host::isPluginUri (session.plugin))
        inputs.add (juce::File (session.plugin));
    for (auto& track : session.tracks)
    {
        inputs.add (track.audioFile);
        // A track without a state file adds nothing here.
        if (track.stateFile != juce::File())
            inputs.add (track.stateFile);
    }
    return inputs;
}

// The registry takes copies in the order they are made. An LV2 copy is made
// anew when it is prepared, the new one before the old one is gone, so there
// one place is always taken by a copy in passing.
juce::StringArray tracksRunningAlone (const host::Session& session, host::PluginState::Wrapper format)
{
    // 64 places, or 63 for LV2; every track from index room on runs alone. For example, 70 LV2
    // tracks leave indices 63 to 69, seven tracks, alone.
    const auto room = kRegistrySlots - (format == host::PluginState::Wrapper::lv2 ? 1 : 0);
    juce::StringArray alone;
    for (size_t i = (size_t) room; i < session.tracks.size(); ++i)
        alone.add (session.tracks[i].name);
    return alone;
}

struct Copies
{
    // Declared before list, so the copies are destroyed first.
    std::unique_ptr<host::PluginLoader> loader;   // outlives the copies it made
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> list;
    int loaderNoiseLines = 0;
};

Copies loadCopies (const host::Session& session, const std::vector<host::TrackAudio>& audio,
                   const std::vector<juce::MemoryBlock>& states, Progress& progress)
{
    Copies copies;
    const auto sampleRate = audio.front().sampleRate;
    {
        host::LoaderNoise noise;
        copies.loader = std::make_unique<host::PluginLoader> (session.plugin);
        // The loader's own warnings are held back in this inner scope, before any copy is made.
        copies.loaderNoiseLines += noise.release();
    }
    for (size_t i = 0; i < session.tracks.size(); ++i)
    {
        throwIfInterrupted();
        progress.show ("loading copies " + juce::String ((int) i + 1) + " / " + juce::String ((int) session.tracks.size()));
        // Each copy gets its own holder, covering both its creation and its set-up.
        host::LoaderNoise noise;
        copies.list.push_back (copies.loader->makeCopy (sampleRate, session.blockSize));
        host::setUpCopy (*copies.list.back(), session.tracks[i], states[i], audio[i].samples.getNumChannels(),
                         sampleRate, session.blockSize);
        copies.loaderNoiseLines += noise.release();
    }
    return copies;
}

// Keeps the message loop running (the copies' timers, the registry's
// requests) until the audio threads are through.
void runUntilRendered (host::Renderer& renderer, double sampleRate, Progress& progress)
{
    while (! renderer.isFinished())
    {
        // Cancelling does not leave the loop: it keeps pumping messages until the renderer reports
        // finished, so no audio thread still runs when the throw below unwinds.
        if (interrupted != 0)
            renderer.cancel();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        progress.show ("rendering " + juce::String ((double) renderer.samplesDone() / sampleRate, 1) + " / "
                       + juce::String ((double) renderer.totalSamples() / sampleRate, 1) + " s");
    }
    throwIfInterrupted();
}

std::vector<host::GiveWay> measureAll (const std::vector<host::TrackAudio>& audio, const std::vector<juce::AudioBuffer<float>>& outputs,
                                       Progress& progress)
{
    std::vector<const juce::AudioBuffer<float>*> inputs;
    for (auto& track : audio)
        inputs.push_back (&track.samples);
    // Should the loop throw, the jobs' destructor cancels and joins before the outputs they read
    // go away.
    host::GiveWayJobs jobs (inputs, outputs, audio.front().sampleRate);
    while (! jobs.isFinished())
    {
        throwIfInterrupted();
        progress.show ("measuring the give-way " + juce::String (jobs.finished()) + " / " + juce::String ((int) inputs.size()));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    // Copies the results out while the jobs, and so their vector, still exist.
    return jobs.measured();
}

juce::AudioBuffer<float> mixOf (const std::vector<juce::AudioBuffer<float>>& tracks)
{
    // The mix is as long as the longest track, and shorter ones leave silence after their end.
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

// A file name for every track that always fits: the number keeps it unique.
juce::String stemOf (int index, const juce::String& trackName)
{
    // Cut to 60 characters, then by whole characters to 120 UTF-8 bytes; track 0 named "Lead"
    // becomes "01 Lead", and track 100 gets three digits.
    auto name = juce::File::createLegalFileName (trackName).substring (0, 60);
    while (name.getNumBytesAsUTF8() > 120)
        name = name.dropLastCharacters (1);
    return juce::String (index + 1).paddedLeft ('0', 2) + " " + name.trim();
}

// Writes every output (all or nothing) and fills in the report's tracks.
void writeResults (const host::Session& session, Copies& copies, host::Renderer& renderer,
                   const std::vector<host::GiveWay>& giveWays, host::RenderReport& report, Progress& progress)
{
    auto& outputs = renderer.outputs();
    host::OutputFiles files (session.outputFolder);
    for (size_t i = 0; i < session.tracks.size(); ++i)
    {
        throwIfInterrupted();
        progress.show ("writing " + juce::String ((int) i + 1) + " / " + juce::String ((int) session.tracks.size()));
        auto& track = session.tracks[i];
        const auto stem = stemOf ((int) i, track.name);
        files.writeWav ("tracks/" + stem + ".wav", outputs[i], report.sampleRate);

        juce::MemoryBlock state;
        // Read after the render, so the saved state and its rank are what the copy ended with.
        copies.list[i]->getStateInformation (state);
        files.writeData ("states/" + stem + ".state", state);
        // The report's tracks are complete before the JSON and the picture are made from it.
        report.tracks.push_back ({ track.name, track.preset, host::readPluginState (state).rank(), giveWays[i] });
    }
    throwIfInterrupted();
    progress.show ("writing the mix, the report and the picture");
    files.writeWav ("mix.wav", mixOf (outputs), report.sampleRate);
    files.writeText ("report.json", host::reportJson (report));
    files.writePng ("give-way.png", host::drawGiveWay (report));
    // A last check, so an interrupt during the mix, report or picture still stops before the
    // commit.
    throwIfInterrupted();
    files.commit();
}

// The render time, apart from the outputs, which repeat byte for byte.
juce::String timingJson (const host::RenderReport& report, int tracks)
{
    auto timing = std::make_unique<juce::DynamicObject>();
    timing->setProperty ("renderSeconds", report.renderSeconds);
    timing->setProperty ("lengthSeconds", report.lengthSeconds);
    timing->setProperty ("tracks", tracks);
    return juce::JSON::toString (juce::var (timing.release()), false);
}

void checkTimingFile (const juce::File& timing, const host::Session& session)
{
    if (timing == juce::File())
        return;
    // Refused before any work, whether the path is an input or lies among the render's outputs.
    if (inputsOf (session).contains (timing) || host::OutputFiles::isRenderEntry (session.outputFolder, timing))
        throw host::HostError ("--timing " + timing.getFullPathName() + " would overwrite an input or an output of the render");
    if (timing.isDirectory())
        throw host::HostError ("--timing " + timing.getFullPathName() + " is a folder");
}

int run (const host::Options& options)
{
    stopOnSignals();
    const auto session = sessionFor (options);
    const auto format = host::isLv2Plugin (session.plugin) ? host::PluginState::Wrapper::lv2 : host::PluginState::Wrapper::vst3;

    // Everything that can be checked before any work.
    checkTimingFile (options.timingFile, session);
    // Every state file is read before the audio, so a bad one fails early.
    std::vector<juce::MemoryBlock> states;
    for (auto& track : session.tracks)
        states.push_back (host::readStateFile (track, format));
    host::OutputFiles::checkFolder (session.outputFolder, options.overwrite, inputsOf (session));
    // The callback lets a long read stop on an interrupt.
    const auto audio = host::readTrackAudio (session.tracks, [] { return interrupted != 0; });
    throwIfInterrupted();
    // The first track's rate is used for every copy, the render and the measurements.
    const auto sampleRate = audio.front().sampleRate;

    Progress progress (! options.quiet);
    auto copies = loadCopies (session, audio, states, progress);
    progress.clear();
    if (copies.loaderNoiseLines > 0)
        std::cerr << "quillet-host: " << counted (copies.loaderNoiseLines, "line") << " of plug-in loader warnings held back" << std::endl;

    host::RenderReport report;
    report.runsAlone = tracksRunningAlone (session, format);
    if (! report.runsAlone.isEmpty())
        std::cerr << "quillet-host: warning: the plug-in's registry has room for " << (int) session.tracks.size() - report.runsAlone.size()
                  << " copies here; " << counted (report.runsAlone.size(), "track") << " run alone and never give way: \""
                  << report.runsAlone.joinIntoString ("\", \"") << "\"" << std::endl;

    std::vector<host::Renderer::Track> lanes;
    for (size_t i = 0; i < session.tracks.size(); ++i)
        lanes.push_back ({ copies.list[i].get(), &audio[i].samples });
    stopOnSignals();
    host::Renderer renderer (lanes, session.blockSize, session.varyBlockSize, session.audioThreads);
    renderer.start();
    runUntilRendered (renderer, sampleRate, progress);
    // At 300 ms or more, copies may have stopped counting each other as playing mid-render.
    if (renderer.longestPauseMs() >= kPlayingWindowMs)
        std::cerr << "quillet-host: warning: the render paused " << juce::roundToInt (renderer.longestPauseMs())
                  << " ms between two blocks of one copy; copies count each other as playing for "
                  << (int) kPlayingWindowMs << " ms, so this render can differ from another of the same session" << std::endl;

    report.plugin = copies.loader->name();
    report.sampleRate = sampleRate;
    report.lengthSeconds = (double) renderer.totalSamples() / sampleRate;
    report.blockSize = session.blockSize;
    report.varyBlockSize = session.varyBlockSize;
    report.audioThreads = session.audioThreads;
    report.renderSeconds = renderer.seconds();
    // Measured after the render and before writing, because writeResults puts each give-way in the
    // report.
    const auto giveWays = measureAll (audio, renderer.outputs(), progress);
    writeResults (session, copies, renderer, giveWays, report, progress);
    // Set once the commit is done, so a later interrupt prints the "after the outputs were
    // written" line.
    committed = 1;
    progress.clear();
    // The timing file is written after the commit and outside the output folder, which
    // checkTimingFile enforced.
    if (options.timingFile != juce::File() && ! options.timingFile.replaceWithText (timingJson (report, (int) session.tracks.size())))
        throw host::HostError ("cannot write " + options.timingFile.getFullPathName());

    for (auto& copy : copies.list)
        copy->releaseResources();

    std::cout << host::reportTable (report)
              << "\nRendered " << juce::String (report.lengthSeconds, 1) << " s of " << counted ((int) session.tracks.size(), "track")
              << " in " << juce::String (report.renderSeconds, 2) << " s through " << report.plugin << "\n"
              << "Tracks, mix.wav, states and report.json: " << session.outputFolder.getFullPathName() << "\n"
              << "Picture of the give-way: " << session.outputFolder.getChildFile ("give-way.png").getFullPathName()
              << std::endl;
    if (session.audioThreads > 1)
        std::cout << "On " << session.audioThreads << " audio threads each copy reads the others' registry slots while they are\n"
                     "being written, so this render varies from run to run; on one (the default) it repeats bit for bit.\n";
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
        std::cout << host::kUsage;
        return 0;
    }

    // Created after the help check, so --help needs no JUCE set-up; it has to exist before the
    // message manager and the graphics are used.
    const juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        return run (host::parseArguments (args));
    }
    catch (const std::exception& error)
    {
        std::cerr << "quillet-host: " << error.what() << std::endl;
        // 130 whenever an interrupt led to the error, else 1.
        return interrupted != 0 ? 130 : 1;
    }
}
