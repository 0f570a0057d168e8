// How much of the message thread the plug-in's windows take while 16 copies
// play in real time on audio threads, as a host with open plug-in windows
// would see it. The windows are real desktop windows and the benchmark runs
// JUCE's own dispatch loop, so timers, repaints, painting and the blits to
// the windows all count. The figure is the message thread's own CPU time
// (not wall time) over a stretch of wall time: first with no window open,
// then with N windows on the main page or on the MIX VIEW page; the cost of
// one window is the rise over the empty run, divided by N.
//
// It needs a display; without one run it under a virtual one:
//   xvfb-run -a -s "-screen 0 2600x1400x24" build/bench/ui_thread_bench [--seconds S] [--windows N]... [--page P]...
// where P is main, mix or mix16 (the mix view with all 16 tracks ticked).

#include "tests/support/WindowManagerAtoms.h"
#include "editor/PluginEditor.h"
#include "bench/NamedCopies.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>

namespace
{
constexpr int kCopies = 16;
constexpr int kAudioThreads = 4;
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kWarmUpSeconds = 1.5;

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sixteen named copies over every rank, each fed noise at real time by one of
// a few audio threads, as a host's audio threads would.
class PlayingSession
{
public:
    PlayingSession()
    {
        for (int i = 0; i < kCopies; ++i)
            session.add (i, 0.05f + 0.02f * (float) (i % 5), kRate, kBlock);

        for (int t = 0; t < kAudioThreads; ++t)
            threads.emplace_back ([this, t] { play (t); });
    }

    ~PlayingSession()
    {
        running = false;
        for (auto& t : threads)
            t.join();
    }

    PriorityProcessor& copy (int i) { return *session.copies[(size_t) i]; }

private:
    void play (int thread)
    {
        const auto period = std::chrono::duration<double> ((double) kBlock / kRate);
        auto next = std::chrono::steady_clock::now();
        while (running)
        {
            for (size_t i = (size_t) thread; i < session.players.size(); i += kAudioThreads)
                session.players[i]->playBlock();
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    bench::NamedCopies session;
    std::vector<std::thread> threads;
    std::atomic<bool> running { true };
};

enum class Page
{
    none,
    main,
    mix,
    mixAllTicked
};

struct Run
{
    Page page;
    int windows;
    const char* name;
};

struct PageName
{
    Page page;
    const char* option;
    const char* name;
};

constexpr PageName kPages[] { { Page::main, "main", "main page" },
                              { Page::mix, "mix", "mix view" },
                              { Page::mixAllTicked, "mix16", "mix view, 16 ticked" } };

// Runs the list of runs one after the other inside the dispatch loop: each
// opens its windows, lets them settle, then measures.
class Schedule : private juce::Timer
{
public:
    Schedule (PlayingSession& s, std::vector<Run> r, double seconds) : session (s), runs (std::move (r)), measureSeconds (seconds)
    {
        startTimer (50);
        begin();
    }

    ~Schedule() override { stopTimer(); }

private:
    void begin()
    {
        const auto& run = runs[current];
        for (int w = 0; w < run.windows; ++w)
        {
            // The busiest copies: the lowest ranks give way the most.
            auto& copy = session.copy (kCopies - 1 - w);
            auto* editor = dynamic_cast<PriorityEditor*> (copy.createEditorIfNeeded());
            editors.emplace_back (editor);
            editor->setTopLeftPosition (40 + 60 * w, 40 + 40 * w);
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);

            if (run.page != Page::main)
            {
                editor->mixViewButton.setToggleState (true, juce::dontSendNotification);
                editor->mixViewClicked();
            }
            if (run.page == Page::mixAllTicked)
                for (const auto& row : editor->mixView->rows())
                    editor->mixView->ticked.set (row.slot, true);
        }

        startWall = wallSeconds();
        measuring = false;
    }

    void timerCallback() override
    {
        const auto now = wallSeconds();
        if (! measuring)
        {
            if (now - startWall < kWarmUpSeconds)
                return;
            measuring = true;
            startWall = now;
            startCpu = threadCpuSeconds();
            return;
        }

        if (now - startWall < measureSeconds)
            return;

        const auto share = 100.0 * (threadCpuSeconds() - startCpu) / (now - startWall);
        report (runs[current], share);
        editors.clear();

        if (++current == runs.size())
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }
        begin();
    }

    void report (const Run& run, double share)
    {
        if (run.windows == 0)
        {
            baseline = share;
            std::printf ("  %-28s %7.2f %% of a core\n", run.name, share);
        }
        else
        {
            std::printf ("  %-24s x%-3d %7.2f %% of a core   %6.2f %% per window\n", run.name, run.windows, share,
                         (share - baseline) / run.windows);
        }
        std::fflush (stdout);
    }

    PlayingSession& session;
    std::vector<Run> runs;
    double measureSeconds;
    size_t current = 0;
    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
    double startWall = 0.0, startCpu = 0.0, baseline = 0.0;
    bool measuring = false;
};
} // namespace

int main (int argc, char** argv)
{
    double seconds = 6.0;
    std::vector<int> counts;
    std::vector<PageName> pages;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const juce::String value (i + 1 < argc ? argv[i + 1] : "");
        const auto* page = std::find_if (std::begin (kPages), std::end (kPages), [&] (const PageName& p) { return value == p.option; });
        if (arg == "--seconds" && value.isNotEmpty())
            seconds = juce::jmax (1.0, value.getDoubleValue());
        else if (arg == "--windows" && value.isNotEmpty())
            counts.push_back (juce::jlimit (1, kCopies, value.getIntValue()));
        else if (arg == "--page" && page != std::end (kPages))
            pages.push_back (*page);
        else
        {
            std::fprintf (stderr, "usage: ui_thread_bench [--seconds S] [--windows N]... [--page main|mix|mix16]...\n");
            return 2;
        }
        ++i;
    }
    if (counts.empty())
        counts = { 1, 4 };
    if (pages.empty())
        pages.assign (std::begin (kPages), std::end (kPages));

    if (! holdWindowManagerAtoms())
    {
        std::fprintf (stderr, "ui_thread_bench opens real windows: run it with a display, for example under\n"
                              "  xvfb-run -a -s \"-screen 0 2600x1400x24\" build/bench/ui_thread_bench\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    PlayingSession session;

    std::vector<Run> runs { { Page::none, 0, "no window" } };
    for (const auto n : counts)
        for (const auto& page : pages)
            runs.push_back ({ page.page, n, page.name });

    std::printf ("%d copies playing at real time on %d audio threads; message thread CPU over %.0f s per run\n",
                 kCopies, kAudioThreads, seconds);
    {
        Schedule schedule (session, runs, seconds);
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    return 0;
}
