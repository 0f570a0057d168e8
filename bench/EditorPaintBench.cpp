// How long the plug-in window takes to paint with 16 copies in the registry
// and every view busy: the whole window (spectrum, list of copies, controls),
// the mix view page with all 16 tracks ticked, and the 33 ms timer tick when
// nothing has changed and while the copies play; then with the registry full
// (64 copies), the mix view page with all 64 tracks ticked.
// Each figure is the median of many rounds.

#include "editor/PluginEditor.h"
#include "bench/NamedCopies.h"
#include "bench/ScreenStandIn.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace
{
constexpr int kCopies = 16;
constexpr int kFullRegistry = ql::kNumSlots;
constexpr int kRounds = 200;

using Clock = std::chrono::steady_clock;

// The median time of work, each round after an untimed step (the copies
// playing a block, so that every paint has something new to show).
template <typename Step, typename Work>
double medianMs (Step&& step, Work&& work)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i)
    {
        step();
        const auto start = Clock::now();
        work();
        times.push_back (std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }
    std::nth_element (times.begin(), times.begin() + kRounds / 2, times.end());
    return times[kRounds / 2];
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI gui;

    // Named copies over every rank, each playing noise through a few blocks
    // so that levels, spectra and cuts are published.
    bench::NamedCopies session;
    auto addCopies = [&] (int count) {
        for (int i = session.size(); i < count; ++i)
            session.add (i, 0.2f, 48000.0, 512);
    };
    auto play = [&] {
        for (auto& player : session.players)
            player->playBlock();
    };
    auto tickEveryTrack = [] (MixView& view) {
        for (const auto& row : view.rows())
            view.ticked.set (row.slot, true);
    };

    addCopies (kCopies);
    for (int b = 0; b < 20; ++b)
        play();

    auto& busiest = *session.copies[kCopies - 1];
    PriorityEditor editor (busiest);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    auto paint = [&] {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    };

    play();
    const auto window = medianMs (play, paint);
    const auto tick = medianMs ([] {}, [&] { editor.tick(); });

    // With audio playing something changes on every tick: a tick's worth of
    // blocks between ticks, and each tick painted as the window would paint it.
    bench::ScreenStandIn screen (editor);
    long long pixels = 0;
    const auto playingTick = medianMs (
        [&] {
            for (int b = 0; b < 3; ++b)
                play();
        },
        [&] {
            editor.tick();
            pixels += screen.refresh();
        });

    editor.mixViewButton.setToggleState (true, juce::dontSendNotification);
    editor.mixViewClicked();
    tickEveryTrack (*editor.mixView);
    const auto mixView = medianMs (play, paint);

    addCopies (kFullRegistry);
    for (int b = 0; b < 20; ++b)
        play();
    tickEveryTrack (*editor.mixView);
    const auto fullMixView = medianMs (play, paint);

    std::printf ("median of %d rounds\n", kRounds);
    std::printf ("  full window paint       %7.3f ms  (%d copies)\n", window, kCopies);
    std::printf ("  mix view page paint     %7.3f ms  (%d tracks ticked)\n", mixView, kCopies);
    std::printf ("  timer tick, no change   %7.3f ms\n", tick);
    std::printf ("  timer tick, playing     %7.3f ms  (main page painted as the window does, %lld pixels a tick)\n", playingTick,
                 pixels / kRounds);
    std::printf ("  mix view page paint     %7.3f ms  (%d tracks ticked)\n", fullMixView, kFullRegistry);
    return 0;
}
