#pragma once

#include "model/ByteView.h"

// The keyboard's control-entry block: a header word, a 16-bit entry count, then entries of
// 8 + n bytes (two reserved bytes, identifier, controller, description length n, description).
// A program's virtual parameter table and an effect chain's control segment share it.
//
// The size walk and the parse read the count and every description length as the same 16-bit
// numbers and never walk past the bytes they are given, so a hostile count finishes at once.
struct ControlEntryBlock
{
    static constexpr int headerSize = 4;
    static constexpr int entryHeadSize = 8;

    // Size of the block that starts at start inside image: 4 plus its entries, cut at the image's
    // end (an entry that would run past the end ends the walk there). 0 when start lies outside.
    static int64_t sizeAt (ByteView image, int64_t start) noexcept;

    // Calls fn (entryOffset, identifier, controller, descriptionOffset, descriptionLength) for each
    // whole entry inside the block, at most count of them; returns how many it visited.
    template <typename Fn>
    static int forEachEntry (ByteView block, Fn&& fn)
    {
        const int count = block.u16 (2);
        int64_t pos = headerSize;
        int j = 0;
        for (; j < count; ++j)
        {
            if (pos + entryHeadSize > (int64_t) block.size)
                break;
            const int n = block.u16 (pos + 6);
            if (pos + entryHeadSize + n > (int64_t) block.size)
                break;
            fn (pos, block.u16 (pos + 2), block.u16 (pos + 4), pos + entryHeadSize, n);
            pos += entryHeadSize + n;
        }
        return j;
    }
};
