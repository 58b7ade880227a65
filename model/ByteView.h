#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// A read-only window on a byte block whose readers never leave it: a byte outside reads as 0.
// Object images keep their multi-byte numbers big-endian.
struct ByteView
{
    const uint8_t* data = nullptr;
    size_t size = 0;

    ByteView() = default;
    ByteView (const uint8_t* d, size_t n) noexcept : data (d), size (n) {}
    ByteView (const std::vector<uint8_t>& v) noexcept : data (v.data()), size (v.size()) {}
    ByteView (const juce::MemoryBlock& b) noexcept : data (static_cast<const uint8_t*> (b.getData())), size (b.getSize()) {}

    bool holds (int64_t pos) const noexcept         { return pos >= 0 && (uint64_t) pos < size; }

    int u8 (int64_t pos) const noexcept             { return holds (pos) ? data[pos] : 0; }
    int s8 (int64_t pos) const noexcept             { return (int) (int8_t) (uint8_t) u8 (pos); }
    int u16 (int64_t pos) const noexcept            { return (u8 (pos) << 8) | u8 (pos + 1); }
    int s16 (int64_t pos) const noexcept            { return (int) (int16_t) (uint16_t) u16 (pos); }
    uint32_t u32 (int64_t pos) const noexcept
    {
        return ((uint32_t) u8 (pos) << 24) | ((uint32_t) u8 (pos + 1) << 16)
             | ((uint32_t) u8 (pos + 2) << 8) | (uint32_t) u8 (pos + 3);
    }

    // The bytes [start, start + count) that lie inside the block; nothing outside is copied.
    std::vector<uint8_t> copy (int64_t start, int64_t count) const
    {
        if (start < 0 || count <= 0 || (uint64_t) start >= size)
            return {};
        const auto end = (uint64_t) start + (uint64_t) count;
        const auto stop = end < size ? end : (uint64_t) size;
        return std::vector<uint8_t> (data + start, data + stop);
    }
};
