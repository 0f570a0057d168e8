#pragma once

namespace testing_support
{
// Sanitizers bring their own allocator; the hooks stay out of their way.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kHooksInstalled = false;
#else
constexpr bool kHooksInstalled = true;
#endif

// While a guard lives on a thread, every heap call (malloc family, and so
// operator new/delete), every lock or wait (mutexes, read-write locks, spin
// locks, semaphores, condition variables; timed and trying forms included)
// and every yield or sleep made by that thread is counted. JUCE's SpinLock is
// an atomic flag that calls nothing until it has to wait; then it yields.
class ForbidBlockingCalls
{
public:
    ForbidBlockingCalls();
    ~ForbidBlockingCalls();

    int allocations() const;
    int locks() const;
    int sleeps() const;
};
} // namespace testing_support
