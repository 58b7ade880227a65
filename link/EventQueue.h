#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <vector>

// A bounded first-in first-out queue of small events, written from any thread (the audio thread
// included) and drained on the message thread. The guard is a short spin lock around a fixed ring,
// so posting never allocates or blocks for long. When nobody drains, the oldest events give way:
// a closed editor must not let a long session's note traffic pile up.
template <typename T, size_t Capacity = 8192>
class EventQueue
{
public:
    void push (T value) noexcept
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        ring[(head + count) % Capacity] = value;
        if (count < Capacity)
            ++count;
        else
            head = (head + 1) % Capacity;
    }

    std::vector<T> drain()
    {
        std::vector<T> out;
        const juce::SpinLock::ScopedLockType sl (lock);
        out.reserve (count);
        for (size_t i = 0; i < count; ++i)
            out.push_back (ring[(head + i) % Capacity]);
        head = 0;
        count = 0;
        return out;
    }

    size_t size() const noexcept
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        return count;
    }

    static constexpr size_t capacity() noexcept { return Capacity; }

private:
    mutable juce::SpinLock lock;
    std::array<T, Capacity> ring {};
    size_t head = 0, count = 0;
};
