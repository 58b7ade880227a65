#pragma once

#include <array>
#include <atomic>
#include <vector>

// The output delay in milliseconds for each sample-rate index. The audio thread reads it for every
// block it sends to the keyboard while the editor may change an entry, so every entry is atomic and
// the table never reallocates.
class OutputDelayTable
{
public:
    static constexpr int capacity = 8;

    int size() const noexcept                 { return count.load(); }

    // 0 outside the table.
    int get (int index) const noexcept
    {
        return index >= 0 && index < count.load() ? entries[(size_t) index].load() : 0;
    }

    // Changes an existing entry; false outside the table.
    bool set (int index, int ms) noexcept
    {
        if (index < 0 || index >= count.load())
            return false;
        entries[(size_t) index] = ms;
        return true;
    }

    // Replaces the table's values (at most `capacity`).
    void assign (const std::vector<int>& values) noexcept
    {
        const int n = values.size() < (size_t) capacity ? (int) values.size() : capacity;
        for (int i = 0; i < n; ++i)
            entries[(size_t) i] = values[(size_t) i];
        count = n;
    }

    std::vector<int> toVector() const
    {
        std::vector<int> v;
        for (int i = 0; i < count.load(); ++i)
            v.push_back (entries[(size_t) i].load());
        return v;
    }

private:
    std::array<std::atomic<int>, capacity> entries {};
    std::atomic<int> count { 0 };
};
