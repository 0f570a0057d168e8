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
// operator new/delete) and every mutex lock made by that thread is counted.
class ForbidBlockingCalls
{
public:
    ForbidBlockingCalls();
    ~ForbidBlockingCalls();

    int allocations() const;
    int locks() const;
};
} // namespace testing_support
