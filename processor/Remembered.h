#pragma once

#include <cstring>
#include <type_traits>

namespace ql
{
// The result of a pure function kept with its inputs: while the inputs come
// again bit for bit the same, the result is taken instead of computed.
// Inputs must be a plain structure without padding, as it is compared
// byte by byte.
template <typename Inputs, typename Result>
class Remembered
{
public:
    static_assert (std::is_trivially_copyable_v<Inputs>);

    template <typename Compute>
    Result get (const Inputs& inputs, Compute&& compute) noexcept
    {
        if (! known || std::memcmp (&inputs, &last, sizeof last) != 0)
        {
            last = inputs;
            result = compute();
            known = true;
        }
        return result;
    }

private:
    Inputs last {};
    Result result {};
    bool known = false;
};
} // namespace ql
