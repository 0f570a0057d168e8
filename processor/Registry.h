#pragma once

#include "Clock.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace ql
{
constexpr int kNumSlots = 64;
constexpr int kNumBands = 24;
constexpr int kEqSize = 20;

// A copy counts as playing while its last block is younger than this.
constexpr double kPlayingWindowMs = 300.0;

// The EQ parameters' defaults, in kEqIds order.
constexpr std::array<float, kEqSize> kEqDefaults { 1.0f, 0.0f, 80.0f, 0.0f, 120.0f, 0.0f,
                                                   300.0f, 0.0f, 1.0f, 1000.0f, 0.0f, 1.0f,
                                                   4000.0f, 0.0f, 1.0f, 8000.0f, 0.0f,
                                                   0.0f, 18000.0f, 0.0f };

template <typename T, size_t N>
using AtomicArray = std::array<std::atomic<T>, N>;

// One copy's public record. Every field but the name is an atomic, so any
// thread may read any slot without a lock; only the owner publishes.
//
// Every copy scans every slot once per 32-sample piece: the fields the scan
// tests (used, rank, level, last activity, id) share one cache line, and the
// bands follow. An odd number of lines per slot spreads those first lines
// over the cache's sets instead of piling them into a few.
//
// Beside its band levels the owner publishes them as the powers that the
// copies giving way to it add up (publishFastBands), so that each level is
// converted once instead of by every reader.
struct alignas (64) Slot
{
    std::atomic<int32_t> used { 0 };
    std::atomic<int32_t> rank { 4 };
    std::atomic<float> levelDb { -100.0f };
    std::atomic<float> cutDb { 0.0f };
    std::atomic<double> lastActiveMs { 0.0 };
    std::atomic<int64_t> uid { 0 };
    AtomicArray<float, kNumBands> fastBandsDb;
    juce::SpinLock nameLock;
    juce::String name;
    std::atomic<int32_t> joinNumber { 0 };
    alignas (64) AtomicArray<double, kNumBands> fastBandsPower;
    alignas (64) AtomicArray<float, kNumBands> slowBandsDb;
    AtomicArray<float, kEqSize> publishedEq;
    AtomicArray<float, kEqSize> requestedEq;
    AtomicArray<int32_t, kEqSize> eqRequestFlags;
    std::atomic<int32_t> targetCount { 0 };
    std::atomic<int32_t> off { 0 };
    std::atomic<int32_t> requestedRank { 0 };
    std::atomic<double> sampleRate { 0.0 };    // the owner's prepared rate; 0 until it is prepared
    char toOddLineCount[64] {};

    Slot() noexcept
    {
        fill (fastBandsDb, -120.0f);
        fill (fastBandsPower, 0.0); // claimSlot publishes the powers of -120 dB
        fill (slowBandsDb, -120.0f);
        fill (publishedEq, 0.0f);
        fill (requestedEq, 0.0f);
        fill (eqRequestFlags, 0);
    }

    template <typename T, size_t N>
    static void fill (AtomicArray<T, N>& array, T value) noexcept
    {
        for (auto& a : array)
            a.store (value);
    }
};

static_assert (sizeof (Slot) % 128 == 64, "a slot should span an odd number of cache lines");

// The in-process registry shared by every copy, reached through
// juce::SharedResourcePointer<ql::Network>: created by the first copy,
// destroyed with the last.
struct Network
{
    std::atomic<int32_t> allDry { 0 };
    std::atomic<int32_t> soloSlot { -1 };
    std::array<Slot, kNumSlots> slots;
    std::atomic<int32_t> joinCounter { 0 };
};

// Whether a copy is heard dry because of the registry: COMPARE ALL, its own
// off flag, or another copy soloed. A copy without a slot (-1) hears only
// COMPARE ALL. The engine and every view apply this one rule.
inline bool isHeardDry (const Network& network, int slot) noexcept
{
    if (network.allDry.load() != 0)
        return true;

    if (slot < 0)
        return false;

    const auto solo = network.soloSlot.load();
    return network.slots[(size_t) slot].off.load() != 0 || (solo >= 0 && solo != slot);
}

// The one liveness rule every reader applies.
inline bool isPlaying (const Slot& slot, double nowMs) noexcept
{
    return slot.used.load() != 0 && (nowMs - slot.lastActiveMs.load()) < kPlayingWindowMs;
}

// Names one copy, not a slot: a closed copy's slot goes to the next copy
// that opens. A gesture, menu or proposal aimed at a copy keeps this, and
// acts only while the slot still holds that copy.
struct CopyRef
{
    int slot = -1;
    int64_t uid = 0;

    bool operator== (const CopyRef& other) const noexcept { return slot == other.slot && uid == other.uid; }
    bool operator!= (const CopyRef& other) const noexcept { return ! (*this == other); }
};

// The copy a slot holds now (uid 0 and slot -1 for a free or invalid slot).
inline CopyRef copyAt (const Network& network, int slot) noexcept
{
    if (slot < 0 || slot >= kNumSlots || network.slots[(size_t) slot].used.load() == 0)
        return {};
    return { slot, network.slots[(size_t) slot].uid.load() };
}

// Whether the slot still holds the copy the reference was taken from.
inline bool stillHolds (const Network& network, const CopyRef& ref) noexcept
{
    return ref.slot >= 0 && ref.uid != 0 && copyAt (network, ref.slot) == ref;
}

// Claims the lowest free slot; returns its index, or -1 when all are taken.
int claimSlot (Network& network);

// Gives up the solo if this slot holds it, then frees the slot.
void releaseSlot (Network& network, int slotIndex);
} // namespace ql
