#pragma once

#include <cstdint>
#include <cstring>

namespace ql::fastmath
{
// Natural log and 2^x for positive, finite arguments, within a few units in
// the last place of the library functions, written without branches or
// calls so loops over the 24 bands compile to vector code.

inline double log (double x) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);

    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)). Only shifts, masks and
    // adds on the bits, which every vector unit has.
    constexpr uint64_t sqrtHalfBits = 0x3fe6a09e667f3bcdULL;
    constexpr uint64_t exponentMask = 0xfff0000000000000ULL;
    const uint64_t mantissaBits = bits - ((bits - sqrtHalfBits) & exponentMask);
    double m;
    std::memcpy (&m, &mantissaBits, sizeof m);

    // e + 1023 as a double, through the 2^52 trick instead of an integer conversion.
    const uint64_t biasedExponent = (bits - sqrtHalfBits + (1023ULL << 52)) >> 52;
    const uint64_t asDoubleBits = biasedExponent | 0x4330000000000000ULL;
    double biased;
    std::memcpy (&biased, &asDoubleBits, sizeof biased);
    const auto e = biased - (4503599627370496.0 + 1023.0);

    // log m = 2 atanh s, s = (m - 1) / (m + 1), |s| < 0.172.
    const auto s = (m - 1.0) / (m + 1.0);
    const auto s2 = s * s;
    auto p = 1.0 / 21.0;
    p = p * s2 + 1.0 / 19.0;
    p = p * s2 + 1.0 / 17.0;
    p = p * s2 + 1.0 / 15.0;
    p = p * s2 + 1.0 / 13.0;
    p = p * s2 + 1.0 / 11.0;
    p = p * s2 + 1.0 / 9.0;
    p = p * s2 + 1.0 / 7.0;
    p = p * s2 + 1.0 / 5.0;
    p = p * s2 + 1.0 / 3.0;
    const auto logM = 2.0 * s + 2.0 * s * s2 * p;

    constexpr double ln2 = 0.6931471805599453;
    return e * ln2 + logM;
}

inline double exp2 (double x) noexcept // |x| < 1000
{
    // 2^x = 2^n * e^(f ln 2), n the nearest integer, |f| <= 0.5.
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52
    const auto shifted = x + roundingShift;
    const auto n = shifted - roundingShift;
    const auto t = (x - n) * 0.6931471805599453;

    auto p = 1.0 / 479001600.0;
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

    uint64_t nBits;
    std::memcpy (&nBits, &shifted, sizeof nBits);
    uint64_t pBits;
    std::memcpy (&pBits, &p, sizeof pBits);
    pBits += (nBits << 52); // the low bits of `shifted` hold n
    double result;
    std::memcpy (&result, &pBits, sizeof result);
    return result;
}

// 10 log10 (power), and 10^(db / 10), the two conversions of the band levels.
inline double powerToDb (double power) noexcept { return 4.342944819032518 * log (power); }
inline double dbToPower (double db) noexcept { return exp2 (db * 0.33219280948873624); }
} // namespace ql::fastmath
