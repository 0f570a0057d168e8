#include "PngFile.h"

#include "editor/PluginEditor.h"
#include "processor/Clock.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

// Plays a session's tracks through one copy each, in this process, up to a
// moment of the song, then paints the windows of the named copies to PNGs.
//
//   quillet_window_pictures SESSION.json [--at SECONDS] [--window NAME]... [--mix NAME]
//
// --mix paints that copy's window on its MIX VIEW page with every track
// ticked and SUGGEST pressed.
// Each copy takes its track's preset (a program name) and parameters, read as
// the plug-in reads its own texts; pictures land in the session's output folder.
namespace
{
constexpr int kBlockSize = 512;
constexpr int kSettleBlocks = 30;

struct Track
{
    juce::String name;
    juce::AudioBuffer<float> audio;
    std::unique_ptr<PriorityProcessor> copy;
};

struct Options
{
    juce::File session;
    double atSeconds = 12.0;
    juce::StringArray windows;
    juce::String mixWindow;
};

[[noreturn]] void fail (const juce::String& message)
{
    std::cerr << "quillet_window_pictures: " << message << "\n";
    std::exit (1);
}

Options parse (const juce::StringArray& args)
{
    Options o;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto value = [&] { if (i + 1 >= args.size()) fail (args[i] + " needs a value"); return args[++i]; };
        if (args[i] == "--at")
            o.atSeconds = value().getDoubleValue();
        else if (args[i] == "--window")
            o.windows.add (value());
        else if (args[i] == "--mix")
            o.mixWindow = value();
        else
            o.session = juce::File::getCurrentWorkingDirectory().getChildFile (args[i]);
    }
    if (! o.session.existsAsFile())
        fail ("usage: quillet_window_pictures SESSION.json [--at SECONDS] [--window NAME]... [--mix NAME]");
    return o;
}

juce::AudioBuffer<float> readStereo (const juce::File& file, double& rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        fail ("cannot read " + file.getFullPathName());

    rate = reader->sampleRate;
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

void playBlock (std::vector<Track>& tracks, int start)
{
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer midi;
    for (auto& t : tracks)
    {
        buffer.clear();
        const auto n = juce::jmin (kBlockSize, t.audio.getNumSamples() - start);
        for (int ch = 0; ch < 2 && n > 0; ++ch)
            buffer.copyFrom (ch, 0, t.audio, ch, start, n);
        t.copy->processBlock (buffer, midi);
    }
}

juce::Image paintWindow (PriorityEditor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds());
}

void applySettings (PriorityProcessor& copy, const juce::var& track)
{
    const auto preset = track.getProperty ("preset", {}).toString();
    for (int i = 0; i < copy.getNumPrograms() && preset.isNotEmpty(); ++i)
        if (copy.getProgramName (i) == preset)
            copy.setCurrentProgram (i);

    if (auto* params = track.getProperty ("params", {}).getDynamicObject())
    {
        for (const auto& [id, value] : params->getProperties())
        {
            auto* parameter = copy.apvts.getParameter (id.toString());
            if (parameter == nullptr)
                fail ("no parameter \"" + id.toString() + "\"");
            parameter->setValueNotifyingHost (value.isString() ? parameter->getValueForText (value.toString())
                                                               : parameter->convertTo0to1 ((float) value));
        }
    }
    copy.timerCallback();
}

PriorityProcessor* copyNamed (std::vector<Track>& tracks, const juce::String& name)
{
    for (auto& t : tracks)
        if (t.name == name)
            return t.copy.get();
    fail ("no track named \"" + name + "\" in the session");
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto options = parse (juce::StringArray (argv + 1, argc - 1));

    const auto json = juce::JSON::parse (options.session);
    const auto base = options.session.getParentDirectory();
    const auto outFolder = base.getChildFile (json.getProperty ("output", "out").toString());
    const auto* list = json.getProperty ("tracks", {}).getArray();
    if (list == nullptr || list->isEmpty())
        fail ("the session lists no tracks");

    std::vector<Track> tracks;
    double rate = 48000.0;
    for (int i = 0; i < list->size(); ++i)
    {
        const auto& entry = list->getReference (i);
        auto& t = tracks.emplace_back();
        t.name = entry.getProperty ("name", "Track " + juce::String (i + 1)).toString();
        t.audio = readStereo (base.getChildFile (entry.getProperty ("file", {}).toString()), rate);
        t.copy = std::make_unique<PriorityProcessor>();

        juce::AudioProcessor::TrackProperties properties;
        properties.name = t.name;
        t.copy->updateTrackProperties (properties);

        applySettings (*t.copy, entry);
        t.copy->setPlayConfigDetails (2, 2, rate, kBlockSize);
        t.copy->prepareToPlay (rate, kBlockSize);
    }

    std::vector<std::pair<juce::String, std::unique_ptr<PriorityEditor>>> editors;
    for (const auto& name : options.windows)
        editors.emplace_back ("window-" + juce::File::createLegalFileName (name).toLowerCase().replace (" ", "-"),
                              std::make_unique<PriorityEditor> (*copyNamed (tracks, name)));
    if (options.mixWindow.isNotEmpty())
    {
        auto& [file, editor] = editors.emplace_back ("mix-view", std::make_unique<PriorityEditor> (*copyNamed (tracks, options.mixWindow)));
        editor->mixViewButton.setToggleState (true, juce::dontSendNotification);
        editor->mixViewClicked();
        for (const auto& row : editor->mixView->rows())
            editor->mixView->ticked.set (row.slot, true);
    }

    // The session's time moves with its blocks, not with the machine: a
    // slow render must not let a copy count as idle between its blocks.
    ql::ScopedHeldClock clock;
    const auto play = [&] (int from) {
        playBlock (tracks, from);
        clock.advance (1000.0 * kBlockSize / rate);
    };

    // Up to the moment, then a few more blocks with the windows ticking, so
    // their smoothed displays settle on what is playing.
    const auto end = (int) (options.atSeconds * rate);
    int start = 0;
    for (; start + kBlockSize <= end - kSettleBlocks * kBlockSize; start += kBlockSize)
        play (start);

    // Painted right after the last block: the lists count a copy as playing
    // only for 300 ms after its last block.
    std::vector<juce::Image> pictures (editors.size());
    for (int b = 0; b < kSettleBlocks; ++b, start += kBlockSize)
    {
        play (start);
        for (auto& t : tracks)
            t.copy->timerCallback();
        for (size_t i = 0; i < editors.size(); ++i)
        {
            editors[i].second->tick();
            pictures[i] = paintWindow (*editors[i].second);
        }
    }

    // The mix view shows what SUGGEST proposes for the ticked tracks.
    if (options.mixWindow.isNotEmpty())
    {
        auto& editor = *editors.back().second;
        editor.mixView->suggestClicked();
        pictures.back() = paintWindow (editor);
    }

    outFolder.createDirectory();
    for (size_t i = 0; i < editors.size(); ++i)
        if (! writePng (pictures[i], outFolder.getChildFile (editors[i].first + ".png")))
            return 1;

    editors.clear();
    return 0;
}
