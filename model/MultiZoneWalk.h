#pragma once

#include "model/ByteView.h"

// The walk that finds the parts of one zone inside a multi image (or inside a zone's own bytes).
// Every count read from the bytes is bounded by the bytes' end: a record walk stops as soon as it
// leaves them, so a hostile count costs at most one pass over the block.
struct MultiZoneWalk
{
    static constexpr int list1HeaderOffset = 35;
    static constexpr int list1CountOffset = 40;
    static constexpr int list1PlaceholderSize = 3, list1RecordSize = 53;
    static constexpr int list2PlaceholderSize = 4, list2RecordSize = 157;
    static constexpr int typedItems = 8;
    static constexpr int tailFromEnd = 45;
    static constexpr int finalListFromEnd = 52;
    static constexpr int rotatedBytes = 12;

    // Positions of one zone, absolute within the walked bytes (zone start s included).
    struct Layout
    {
        int64_t start = 0;
        int64_t list1Last = 0;   // the last byte before list 1's records
        int64_t n1 = 0;
        int64_t list2Last = 0;   // the last byte before list 2's records
        int64_t n2 = 0;
        int64_t mainPos = 0;     // M
        int64_t mainEnd = 0;     // E
        int64_t finalList = 0;   // E + 52
        int64_t end = 0;         // where the next zone starts
    };

    // A 32-bit list count with its top bit set counts as an empty list.
    static int64_t listCount (ByteView d, int64_t pos) noexcept;

    static Layout walk (ByteView d, int64_t start) noexcept;

    // The first byte of record r of list 1 or list 2, or -1 when r is not below the list's count
    // or the record lies outside the bytes.
    static int64_t list1Record (ByteView d, const Layout& l, int64_t r) noexcept;
    static int64_t list2Record (ByteView d, const Layout& l, int64_t r) noexcept;

    // The final list's layout conversion: when its byte 3 is 1 the 12 bytes from its byte 2 are
    // rotated left by 4. Only bytes inside both the zone and the block are ever touched; returns
    // whether it rotated.
    static bool rotateFinalList (uint8_t* data, size_t size, const Layout& l) noexcept;

private:
    static int64_t mainBlockEnd (ByteView d, int64_t p) noexcept;
};
