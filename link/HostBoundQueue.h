#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

#include "link/LockFreeRing.h"

// Messages from the keyboard on their way to the host's MIDI output, stamped with the millisecond
// counter when they arrive; the audio thread moves them into its block. Writers (the MIDI input
// thread, the editor) and the audio thread never wait for each other and never allocate.
//
// An entry gives way once it is more than the lifetime older than a message queued after it; each
// write expires at most a couple of entries from the front, so its cost does not depend on how much
// is queued, and a queue nobody drains stays bounded: when full, the oldest entry is dropped and counted.
// Stamps are compared as signed differences modulo 2^32, so the counter's wraps (at 2^31 ms for a
// signed reading, at 2^32 ms for the counter itself) neither expire nor reorder anything; the queue
// keeps the order of arrival.
class HostBoundQueue
{
public:
    static constexpr uint32_t lifetimeMs = 500;
    static constexpr size_t capacity = 2048;

    // Channel messages of up to three bytes; anything longer is not for this queue (false).
    bool push (const juce::MidiMessage& message, uint32_t nowMs) noexcept;

    // Moves every live entry into out, spread over the block in proportion to their stamps
    // (placeInBlock), in the order they arrived. Audio thread.
    void drainInto (juce::MidiBuffer& out, int numSamples) noexcept;

    // Spreads stamps (t0 smallest, t1 largest offset) over a block of numSamples.
    static int placeInBlock (int64_t stamp, int64_t t0, int64_t t1, int numSamples) noexcept;

    void clear() noexcept;
    size_t size() const noexcept           { return ring.size(); }
    uint64_t numDropped() const noexcept   { return ring.numDropped() + expiredOnDrain.load (std::memory_order_relaxed); }

    struct Entry
    {
        uint8_t bytes[3];
        uint8_t size;
    };

    // What is queued, oldest first, taken out of the queue (tests and diagnostics).
    template <typename Visit>
    void takeAll (Visit&& visit) noexcept
    {
        Entry e;
        while (ring.tryPop (e))
            visit (e);
    }

private:
    static bool olderThanLifetime (uint32_t stamp, uint32_t reference) noexcept
    {
        return (int32_t) (reference - stamp) > (int32_t) lifetimeMs;
    }

    LockFreeRing<Entry, capacity> ring;
    std::atomic<uint64_t> expiredOnDrain { 0 };

    // The drain's working copy: the audio thread's alone.
    struct Stamped { Entry entry; uint32_t stamp; };
    std::array<Stamped, capacity> scratch {};
};
