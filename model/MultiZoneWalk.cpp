/*
 * Finds a zone's parts by walking forward from its start: list 1 and list 2 record runs, eight
 * typed items, a main block with self-described lengths, then a final list whose count sets where
 * the next zone begins. list1Record and list2Record replay the record walk up to one record, and
 * rotateFinalList rewrites bytes in place from a Layout.
 */
#include "model/MultiZoneWalk.h"
#include <algorithm>

int64_t MultiZoneWalk::listCount (ByteView d, int64_t pos) noexcept
{
    const uint32_t n = d.u32 (pos);
    return (n & 0x80000000u) != 0 ? 0 : (int64_t) n;
}

namespace
{
    // Advances over count records from p (the byte before the first one); a record whose marker
    // byte lies inside and is FF is a placeholder. Stops once p has left the bytes.
    int64_t skipRecords (ByteView d, int64_t p, int64_t count, int markerAt, int shortSize, int fullSize,
                         int64_t stopAfter = -1) noexcept
    {
        const auto end = (int64_t) d.size;
        for (int64_t k = 0; k < count && p < end; ++k)
        {
            // With stopAfter = r the walk halts before record r, so p is the byte just before that
            // record.
            if (k == stopAfter)
                break;
            // Example for list 1: a marker byte FF at p + 3 advances 3 bytes, anything else 53.
            p += (d.holds (p + markerAt) && d.u8 (p + markerAt) == 0xFF) ? shortSize : fullSize;
        }
        return p;
    }
}

int64_t MultiZoneWalk::mainBlockEnd (ByteView d, int64_t p) noexcept
{
    // Two layouts: with byte 42 equal to 1, each length byte locates the next field; otherwise
    // three 6-byte records follow, each extended when its byte 3 is positive.
    if (d.holds (p + 42) && d.u8 (p + 42) == 1)
    {
        const int64_t b = p + 52 + d.u8 (p + 52);
        const int64_t c = b + 12 + d.u8 (b + 6);
        const int64_t dd = c + d.u8 (c);
        return dd + 6 + d.u8 (dd + 10);
    }

    int64_t c = p + 52;
    if (d.holds (p + 49) && d.s8 (p + 49) > 0)
        c += d.u16 (c - 1);
    for (int i = 0; i < 3; ++i)
    {
        const int64_t r = c;
        c = r + 6;
        if (d.holds (r + 3) && d.s8 (r + 3) > 0)
            c += d.u16 (c - 1);
    }
    return c;
}

MultiZoneWalk::Layout MultiZoneWalk::walk (ByteView d, int64_t s) noexcept
{
    Layout l;
    l.start = s;

    l.n1 = listCount (d, s + list1CountOffset);
    l.list1Last = s + list1CountOffset + 3;
    const int64_t p = skipRecords (d, l.list1Last, l.n1, 3, list1PlaceholderSize, list1RecordSize);

    l.n2 = listCount (d, p + 5);
    l.list2Last = p + 8;
    int64_t pos = skipRecords (d, l.list2Last, l.n2, 4, list2PlaceholderSize, list2RecordSize);

    for (int i = 0; i < typedItems; ++i)
    {
        // Each item's 32-bit type at pos + 3 selects its size, and an unknown type counts 6 bytes.
        // Example: type 2 advances 21.
        switch (d.u32 (pos + 3))
        {
            case 0:  pos += 10; break;
            case 1:  pos += 12; break;
            case 2:  pos += 21; break;
            case 3:  pos += 39; break;
            case 4:  pos += 9;  break;
            default: pos += 6;  break;
        }
    }

    const int64_t mainStart = pos + 4;
    l.mainPos = mainStart + 1;
    l.mainEnd = mainBlockEnd (d, mainStart);
    l.finalList = l.mainEnd + finalListFromEnd;
    const int64_t c = d.u16 (l.finalList);
    // The final list holds c 4-byte entries plus 4 more bytes; example: c = 3 gives end =
    // finalList + 16.
    l.end = l.finalList + 4 * c + 1 + 3;
    return l;
}

int64_t MultiZoneWalk::list1Record (ByteView d, const Layout& l, int64_t r) noexcept
{
    if (r < 0 || r >= l.n1)
        return -1;
    const auto p = skipRecords (d, l.list1Last, l.n1, 3, list1PlaceholderSize, list1RecordSize, r);
    return d.holds (p + 1) ? p + 1 : -1;
}

int64_t MultiZoneWalk::list2Record (ByteView d, const Layout& l, int64_t r) noexcept
{
    if (r < 0 || r >= l.n2)
        return -1;
    const auto q = skipRecords (d, l.list2Last, l.n2, 4, list2PlaceholderSize, list2RecordSize, r);
    return d.holds (q + 1) ? q + 1 : -1;
}

bool MultiZoneWalk::rotateFinalList (uint8_t* data, size_t size, const Layout& l) noexcept
{
    const int64_t f = l.finalList;
    const int64_t limit = std::min ((int64_t) size, l.end);
    if (f < 0 || f + 2 + rotatedBytes > limit || data[f + 3] != 1)
        return false;
    // Left rotation by 4: the byte at f + 6 moves to f + 2, and bytes f + 2 to f + 5 move to the
    // end of the 12.
    std::rotate (data + f + 2, data + f + 6, data + f + 2 + rotatedBytes);
    return true;
}
