/*
 * Builds byte images for tests with big-endian writers, put16 and put32, that grow the buffer with
 * zeros as they need. entryBlock and assignBlock write a 16-bit header and count, then their
 * records; programImage lays out a head, its layers and the given blocks. multi puts a 462-byte
 * common part first, then calls zone for each ZoneShape and appends its bytes, keeping each zone's
 * start. ZoneLayout holds the indices that zone worked out while writing. zoneShapes varies list
 * sizes, main-block variant and counts by index so that a set of zones covers these cases.
 */
#pragma once

// Small object images made in the tests: control-entry blocks, program images, multi zones and
// multi images, and object messages as the keyboard sends them. Each builder also records where it
// put things, so tests compare the model's walk with positions found independently.

#include "model/ObjectMessage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace modelimages
{
    using Bytes = std::vector<uint8_t>;

    // Writes v big-endian into the two bytes at pos, first growing b with zeros if it is too
    // short; only the low 16 bits of v are kept, so put16 (b, 0, 0x10203) writes 02 03.
    inline void put16 (Bytes& b, size_t pos, int v)
    {
        if (b.size() < pos + 2) b.resize (pos + 2, 0);
        b[pos] = (uint8_t) ((v >> 8) & 0xFF);
        b[pos + 1] = (uint8_t) (v & 0xFF);
    }

    // Follows the same rule with four bytes, most significant first: 0x01020304 at pos gives 01 02
    // 03 04.
    inline void put32 (Bytes& b, size_t pos, uint32_t v)
    {
        if (b.size() < pos + 4) b.resize (pos + 4, 0);
        for (int i = 0; i < 4; ++i)
            b[pos + (size_t) i] = (uint8_t) (v >> (24 - 8 * i));
    }

    // The description's length is written as a 16-bit word, so put16 keeps only the low 16 bits of
    // its size.
    struct Entry
    {
        int identifier = 0;
        int controller = 0;
        Bytes description;
    };

    inline Bytes text (const std::string& s)  { return Bytes (s.begin(), s.end()); }

    // A control-entry block; count defaults to the number of entries.
    inline Bytes entryBlock (const std::vector<Entry>& entries, int header = 0x0102, int count = -1)
    {
        Bytes b;
        put16 (b, 0, header);
        // A count of zero or more is written as given even when it differs from the number of
        // entries, so a test can build a header that disagrees with its body.
        put16 (b, 2, count < 0 ? (int) entries.size() : count);
        // Each entry takes 8 bytes (the 7F7F marker, identifier, controller, description length),
        // then its description: one entry with a 3-byte description makes a 15-byte block.
        for (const auto& e : entries)
        {
            const size_t at = b.size();
            put16 (b, at, 0x7F7F);
            put16 (b, at + 2, e.identifier);
            put16 (b, at + 4, e.controller);
            put16 (b, at + 6, (int) e.description.size());
            b.insert (b.end(), e.description.begin(), e.description.end());
        }
        return b;
    }

    // Each field is written as its two's-complement byte, so -1 becomes FF.
    struct Assign { int8_t subSystem, source, value, second; };

    inline Bytes assignBlock (const std::vector<Assign>& records, int header = 0x0A0B, int count = -1)
    {
        Bytes b;
        put16 (b, 0, header);
        put16 (b, 2, count < 0 ? (int) records.size() : count);
        // Each record adds four bytes after the 4-byte header, in the order subSystem, source,
        // value, second.
        for (const auto& r : records)
            for (auto v : { r.subSystem, r.source, r.value, r.second })
                b.push_back ((uint8_t) v);
        return b;
    }

    // A program image with L layers (318 bytes each after a 250-byte head), then the given
    // virtual parameter area and assignment block, then a few trailing bytes.
    inline Bytes programImage (int layers, const Bytes& area, const Bytes& assignments, const std::string& name = "Test Program")
    {
        // The size uses max(layers, 0), so a negative count gives a bare 250-byte head while byte
        // 60 still holds the cast value (-1 gives FF). With 2 layers the image is 886 bytes before
        // the area.
        Bytes b ((size_t) (250 + 318 * std::max (layers, 0)), 0);
        for (size_t i = 0; i < name.size() && i < 20; ++i)
            b[i] = (uint8_t) name[i];
        b[30] = 5;                       // category
        b[31] = 1;                       // sub-category
        b[60] = (uint8_t) (int8_t) layers;
        // Bytes 25 to 157 get k XOR 0x55, except the category, sub-category and layer-count bytes;
        // the name's bytes 0 to 19 are untouched.
        for (int k = 0; k < 133; ++k)     // recognisable common bytes
            if (25 + k != 60 && 25 + k != 30 && 25 + k != 31)
                b[(size_t) (25 + k)] = (uint8_t) (k ^ 0x55);
        // The first byte of each layer is 0xA0 plus its index, so layer 1 starts with A1 at byte
        // 568.
        for (int l = 0; l < layers; ++l)
            b[(size_t) (250 + 318 * l)] = (uint8_t) (0xA0 + l);
        b.insert (b.end(), area.begin(), area.end());
        b.insert (b.end(), assignments.begin(), assignments.end());
        b.insert (b.end(), { 0xEE, 0xEE, 0xEE });
        return b;
    }

    //==================================================================================================
    // One zone of a multi image.
    struct ZoneShape
    {
        std::vector<bool> list1;          // true: full 53-byte record, false: 3-byte placeholder
        std::vector<bool> list2;          // true: full 157-byte record, false: 4-byte placeholder
        std::vector<uint32_t> itemTypes = { 0, 1, 2, 3, 4, 7, 0, 1 };
        bool variant1 = false;
        int mainLength = 700;             // variant 0: the length word after byte 51 of the main block
        int finalCount = 3;               // records of the final list
        bool convertMarker = false;       // final list byte 3 = 1
        uint8_t finalByte7 = 0;
        int program = 2512;               // 16-bit program value at M + 16
        uint8_t seed = 1;
        // The all-ones value means unset; any other value is written in place of list 1's real
        // size.
        uint32_t n1Override = 0xFFFFFFFFu; // written in place of list 1's real count when set
    };

    struct ZoneLayout
    {
        Bytes bytes;
        // These are indices into bytes: list2Pos is the last byte of list 2's count word, mainPos
        // the first byte of the main block and mainEnd its last, from which tailPos and finalList
        // are measured. The record vectors hold each record's first index.
        int list2Pos = 0, mainPos = 0, mainEnd = 0, tailPos = 0, finalList = 0;
        std::vector<int> list1Records, list2Records;
    };

    inline ZoneLayout zone (const ZoneShape& s)
    {
        ZoneLayout z;
        auto& b = z.bytes;
        // The 44-byte head holds seed-based bytes at 0 to 39 (some overwritten below) and list 1's
        // count at 40 to 43.
        b.assign (44, 0);
        for (int i = 0; i < 40; ++i)
            b[(size_t) i] = (uint8_t) (s.seed + i);
        b[2] = 2;                         // status "Active"
        b[18] = 36;                       // key range
        b[19] = 96;
        put32 (b, 40, s.n1Override != 0xFFFFFFFFu ? s.n1Override : (uint32_t) s.list1.size());

        // p is the index of the last byte written, so each record starts at p+1 and its third
        // byte, p+3, marks it as full (0x10) or as a placeholder (FF).
        int p = 43;
        for (bool full : s.list1)
        {
            z.list1Records.push_back (p + 1);
            const int len = full ? 53 : 3;
            for (int i = 1; i <= len; ++i)
                b.push_back ((uint8_t) (s.seed + p + i));
            b[(size_t) (p + 3)] = full ? 0x10 : 0xFF;
            p += len;
        }
        // Four 0x44 bytes, then put32 at p+5 grows b for list 2's count. With no list 1 records, p
        // is 43, the count sits at 48 to 51 and q is 51.
        for (int i = 1; i <= 4; ++i)
            b.push_back (0x44);
        put32 (b, (size_t) (p + 5), (uint32_t) s.list2.size());
        int q = p + 8;
        z.list2Pos = q;
        for (bool full : s.list2)
        {
            z.list2Records.push_back (q + 1);
            const int len = full ? 157 : 4;
            for (int i = 1; i <= len; ++i)
                b.push_back ((uint8_t) (s.seed * 3 + q + i));
            // The fourth byte of each list 2 record marks it as full (0x20) or as a placeholder
            // (FF).
            b[(size_t) (q + 4)] = full ? 0x20 : 0xFF;
            q += len;
        }

        int pos = q;
        for (auto t : s.itemTypes)
        {
            // Types 0 to 4 have their own lengths and every other type takes 6 bytes. The type
            // word goes at pos+3, the item's bytes 3 to 6 counted from 1. The default types take
            // 119 bytes.
            const int len = t == 0 ? 10 : t == 1 ? 12 : t == 2 ? 21 : t == 3 ? 39 : t == 4 ? 9 : 6;
            b.resize ((size_t) (pos + len + 1), 0);
            put32 (b, (size_t) (pos + 3), t);
            pos += len;
        }

        // The last item ends at index pos, so three zero bytes and pm lie between the items and
        // the main block.
        const int pm = pos + 4;           // the byte before the main block
        z.mainPos = pm + 1;
        if (s.variant1)
        {
            // Variant 1 has a fixed block from pm+1 to pm+95. Its byte at pm+42 is 1, where
            // variant 0 leaves 0.
            b.resize ((size_t) (pm + 100), 0);
            b[(size_t) (pm + 42)] = 1;
            b[(size_t) (pm + 52)] = 10;
            b[(size_t) (pm + 68)] = 5;
            b[(size_t) (pm + 79)] = 7;
            b[(size_t) (pm + 96)] = 3;
            z.mainEnd = pm + 95;
        }
        else
        {
            // The variant 0 block runs 52 bytes, then mainLength, then 18 more: with 700, mainEnd
            // is pm+770. The byte at pm+49 is 1 only when mainLength is positive.
            b.resize ((size_t) (pm + 53 + s.mainLength + 18), 0);
            b[(size_t) (pm + 42)] = 0;
            b[(size_t) (pm + 49)] = s.mainLength > 0 ? 1 : 0;
            put16 (b, (size_t) (pm + 51), s.mainLength);
            z.mainEnd = pm + 52 + s.mainLength + 18;
        }
        // Written after either variant, so both carry the program at mainPos+16 and +17.
        put16 (b, (size_t) (z.mainPos + 16), s.program);

        // In the tail, bytes E+2 to E+51 are seed-based except E+19 and E+20, which hold 250. The
        // count word sits at finalList, then 4 bytes per record and 2 more: with 3 records, end is
        // E+68.
        const int E = z.mainEnd;
        z.tailPos = E + 45;
        z.finalList = E + 52;
        const int end = z.finalList + 4 * s.finalCount + 4;
        if (b.size() < (size_t) end)
            b.resize ((size_t) end, 0);
        for (int i = E + 2; i < z.finalList; ++i)
            if (i != E + 19 && i != E + 20)
                b[(size_t) i] = (uint8_t) (s.seed + i);
        put16 (b, (size_t) (E + 19), 250);
        put16 (b, (size_t) z.finalList, s.finalCount);
        for (int i = z.finalList + 2; i < end; ++i)
            b[(size_t) i] = (uint8_t) (0x60 + (i - z.finalList));
        // These writes follow the pattern fill, so bytes 3 and 7 of the final list hold the
        // shape's values.
        b[(size_t) (z.finalList + 3)] = s.convertMarker ? 1 : 0;
        b[(size_t) (z.finalList + 7)] = s.finalByte7;
        // When this line runs, b already holds exactly end bytes, so the zone's last byte is the
        // final list's last.
        b.resize ((size_t) end);
        return z;
    }

    struct MultiLayout
    {
        Bytes image;
        std::vector<ZoneLayout> zones;
        std::vector<int> starts;
    };

    inline Bytes multiCommon (int zoneCount, const std::string& name = "Test Multi")
    {
        Bytes c (462, 0);
        for (size_t i = 0; i < name.size() && i < 20; ++i)
            c[i] = (uint8_t) name[i];
        // Bytes 20 to 461 get the low byte of i*7; byte 67 is then overwritten with the zone
        // count, also cut to a byte.
        for (int i = 20; i < 462; ++i)
            c[(size_t) i] = (uint8_t) (i * 7);
        c[67] = (uint8_t) zoneCount;
        return c;
    }

    inline MultiLayout multi (const std::vector<ZoneShape>& shapes, int zoneCountByte = -1)
    {
        MultiLayout m;
        // A zoneCountByte of zero or more is written in place of the number of shapes, so a test
        // can make the count disagree with the zones.
        m.image = multiCommon (zoneCountByte < 0 ? (int) shapes.size() : zoneCountByte);
        for (const auto& s : shapes)
        {
            // The first zone starts at 462 and each later one right after the bytes of the one
            // before.
            m.starts.push_back ((int) m.image.size());
            m.zones.push_back (zone (s));
            const auto& z = m.zones.back().bytes;
            m.image.insert (m.image.end(), z.begin(), z.end());
        }
        return m;
    }

    inline std::vector<ZoneShape> zoneShapes (int count)
    {
        std::vector<ZoneShape> shapes;
        for (int j = 0; j < count; ++j)
        {
            ZoneShape s;
            s.seed = (uint8_t) (j + 1);
            // For j=1: list 1 is one full record and a placeholder, list 2 one full record. For
            // j=2: two full records in list 1 and a placeholder in list 2. For j=4: variant 1,
            // with one full record in list 1 and six in list 2.
            s.list1 = std::vector<bool> ((size_t) (j % 3), true);
            if (j % 2 == 1) s.list1.push_back (false);
            s.list2 = std::vector<bool> ((size_t) (j % 2), true);
            if (j % 4 == 2) s.list2.push_back (false);
            s.variant1 = j % 5 == 4;
            if (s.variant1)                // a variant-1 main block is short; lists keep the zone over 1000 bytes
                s.list2.insert (s.list2.end(), 6, true);
            s.mainLength = 700 + j;
            s.finalCount = 3 + j % 3;
            s.program = 1000 + 37 * j;
            shapes.push_back (s);
        }
        return shapes;
    }

    //==================================================================================================
    // Object bytes packed as the keyboard sends them, F7 appended.
    inline Bytes pack7 (const Bytes& in)
    {
        // The packing is ObjectMessage::pack8To7's; the MemoryBlock it returns is copied into
        // Bytes.
        const auto packed = ObjectMessage::pack8To7 (in.data(), in.size());
        const auto* p = static_cast<const uint8_t*> (packed.getData());
        return Bytes (p, p + packed.getSize());
    }

    // An object reply in receive form (no leading F0): 07 46 01 00, command, id, a1..a4, payload.
    inline Bytes reply (int command, int a1, int a2, int a3, const Bytes& payload, int a4 = 1)
    {
        // The two bytes after the command are zero, and every argument is cut to its low byte.
        Bytes m { 0x07, 0x46, 0x01, 0x00, (uint8_t) command, 0x00, 0x00,
                  (uint8_t) a1, (uint8_t) a2, (uint8_t) a3, (uint8_t) a4 };
        m.insert (m.end(), payload.begin(), payload.end());
        return m;
    }
}
