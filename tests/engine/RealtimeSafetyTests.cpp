/*
 * Checks that processBlock neither allocates, locks nor sleeps, using ForbidBlockingCalls counters
 * around each call. The main test crosses rates, channel layouts, block sizes and every
 * path-changing condition, allowing only the locks JUCE's parameter notification takes. A second
 * test proves the hooks register each kind of blocking call. A third shows that a block longer
 * than prepared allocates on its first call and not on the next. All three skip when the hooks are
 * not installed.
 */
#include "AudioThreadHooks.h"
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <tuple>

using namespace testing_support;

namespace
{
constexpr double kRate = 48000.0;
// The block size the Player prepares the processor for; the first test's sizes stay at or below
// it.
constexpr int kPrepared = 8192;

// Input and output channel counts passed to the Player.
struct Layout
{
    int ins, outs;
};

// Every condition that changes the path through a block.
const std::vector<std::pair<const char*, std::function<void (PriorityProcessor&)>>> conditions {
    { "plain", [] (PriorityProcessor&) {} },
    { "compare", [] (PriorityProcessor& p) { setParameter (p, "compare", 1.0f); } },
    { "compare all", [] (PriorityProcessor& p) { p.getNetwork().allDry.store (1); } },
    { "off", [] (PriorityProcessor& p) { p.getNetwork().slots[(size_t) p.getSlotIndex()].off.store (1); } },
    { "another soloed", [] (PriorityProcessor& p) { p.getNetwork().soloSlot.store (p.getSlotIndex() + 1); } },
    { "listen and gain match", [] (PriorityProcessor& p) { setParameter (p, "listen", 1.0f); setParameter (p, "gain_match", 1.0f); } },
    { "half duck", [] (PriorityProcessor& p) { setParameter (p, "style", 50.0f); } },
    { "full EQ", [] (PriorityProcessor& p) {
          for (auto [id, v] : { std::pair { "lc_on", 1.0f }, { "lc_slope", 1.0f }, { "b1_gain", 5.0f }, { "hc_on", 1.0f }, { "hc_slope", 1.0f } })
              setParameter (p, id, v);
      } },
};
} // namespace

namespace
{
// Parameter changes as a host's audio thread sends them, right before a block:
// the new value, then JUCE's notification of the parameter's listeners.
constexpr int kChangesPerBlock = 4;

// Makes exactly kChangesPerBlock calls; the expected lock count is that number times one change,
// so the two must agree. Values differ by step, e.g. step 3 gives b2_gain 1, focus 30, low 43,
// depth 5, and low changes on every step.
void changeParameters (PriorityProcessor& p, int step)
{
    setParameter (p, "b2_gain", (float) (step % 5) - 2.0f);
    setParameter (p, "focus", (float) (step * 10 % 100));
    setParameter (p, "low", 40.0f + (float) step);
    setParameter (p, "depth", 2.0f + (float) (step % 7));
}

// The locks JUCE's notification takes for one change on its own.
int locksOfOneChange (PriorityProcessor& p)
{
    // Times one change of a parameter that changeParameters leaves alone, so the notification's
    // lock cost is known before any block is measured.
    const ForbidBlockingCalls guard;
    setParameter (p, "sensitivity", 55.0f);
    EXPECT_EQ (guard.allocations(), 0);
    EXPECT_EQ (guard.sleeps(), 0);
    return guard.locks();
}
} // namespace

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksNorSleeps)
{
    // The counts come from the installed hooks, which sanitizer builds run without.
    if (! kHooksInstalled)
        GTEST_SKIP() << "sanitizer build";

    for (const auto rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (auto layout : { Layout { 1, 1 }, Layout { 1, 2 }, Layout { 2, 2 } })
        {
            for (const auto& [what, apply] : conditions)
            {
                PriorityProcessor p;
                setRank (p, 5);
                FakeCopy masker (p.getNetwork(), 1, -20.0f);
                Player player (p, noise (0.4f), rate, kPrepared, layout.ins, layout.outs);
                // Applied after the Player is built, so the condition holds for every block that
                // follows.
                apply (p);
                // Measured per case, after the condition, so each case compares against its own
                // notification cost.
                const auto notificationLocks = kChangesPerBlock * locksOfOneChange (p);

                int step = 0;
                // The prepared maximum first and last, one sample, the neighbours of 32, and 0;
                // none exceeds kPrepared, so the growth shown in the third test is not triggered
                // here.
                for (int size : { kPrepared, 1, 7, 31, 32, 33, 100, 512, 0, 1000, 4096, 8191, kPrepared })
                {
                    const auto where = std::string (what) + ", " + std::to_string ((int) rate) + " Hz, block "
                                       + std::to_string (size) + ", " + std::to_string (layout.ins) + " in";
                    masker.playNow();

                    // Built before the guard so its own allocation is not counted; it has as many
                    // channels as the wider side, since processBlock reads inputs and writes
                    // outputs in the same buffer.
                    juce::AudioBuffer<float> buffer (juce::jmax (layout.ins, layout.outs), size);
                    for (int ch = 0; ch < layout.ins; ++ch)
                        for (int i = 0; i < size; ++i)
                            buffer.setSample (ch, i, player.signal (ch, i));

                    {
                        const ForbidBlockingCalls guard;
                        // Changes go inside the guard, as a host would send them on the audio
                        // thread; their notification locks are the only ones allowed.
                        changeParameters (p, step++);
                        p.processBlock (buffer, player.midi);
                        EXPECT_EQ (guard.allocations(), 0) << where;
                        EXPECT_EQ (guard.locks(), notificationLocks) << where << ": more than JUCE's notification";
                        EXPECT_EQ (guard.sleeps(), 0) << where;
                    }
                }

                EXPECT_GT (maxCut (p), 0.0f) << what; // the dips were running
                // Clears the two network-wide flags that "compare all" and "another soloed" set,
                // before the next case.
                p.getNetwork().allDry.store (0);
                p.getNetwork().soloSlot.store (-1);
            }
        }
    }
}

TEST (RealtimeSafety, HooksSeeEveryKindOfBlockingCall)
{
    if (! kHooksInstalled)
        GTEST_SKIP() << "sanitizer build";

    // Kind indexes the counts array below: allocation 0, lock 1, sleep 2.
    enum Kind { allocation, lock, sleep };
    std::mutex mutex;
    std::condition_variable condition;
    pthread_rwlock_t rwlock = PTHREAD_RWLOCK_INITIALIZER;
    pthread_spinlock_t spin;
    pthread_spin_init (&spin, PTHREAD_PROCESS_PRIVATE);
    sem_t semaphore;
    // A count of 100 lets the three semaphore waits take a unit each without blocking.
    sem_init (&semaphore, 0, 100);
    timespec soon {};
    clock_gettime (CLOCK_REALTIME, &soon);
    // An absolute CLOCK_REALTIME deadline one second ahead, as the timed rwlock and semaphore
    // calls expect.
    soon.tv_sec += 1;
    // Zero-length sleeps still pass through the sleep calls while returning at once.
    const timespec zero {};
    juce::CriticalSection section;
    juce::WaitableEvent event;

    const std::tuple<const char*, Kind, std::function<void()>> calls[] {
        // Volatile, or the compiler may drop the pair of calls altogether.
        { "new and delete", allocation, [] { std::vector<int>* volatile v = new std::vector<int> (100); delete v; } },
        { "malloc", allocation, [] { void* volatile p = std::malloc (10); std::free (p); } },
        { "std::mutex", lock, [&] { mutex.lock(); mutex.unlock(); } },
        { "juce::CriticalSection", lock, [&] { section.enter(); section.exit(); } },
        { "trylock", lock, [&] { if (mutex.try_lock()) mutex.unlock(); } },
        { "timed lock", lock, [&] { std::timed_mutex m; if (m.try_lock_for (std::chrono::milliseconds (1))) m.unlock(); } },
        { "read lock", lock, [&] { pthread_rwlock_rdlock (&rwlock); pthread_rwlock_unlock (&rwlock); } },
        { "write lock", lock, [&] { pthread_rwlock_wrlock (&rwlock); pthread_rwlock_unlock (&rwlock); } },
        { "trying read lock", lock, [&] { if (pthread_rwlock_tryrdlock (&rwlock) == 0) pthread_rwlock_unlock (&rwlock); } },
        { "trying write lock", lock, [&] { if (pthread_rwlock_trywrlock (&rwlock) == 0) pthread_rwlock_unlock (&rwlock); } },
        { "timed read lock", lock, [&] { if (pthread_rwlock_timedrdlock (&rwlock, &soon) == 0) pthread_rwlock_unlock (&rwlock); } },
        { "timed write lock", lock, [&] { if (pthread_rwlock_timedwrlock (&rwlock, &soon) == 0) pthread_rwlock_unlock (&rwlock); } },
        { "shared_mutex", lock, [&] { std::shared_mutex m; m.lock_shared(); m.unlock_shared(); } },
        { "spin lock", lock, [&] { pthread_spin_lock (&spin); pthread_spin_unlock (&spin); } },
        { "trying spin lock", lock, [&] { if (pthread_spin_trylock (&spin) == 0) pthread_spin_unlock (&spin); } },
        { "semaphore wait", lock, [&] { sem_wait (&semaphore); } },
        { "semaphore try", lock, [&] { sem_trywait (&semaphore); } },
        { "timed semaphore wait", lock, [&] { sem_timedwait (&semaphore, &soon); } },
        { "condition wait", lock, [&] { std::unique_lock l (mutex); condition.wait_for (l, std::chrono::microseconds (1)); } },
        { "juce::WaitableEvent", lock, [&] { event.wait (1); } },
        { "sched_yield", sleep, [] { sched_yield(); } },
        { "nanosleep", sleep, [&] { nanosleep (&zero, nullptr); } },
        { "clock_nanosleep", sleep, [&] { clock_nanosleep (CLOCK_MONOTONIC, 0, &zero, nullptr); } },
        { "usleep", sleep, [] { usleep (0); } },
        { "std::this_thread::sleep_for", sleep, [] { std::this_thread::sleep_for (std::chrono::nanoseconds (1)); } },
        { "juce::Thread::sleep", sleep, [] { juce::Thread::sleep (0); } },
        { "juce::Thread::yield", sleep, [] { juce::Thread::yield(); } },
    };

    for (const auto& [what, kind, call] : calls)
    {
        const ForbidBlockingCalls guard;
        call();
        // Ordered as Kind, so counts[kind] picks the expected counter; only that one is checked,
        // since a call such as the condition wait may also raise another.
        const int counts[] { guard.allocations(), guard.locks(), guard.sleeps() };
        EXPECT_GE (counts[kind], 1) << what;
    }

    // Both were initialised by hand above and are released here.
    sem_destroy (&semaphore);
    pthread_spin_destroy (&spin);
}

TEST (RealtimeSafety, LongerBlockThanPreparedGrowsTheScratchOnce)
{
    if (! kHooksInstalled)
        GTEST_SKIP() << "sanitizer build";

    PriorityProcessor p;
    Player player (p, noise (0.4f), kRate, kPrepared);
    // Four times kPrepared, 32768 samples on two channels, cleared to silence.
    juce::AudioBuffer<float> longer (2, 4 * kPrepared);
    longer.clear();

    {
        const ForbidBlockingCalls guard;
        p.processBlock (longer, player.midi);
        // The first oversized block must grow the scratch, so at least one allocation is expected.
        EXPECT_GT (guard.allocations(), 0);
    }
    {
        const ForbidBlockingCalls guard;
        p.processBlock (longer, player.midi);
        // The grown scratch is kept, so repeating the same length allocates nothing.
        EXPECT_EQ (guard.allocations(), 0);
    }
}
