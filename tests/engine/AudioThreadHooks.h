#pragma once

namespace testing_support
{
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
