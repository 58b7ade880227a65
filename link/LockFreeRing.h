#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "link/ZeroedSlots.h"

// A bounded queue of small plain values for any number of writers and readers, none of which ever
// waits for another or allocates: each slot carries a sequence number that says whose turn it is
// (a writer's of this lap, or the reader's), and a position is claimed with one compare-and-swap.
// Each slot also holds an atomic key (a time stamp, say), which a reader may look at before it takes
// the slot, so that entries can be expired in place.
//
// A writer that finds the queue full may take the oldest entry itself and count it as dropped: a queue
// nobody drains then keeps the newest entries at a fixed cost per write.
template <typename T, size_t Capacity>
class LockFreeRing
{
    static_assert ((Capacity & (Capacity - 1)) == 0 && Capacity >= 2, "a power of two");
    static_assert (std::is_trivially_copyable_v<T>);

public:
    LockFreeRing() : slots (Capacity) {}

    static constexpr size_t capacity() noexcept { return Capacity; }

    // False when full (nothing written).
    bool tryPush (const T& value, uint32_t key = 0) noexcept
    {
        auto pos = tail.load (std::memory_order_relaxed);
        for (;;)
        {
            const auto index = pos & mask;
            auto& slot = slots[index];
            const auto seq = slot.turn.load (std::memory_order_acquire) + index;
            const auto diff = (intptr_t) seq - (intptr_t) pos;
            if (diff == 0)
            {
                if (tail.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    fill (pos, value, key);
                    return true;
                }
            }
            else if (diff < 0)
            {
                return false;
            }
            else
            {
                pos = tail.load (std::memory_order_relaxed);
            }
        }
    }

    // Writes, dropping the oldest entries while the queue is full; returns how many were dropped.
    size_t pushDroppingOldest (const T& value, uint32_t key = 0) noexcept
    {
        size_t dropped = 0;
        while (! tryPush (value, key))
        {
            T discarded;
            if (tryPop (discarded))
            {
                ++dropped;
                droppedCount.fetch_add (1, std::memory_order_relaxed);
            }
        }
        return dropped;
    }

    // Writes a run of values in their order as pushDroppingOldest would one by one, but claims as many
    // free slots as it finds with one compare-and-swap: a writer with a block of values to hand over
    // pays for one claim, not one for each. Returns how many older entries were dropped.
    size_t pushAllDroppingOldest (const T* values, size_t count) noexcept
    {
        size_t dropped = 0;
        size_t done = 0;
        while (done < count)
        {
            auto pos = tail.load (std::memory_order_relaxed);
            // Free slots of this lap: no writer can take them without moving the tail past pos, and no
            // reader takes a slot nobody wrote.
            size_t run = 0;
            while (done + run < count && isFreeFor (pos + run))
                ++run;
            if (run == 0)
            {
                dropped += pushDroppingOldest (values[done++]);
                continue;
            }
            if (! tail.compare_exchange_weak (pos, pos + run, std::memory_order_relaxed))
                continue;
            for (size_t i = 0; i < run; ++i)
                fill (pos + i, values[done + i], 0);
            done += run;
        }
        return dropped;
    }

    bool tryPop (T& out) noexcept
    {
        return popIf ([] (uint32_t) { return true; }, out);
    }

    // Takes the oldest entry if its key passes the test; false when empty or when it does not.
    template <typename KeyTest>
    bool popIf (KeyTest&& test, T& out) noexcept
    {
        auto pos = head.load (std::memory_order_relaxed);
        for (;;)
        {
            const auto index = pos & mask;
            auto& slot = slots[index];
            const auto seq = slot.turn.load (std::memory_order_acquire) + index;
            const auto diff = (intptr_t) seq - (intptr_t) (pos + 1);
            if (diff == 0)
            {
                // The key is atomic, so reading it before the claim is no race; if another reader
                // takes this position first, the claim below fails and the test is made again.
                if (! test (slot.key.load (std::memory_order_relaxed)))
                    return false;
                if (head.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    out = slot.value;
                    slot.turn.store (pos + Capacity - index, std::memory_order_release);
                    return true;
                }
            }
            else if (diff < 0)
            {
                return false;
            }
            else
            {
                pos = head.load (std::memory_order_relaxed);
            }
        }
    }

    // Takes every entry, oldest first. Entries written meanwhile may or may not be included.
    template <typename Visit>
    size_t popAll (Visit&& visit) noexcept
    {
        size_t n = 0;
        T value;
        while (tryPop (value))
        {
            visit (value);
            ++n;
        }
        return n;
    }

    // An estimate: exact only while nobody writes or reads.
    size_t size() const noexcept
    {
        const auto t = tail.load (std::memory_order_acquire);
        const auto h = head.load (std::memory_order_acquire);
        return t > h ? (size_t) (t - h) : 0;
    }

    uint64_t numDropped() const noexcept { return droppedCount.load (std::memory_order_relaxed); }

private:
    static constexpr size_t mask = Capacity - 1;

    // Writes a claimed position's slot and hands it to the readers.
    void fill (size_t pos, const T& value, uint32_t key) noexcept
    {
        const auto index = pos & mask;
        auto& slot = slots[index];
        slot.value = value;
        slot.key.store (key, std::memory_order_relaxed);
        slot.turn.store (pos + 1 - index, std::memory_order_release);
    }

    bool isFreeFor (size_t pos) const noexcept
    {
        const auto index = pos & mask;
        return slots[index].turn.load (std::memory_order_acquire) + index == pos;
    }

    // A slot's sequence number (whose turn it is) less the slot's index, so that the all-zero slot of
    // fresh storage says "the first writer's turn".
    struct Slot
    {
        std::atomic<size_t> turn;
        std::atomic<uint32_t> key;
        T value;
    };

    ZeroedSlots<Slot> slots;
    alignas (64) std::atomic<size_t> tail { 0 };
    alignas (64) std::atomic<size_t> head { 0 };
    std::atomic<uint64_t> droppedCount { 0 };
};
