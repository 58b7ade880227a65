#pragma once

// Counts, on the calling thread only, what a real-time thread must never do: heap allocations (malloc
// and its relatives, and so every operator new) and blocking lock acquisitions (mutexes, read-write
// locks, condition waits, semaphore waits), plus wake-ups of other threads (condition signals,
// semaphore posts, writes to a descriptor), which cost a system call. The counting replaces those
// functions for the whole test program; a sanitizer build brings its own and goes without (available()).
namespace rtprobe
{
    struct Counts
    {
        long allocations = 0, locks = 0, wakes = 0;
        bool operator== (const Counts&) const = default;
    };

    bool available() noexcept;

    // Counts on this thread while it lives.
    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope();
        Counts counts() const noexcept;
    };
}
