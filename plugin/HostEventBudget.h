#pragma once

#include <atomic>
#include <cstdint>

// What a block of the host's events may cost the framework's MIDI buffer (see HostEventFilter).
namespace HostEventFilter
{
    // The most data bytes one event may keep in the framework's buffer.
    constexpr int largestCarried = 65529;

    // The bound of one block. The framework reads every entry of a list, walks every event its buffer
    // holds to put one in and moves the bytes after it, so a block is counted in steps: one for each
    // entry read, one for each event the buffer holds when an event goes in, and one for every 64
    // bytes read, held or moved (a walk over one event costs about what moving 64 bytes does). A
    // block takes at most maxStepsPerBlock steps, some 680 short events or two of the longest with
    // some 120 short ones (about half a millisecond: bench/HostEventFlood_bench.cpp), and at most
    // maxBytesPerBlock of the buffer's bytes, which the buffer holds from the start.
    constexpr int64_t maxStepsPerBlock = int64_t { 1 } << 18;
    constexpr int64_t bytesPerStep = 64;
    constexpr int64_t maxBytesPerBlock = 2 * (largestCarried + 6) + 8192;

    // What the events handed over since the framework last emptied its buffer took: the events and
    // bytes the buffer holds, and the steps spent. The processor keeps one for its instance; the
    // entry empties it whenever the framework empties its buffer.
    struct BlockBudget
    {
        std::atomic<int> events { 0 };
        std::atomic<int64_t> bytes { 0 };
        std::atomic<int64_t> steps { 0 };

        void reset() noexcept
        {
            events.store (0, std::memory_order_relaxed);
            bytes.store (0, std::memory_order_relaxed);
            steps.store (0, std::memory_order_relaxed);
        }
    };

    // The tag of the vendor-specific call that returns the address of the instance's BlockBudget.
    constexpr int32_t blockBudgetTag = 0x5A745A42;   // 'ZtZB'
}
