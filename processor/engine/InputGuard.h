#pragma once

namespace ql
{
// The loudest sample the engine takes from the host: +400 dB over full
// scale, far above any signal, and far enough below the largest float that
// no gain of the engine (EQ boosts, Listen to Cut, Gain Match, Output) can
// overflow.
constexpr float kLoudestInput = 1.0e20f;

// Makes host samples safe for the engine, in place: a sample that is not a
// number is taken as silence, and the rest, infinities included, are limited
// to +-kLoudestInput. Nothing that is not finite then reaches a filter state,
// an average, a meter or the registry.
void guardInput (float* samples, int numSamples) noexcept;
} // namespace ql
