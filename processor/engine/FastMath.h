#pragma once

#include <cstdint>
#include <cstring>

namespace ql::fastmath
{
// Natural log and 2^x for positive, finite arguments, within a few units in
// the last place of the library functions, written without branches or
// calls so loops over the 24 bands compile to vector code.
//
// The in-place forms also take a vector of doubles (GCC vector extension)
// and give each lane exactly what the scalar form gives: the same operations
// in the same order. They are always inlined, so a vector never crosses a
// call between code built for different vector units.

template <typename T>
struct BitsOf
{
    typedef uint64_t type __attribute__ ((vector_size (sizeof (T))));
};

template <>
struct BitsOf<double>
{
    using type = uint64_t;
};

template <typename To, typename From>
[[gnu::always_inline]] inline void bitCast (To& to, const From& from) noexcept
{
    static_assert (sizeof (To) == sizeof (From));
    std::memcpy (&to, &from, sizeof to);
}

template <typename T>
[[gnu::always_inline]] inline void logInPlace (T& x) noexcept
{
    using Bits = typename BitsOf<T>::type;
    Bits bits;
    bitCast (bits, x);

    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)). Only shifts, masks and
    // adds on the bits, which every vector unit has.
    constexpr uint64_t sqrtHalfBits = 0x3fe6a09e667f3bcdULL;
    constexpr uint64_t exponentMask = 0xfff0000000000000ULL;
    const Bits mantissaBits = bits - ((bits - sqrtHalfBits) & exponentMask);
    T m;
    bitCast (m, mantissaBits);

    // e + 1023 as a double, through the 2^52 trick instead of an integer conversion.
    const Bits biasedExponent = (bits - sqrtHalfBits + (1023ULL << 52)) >> 52;
    const Bits asDoubleBits = biasedExponent | 0x4330000000000000ULL;
    T biased;
    bitCast (biased, asDoubleBits);
    const T e = biased - (4503599627370496.0 + 1023.0);

    // log m = 2 atanh s, s = (m - 1) / (m + 1), |s| < 0.172.
    const T s = (m - 1.0) / (m + 1.0);
    const T s2 = s * s;
    T p = 1.0 / 21.0 - T {}; // a vector's lanes all take the constant
    p = p * s2 + 1.0 / 19.0;
    p = p * s2 + 1.0 / 17.0;
    p = p * s2 + 1.0 / 15.0;
    p = p * s2 + 1.0 / 13.0;
    p = p * s2 + 1.0 / 11.0;
    p = p * s2 + 1.0 / 9.0;
    p = p * s2 + 1.0 / 7.0;
    p = p * s2 + 1.0 / 5.0;
    p = p * s2 + 1.0 / 3.0;
    const T logM = 2.0 * s + 2.0 * s * s2 * p;

    constexpr double ln2 = 0.6931471805599453;
    x = e * ln2 + logM;
}

template <typename T>
[[gnu::always_inline]] inline void exp2InPlace (T& x) noexcept // |x| < 1000
{
    // 2^x = 2^n * e^(f ln 2), n the nearest integer, |f| <= 0.5.
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52
    const T shifted = x + roundingShift;
    const T n = shifted - roundingShift;
    const T t = (x - n) * 0.6931471805599453;

    T p = 1.0 / 479001600.0 - T {};
    p = p * t + 1.0 / 39916800.0;
    p = p * t + 1.0 / 3628800.0;
    p = p * t + 1.0 / 362880.0;
    p = p * t + 1.0 / 40320.0;
    p = p * t + 1.0 / 5040.0;
    p = p * t + 1.0 / 720.0;
    p = p * t + 1.0 / 120.0;
    p = p * t + 1.0 / 24.0;
    p = p * t + 1.0 / 6.0;
    p = p * t + 0.5;
    p = p * t + 1.0;
    p = p * t + 1.0;

    using Bits = typename BitsOf<T>::type;
    Bits nBits;
    bitCast (nBits, shifted);
    Bits pBits;
    bitCast (pBits, p);
    pBits += (nBits << 52); // the low bits of `shifted` hold n
    bitCast (x, pBits);
}

inline double log (double x) noexcept
{
    logInPlace (x);
    return x;
}

inline double exp2 (double x) noexcept
{
    exp2InPlace (x);
    return x;
}

// 10 log10 (power), and 10^(db / 10), the two conversions of the band levels.
template <typename T>
[[gnu::always_inline]] inline void powerToDbInPlace (T& power) noexcept
{
    logInPlace (power);
    power = 4.342944819032518 * power;
}

template <typename T>
[[gnu::always_inline]] inline void dbToPowerInPlace (T& db) noexcept
{
    db = db * 0.33219280948873624;
    exp2InPlace (db);
}

inline double powerToDb (double power) noexcept
{
    powerToDbInPlace (power);
    return power;
}

inline double dbToPower (double db) noexcept
{
    dbToPowerInPlace (db);
    return db;
}
} // namespace ql::fastmath
