/*
 * Tests ObjMultiClass by building a multi image from per-zone shapes with the multi helper,
 * loading it with loadMulti, and comparing each accessor against the offsets and bytes the builder
 * recorded. expectZoneMatches is the shared check of one zone's start, size, bytes and parsed
 * positions. The tests cover zone counts from 1 to 16, the one-time rotation of a final list on
 * load and on store, counts that run past the image, parts received through setNameBlock,
 * setCommonBlock and setZoneData, and parameter lookups by section, zone and parameter number.
 * Each later loadMulti on the same object must replace what the earlier one left.
 */
#include <gtest/gtest.h>

#include "model/ObjMultiClass.h"
#include "support/ModelImages.h"

using namespace modelimages;

namespace
{
    // Checks zone j against the builder's record: getSection and getZoneData must both return
    // exactly the zone's bytes, and list1HeaderPos is expected at 35 in every zone the builder
    // makes.
    void expectZoneMatches (const ObjMultiClass& m, const MultiLayout& built, int j)
    {
        // Labels any failure with the zone number, since this helper runs inside loops over zones.
        SCOPED_TRACE ("zone " + std::to_string (j));
        const auto& z = built.zones[(size_t) j];
        EXPECT_EQ (m.getZoneStart (j), built.starts[(size_t) j]);
        EXPECT_EQ (m.getZoneSize (j), (int) z.bytes.size());
        EXPECT_EQ (m.getSection (j), z.bytes);
        EXPECT_EQ (m.getZoneData (j), z.bytes);

        const auto pos = m.getZonePositions (j);
        EXPECT_EQ (pos.mainPos, z.mainPos);
        EXPECT_EQ (pos.mainEnd, z.mainEnd);
        EXPECT_EQ (pos.tailPos, z.tailPos);
        EXPECT_EQ (pos.list2Pos, z.list2Pos);
        EXPECT_EQ (pos.list1HeaderPos, 35);
        EXPECT_EQ (pos.n1, (int) z.list1Records.size());
        EXPECT_EQ (pos.n2, (int) z.list2Records.size());
    }
}

TEST (Multi, ZonesOfOneToSixteen)
{
    for (int count : { 1, 2, 4, 8, 16 })
    {
        SCOPED_TRACE ("zones " + std::to_string (count));
        // Each count gets a fresh image and a fresh ObjMultiClass, so nothing carries over between
        // counts.
        const auto built = multi (zoneShapes (count));
        ObjMultiClass m;
        m.loadMulti (built.image);
        EXPECT_EQ (m.getZoneCount(), count);
        // The common block is the first 462 bytes of the image, the bytes before zone 0 starts.
        EXPECT_EQ (m.getCommonBlock(), Bytes (built.image.begin(), built.image.begin() + 462));
        EXPECT_EQ (m.getCommonBytes(), m.getCommonBlock());
        for (int j = 0; j < count; ++j)
            expectZoneMatches (m, built, j);
        // Slots from the count up to 16 must read as empty with size 0; for count 16 this loop
        // does nothing.
        for (int j = count; j < 16; ++j)
        {
            EXPECT_TRUE (m.getZoneData (j).empty());
            EXPECT_EQ (m.getZoneSize (j), 0);
        }
        // Zone j's program through section 470.
        EXPECT_EQ (m.getMultiParameter (470, count - 1, 17), 1000 + 37 * (count - 1));
    }
}

TEST (Multi, FinalListConvertsOnceAndQueriesNeverChangeTheImage)
{
    auto shapes = zoneShapes (2);
    shapes[0].convertMarker = true;
    shapes[0].finalByte7 = 1;          // a second rotation would find 1 again
    shapes[1].convertMarker = true;
    shapes[1].finalCount = 2;          // the 12 bytes would run into the next zone: never rotated
    const auto built = multi (shapes);

    ObjMultiClass m;
    m.loadMulti (built.image);
    // f is the absolute image offset of zone 0's final list: the zone's start plus its
    // zone-relative final-list offset.
    const auto f = (size_t) (built.starts[0] + built.zones[0].finalList);
    Bytes expected = built.image;
    // The expected conversion rotates the 12 bytes from f + 2 to f + 14 left by 4: the byte at f +
    // 6 moves to f + 2, and the byte at f + 7 moves to f + 3, which is the byte checked below.
    std::rotate (expected.begin() + (long) f + 2, expected.begin() + (long) f + 6, expected.begin() + (long) f + 14);
    EXPECT_EQ (m.getImage(), expected);
    EXPECT_TRUE (m.isZoneConverted (0));
    // Zone 1 claims two final records, whose bytes would pass its end, so it is left as built and
    // reported unconverted.
    EXPECT_FALSE (m.isZoneConverted (1));
    EXPECT_EQ (m.getImage()[f + 3], 1);                       // what byte 7 held

    // The zone holds the converted bytes, converted once.
    EXPECT_EQ (m.getZoneData (0), Bytes (expected.begin() + built.starts[0], expected.begin() + built.starts[1]));

    // Three rounds of every query, including a fresh indexZones, must leave the image exactly as
    // it was after loading, so none of them may convert again.
    for (int round = 0; round < 3; ++round)
    {
        m.getZoneStart (1);
        m.getZoneSize (0);
        m.getSection (1);
        m.indexZones();
        m.getMultiParameter (43, 0, 93);
    }
    EXPECT_EQ (m.getImage(), expected);

    // A received zone is converted once when stored; zone 1 (two final records) never is.
    m.setZoneData (built.zones[0].bytes, 0);
    // The same rotation, taken from the zone-relative offset zf, because setZoneData receives only
    // the zone's bytes without the common block.
    auto zoneExpected = built.zones[0].bytes;
    const auto zf = (size_t) built.zones[0].finalList;
    std::rotate (zoneExpected.begin() + (long) zf + 2, zoneExpected.begin() + (long) zf + 6, zoneExpected.begin() + (long) zf + 14);
    EXPECT_EQ (m.getZoneData (0), zoneExpected);
    m.setZoneData (built.zones[1].bytes, 1);
    EXPECT_EQ (m.getZoneData (1), built.zones[1].bytes);
}

TEST (Multi, HostileCountsAndShortImages)
{
    // A list count of 2^31 - 1 finishes at the end of the image; one with the top bit set is empty.
    auto shapes = zoneShapes (2);
    // The list-1 count is forced to 2^31 - 1; zone 0 then spans from 462 to the end of the image,
    // zone 1 gets size 0, and a lookup with a far-off parameter yields 0.
    shapes[0].n1Override = 0x7FFFFFFFu;
    auto built = multi (shapes);
    ObjMultiClass m;
    m.loadMulti (built.image);
    EXPECT_EQ (m.getZoneStart (0), 462);
    EXPECT_EQ (m.getZoneSize (0), (int) built.image.size() - 462);
    EXPECT_EQ (m.getZoneSize (1), 0);
    EXPECT_EQ (m.getMultiParameter (7, 0, 99999990), 0);

    // With the top bit set the count reads as empty; list1 is cleared so the builder's record
    // agrees, and both zones must then match normally.
    shapes[0].n1Override = 0x80000000u;
    shapes[0].list1.clear();
    built = multi (shapes);
    m.loadMulti (built.image);
    expectZoneMatches (m, built, 0);
    expectZoneMatches (m, built, 1);

    // A zone count of 255 walks at most 16 zones.
    built = multi (zoneShapes (17), 255);
    m.loadMulti (built.image);
    EXPECT_EQ (m.getZoneCount(), 16);
    expectZoneMatches (m, built, 15);
    EXPECT_EQ (m.getZoneStart (16), 0);

    // A short image after a long one keeps nothing of the previous multi's zones.
    Bytes shortImage (900, 0);
    // Byte 67 carries the zone count, as the setNameBlock test below shows; four zones are
    // claimed, but this image holds none, so every slot must be empty with default positions.
    shortImage[67] = 4;
    m.loadMulti (shortImage);
    for (int j = 0; j < 16; ++j)
    {
        EXPECT_TRUE (m.getZoneData (j).empty());
        EXPECT_EQ (m.getZonePositions (j), subObjZone::Positions {});
    }
    EXPECT_EQ (m.getZoneSize (0), 0);
    EXPECT_EQ (m.getCommonBlock().size(), 462u);

    // An image shorter than 462 bytes becomes the whole common block; section 3 reads byte 26 and
    // yields 3, while section 31 reads byte 303, past the 100 bytes, and yields 0.
    m.loadMulti (Bytes (100, 3));
    EXPECT_EQ (m.getCommonBlock(), Bytes (100, 3));
    EXPECT_EQ (m.getMultiParameter (3, 0, 26), 3);
    EXPECT_EQ (m.getMultiParameter (31, 0, 0), 0);

    m.loadMulti ({});
    EXPECT_EQ (m.getZoneCount(), 0);
}

TEST (Multi, ReceivedPartsGoToTheSubObjects)
{
    const auto built = multi (zoneShapes (2));
    ObjMultiClass m;
    m.loadMulti (built.image);

    Bytes name (20, 'N');
    Bytes block (45, 0xAB);
    // The 20-byte name lands at 0 to 19 and the 45-byte block at 23 to 67, and the change code
    // becomes 16.
    m.setNameBlock (name, block);
    EXPECT_EQ (m.getChangeCode(), 16);
    auto common = m.getCommonBlock();
    EXPECT_EQ (Bytes (common.begin(), common.begin() + 20), name);
    EXPECT_EQ (Bytes (common.begin() + 23, common.begin() + 68), block);
    EXPECT_EQ (m.getZoneCount(), 16);                          // byte 67 is the block's last byte

    // A 44-byte block is not the expected 45, so only the name is written and byte 23 keeps 0xAB.
    m.setNameBlock (Bytes (20, 'M'), Bytes (44, 1));           // name only
    common = m.getCommonBlock();
    EXPECT_EQ (common[0], 'M');
    EXPECT_EQ (common[23], 0xAB);

    m.setCommonBlock (Bytes (393, 1));                         // wrong size: unchanged, still announced
    EXPECT_EQ (m.getChangeCode(), 17);
    EXPECT_EQ (m.getCommonBlock(), common);
    // A 394-byte block fills bytes 68 to 461 (68 + 394 = 462) and leaves byte 67, the zone count,
    // untouched.
    m.setCommonBlock (Bytes (394, 2));
    EXPECT_EQ (m.getCommonBlock()[68], 2);
    EXPECT_EQ (m.getCommonBlock()[461], 2);
    EXPECT_EQ (m.getCommonBlock()[67], 0xAB);

    // The image and its offsets stay as loaded.
    EXPECT_EQ (m.getImage(), built.image);

    // Zones count from 0; indexes up to the count plus 1 are taken, higher ones dropped.
    m.setCommonBlock (Bytes (394, 0));
    // The block's last byte 2 lands on byte 67, making the zone count 2.
    m.setNameBlock (Bytes (20, 'A'), [] { Bytes b (45, 0); b[44] = 2; return b; }());
    ASSERT_EQ (m.getZoneCount(), 2);
    const auto zoneBytes = built.zones[1].bytes;
    for (int index : { 0, 3, 4, 15, 16, -1 })
    {
        SCOPED_TRACE (index);
        m.setZoneData (Bytes (10, (uint8_t) (index + 50)), index);
        // With count 2, indexes 0 to 3 are taken and the change code then equals the index; 4, 15,
        // 16 and -1 are dropped.
        const bool taken = index >= 0 && index <= 3;
        if (taken)
        {
            EXPECT_EQ (m.getZoneData (index), Bytes (10, (uint8_t) (index + 50)));
            EXPECT_EQ (m.getChangeCode(), index);
        }
    }
    EXPECT_TRUE (m.getZoneData (4).empty());
    m.setZoneData (zoneBytes, 1);
    EXPECT_EQ (m.getZonePositions (1).mainEnd, built.zones[1].mainEnd);
    // 999 zero bytes do not parse as a zone, so its positions return to the default rather than
    // keeping those of the earlier zone.
    m.setZoneData (Bytes (999, 0), 1);                         // not indexed: positions reset
    EXPECT_EQ (m.getZonePositions (1), subObjZone::Positions {});
}

TEST (Multi, ParametersOverTheirSections)
{
    auto shapes = zoneShapes (2);
    shapes[0].program = 2512;
    shapes[0].list1 = { false, true, true };
    shapes[0].list2 = { true, false, true };
    auto built = multi (shapes);
    auto& image = built.image;
    image[70] = 0;  image[86] = 9;           // code 3000: 0 whatever 86 holds
    image[71] = 5;  image[87] = 4;           // code 3001: 9
    // Section 17 reads 16-bit signed words from 102, two bytes each, so parameter 3 reads offset
    // 108 and gives -300.
    put16 (image, 102 + 2 * 3, -300 & 0xFFFF);
    put16 (image, 134, 0x7FFF);
    image[199 + 2 * 15] = 77;
    image[231] = 66;
    put16 (image, 294, -2 & 0xFFFF);
    put16 (image, 296, 12);
    // Each byte is set to its own offset's low 7 bits, so a lookup shows which byte it read: 301 &
    // 0x7F is 45.
    for (int b : { 301, 303, 307, 309, 312, 313, 38, 39, 46, 48, 26, 36 })
        image[(size_t) b] = (uint8_t) (b & 0x7F);

    ObjMultiClass m;
    m.loadMulti (image);
    const auto& z0 = built.zones[0];
    // zb reads a zone byte unsigned, zs8 reads it signed, and zs16 joins two bytes high first into
    // a signed 16-bit value; all take zone-relative offsets.
    const auto zb = [&] (int off) { return (int) z0.bytes[(size_t) off]; };
    const auto zs8 = [&] (int off) { return (int) (int8_t) z0.bytes[(size_t) off]; };
    const auto zs16 = [&] (int off) { return (int) (int16_t) ((z0.bytes[(size_t) off] << 8) | z0.bytes[(size_t) off + 1]); };
    // Main block, main end and tail offsets within zone 0; r1 and r2 are the offsets of list-1
    // record 1 and list-2 record 2.
    const int M = z0.mainPos, E = z0.mainEnd, T = z0.tailPos;
    const int r1 = z0.list1Records[1], r2 = z0.list2Records[2];

    struct Case { int section, zone, parameter, expected; };
    // Expectations name either a constant set above or a zone byte read through the lambdas; zone
    // 16, zone -1 and section 999 must all give 0.
    const Case cases[] = {
        { 3, 0, 15, 38 }, { 3, 0, 24, 48 }, { 3, 0, 36, 36 }, { 3, 0, 26, 26 }, { 3, 0, 99, 0 },
        { 13, 0, 0, 0 }, { 13, 0, 1, 9 }, { 13, 0, 16, 0 },
        { 17, 0, 3, -300 }, { 23, 0, 0, 0x7FFF }, { 19, 0, 15, 77 }, { 25, 0, 0, 66 },
        { 15, 0, 3001, 9 }, { 21, 0, 3162, -2 }, { 46, 0, 3164, 12 },
        { 272, 0, 0, -2 }, { 312, 0, 0, 12 }, { 27, 0, 0, 301 & 0x7F }, { 29, 0, 0, 307 & 0x7F },
        { 33, 0, 0, 309 & 0x7F }, { 271, 0, 0, 312 & 0x7F }, { 311, 0, 0, 313 & 0x7F }, { 31, 0, 0, 303 & 0x7F },
        { 43, 0, 2, zs8 (2) }, { 43, 0, 17, 36 }, { 43, 0, 18, 96 }, { 43, 0, 11, zs16 (11) },
        { 43, 0, 38, zb (35) }, { 43, 0, 93, zs16 (T) }, { 43, 0, 95, zs8 (T + 2) }, { 43, 0, 26, zs8 (T + 11) },
        { 43, 0, 28, zs8 (T + 15) }, { 43, 0, 1, 0 },
        { 470, 0, 17, 2512 }, { 470, 0, 18, 12 }, { 470, 0, 1, zb (M + 13) }, { 470, 0, 9, zs8 (M + 41) },
        { 470, 0, 19, zb (M + 18) }, { 470, 0, 21, zb (M + 11) },
        { 4, 1, 100, 25 }, { 4, 1, 101, 0 }, { 4, 1, 102, 12 },
        { 35, 0, 257, zs8 (E + 2) }, { 35, 0, 262, zs8 (E + 7) }, { 35, 0, 271, zs8 (E + 16) },
        { 35, 0, 276, 250 }, { 35, 0, 292, 2 }, { 35, 0, 291, zs16 (E + 36) },
        { 7, 0, 10, zs16 (r1 + 3) }, { 37, 0, 17, zs8 (r1 + 2) }, { 441, 0, 14, zs8 (r1 + 20) },
        { 7, 0, 0, zs16 (z0.list1Records[0] + 3) }, { 70, 0, 30, 0 },
        { 39, 0, 200, zs16 (r2 + 4) }, { 41, 0, 207, zs8 (r2 + 3) }, { 111, 0, 212, zs8 (r2 + 47) },
        { 39, 0, 219, zs8 (r2 + 53) }, { 39, 0, 300, 0 },
        { 43, 16, 2, 0 }, { 43, -1, 2, 0 }, { 999, 0, 0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (m.getMultiParameter (c.section, c.zone, c.parameter), c.expected)
            << "section " << c.section << " zone " << c.zone << " parameter " << c.parameter;

    // Program value 1000 in zone 0: 19 and 1 through section 4; a value of 19 at E + 19 gives 120.
    shapes[0].program = 1000;
    built = multi (shapes);
    // The value 19 is written into the image at zone 0's absolute E + 19 before loading, so
    // section 35, parameter 292 sees it.
    put16 (built.image, (size_t) (built.starts[0] + built.zones[0].mainEnd + 19), 19);
    m.loadMulti (built.image);
    EXPECT_EQ (m.getMultiParameter (470, 0, 18), 0);
    EXPECT_EQ (m.getMultiParameter (4, 0, 100), 19);
    EXPECT_EQ (m.getMultiParameter (4, 0, 101), 1);
    EXPECT_EQ (m.getMultiParameter (35, 0, 292), 120);
}
