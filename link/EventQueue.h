#pragma once

#include <vector>

#include "link/LockFreeRing.h"

// A bounded first-in first-out queue of small events, written from any thread (the audio thread
// included) and drained on the message thread. Writing never waits and never allocates. When nobody
// drains, the oldest events give way: a closed editor must not let a long session's note traffic pile up.
template <typename T, size_t Capacity = 8192>
class EventQueue
{
public:
    void push (T value) noexcept   { ring.pushDroppingOldest (value); }
    void pushAll (const T* values, size_t count) noexcept   { ring.pushAllDroppingOldest (values, count); }

    std::vector<T> drain()
    {
        std::vector<T> out;
        drainInto (out);
        return out;
    }

    // Appends to out after clearing it, reusing its storage.
    void drainInto (std::vector<T>& out)
    {
        out.clear();
        out.reserve (ring.size());
        ring.popAll ([&out] (T v) { out.push_back (v); });
    }

    size_t size() const noexcept { return ring.size(); }

    static constexpr size_t capacity() noexcept { return Capacity; }

private:
    LockFreeRing<T, Capacity> ring;
};
