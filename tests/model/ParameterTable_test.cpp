/*
 * Checks ParameterTable: build fills a fresh table once with 2314 entries, reads and writes go
 * through an index, and values map to and from the host's 0..1 float scale. Most read-only tests
 * share one lazily built table from builtTable(). The tests that write values build their own
 * table so changes stay local. The expected rows pin the layout: per-channel rows first, then one
 * 128-entry controller block per channel from index 256, then a final group of ten entries.
 */
#include <gtest/gtest.h>
#include "model/ParameterTable.h"

#include <limits>
#include <set>

namespace
{
    // The static pointer is set by a lambda on the first call only and never deleted, so every
    // later test sees the same built table; a test that changed an in-range entry here would leak
    // that change into the others.
    ParameterTable& builtTable()
    {
        static ParameterTable* t = []
        {
            auto* p = new ParameterTable();
            p->build();
            return p;
        }();
        return *t;
    }

    // Holds one expected descriptor row, in the field order the cases below list them, with
    // nameCode kept as a C string.
    struct Expected
    {
        int index, indexInGroup, sendKind, address, group, channel, minimum, maximum, value, displayCode;
        const char* nameCode;
    };
}

TEST (ParameterTable, HasItsShapeAndBuildsOnce)
{
    ParameterTable t;
    EXPECT_EQ (t.size(), 0);
    t.build();
    EXPECT_EQ (t.size(), 2314);
    // A value set between two builds must survive the second build, so build leaves an already
    // filled table untouched.
    t.setValue (4, 42);
    t.build();
    EXPECT_EQ (t.size(), 2314);
    EXPECT_EQ (t.value (4), 42);
}

// Every table reads the same layout; what one instance sets (a controller's name text, a value) is
// its own.
TEST (ParameterTable, TablesKeepTheirOwnNamesAndValues)
{
    ParameterTable a, b;
    a.build();
    a.setNameText (256, "Mod Wheel");
    a.setNameText (0, "changed");
    a.setValue (2304, 77);
    b.build();
    EXPECT_EQ (a.nameCode (256), "Mod Wheel");
    EXPECT_EQ (a.nameCode (0), "changed");
    EXPECT_EQ (b.nameCode (256), "");
    EXPECT_EQ (b.nameCode (0), "216");
    EXPECT_EQ (a.value (2304), 77);
    EXPECT_EQ (b.value (2304), 1);
    EXPECT_EQ (b.maximum (2304), 8191);
    EXPECT_EQ (b.descriptor (9).minimum, -64);
}

TEST (ParameterTable, StoresNoValueBeyondAnEntrysRange)
{
    ParameterTable t;
    t.build();
    struct Case { int index, raw, stored; };
    // Each case gives a raw value and what storing it must yield: out-of-range values clamp to the
    // nearer bound, for example 116 on a 0..100 entry becomes 100.
    const Case cases[] =
    {
        { 10,     27,    24 },   // level -96..24
        { 10,   -128,   -96 },
        { 4,     116,   100 },   // Aux 1 level 0..100
        { 0,   59117,  8192 },   // insert chain 0..8192
        { 2305,    0,     1 },   // playing mode 1..2
        { 519,    64,    64 },   // in range: as it is
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        t.setValue (c.index, c.raw);
        EXPECT_EQ (t.value (c.index), c.stored);
        // inRange must clamp exactly as storage does, and exchangeValue below must clamp too, so
        // all three write paths agree.
        EXPECT_EQ (t.inRange (c.index, c.raw), c.stored);
        t.exchangeValue (c.index, c.raw);
        EXPECT_EQ (t.value (c.index), c.stored);
    }
}

TEST (ParameterTable, EntriesByIndex)
{
    const auto& t = builtTable();
    // Index 255 holds channel 16's last row (indexInGroup 15) and 256 starts channel 1's
    // controllers. So 519 is 256 + 2*128 + 7, controller 7 of the third channel, and 2303 is the
    // last controller of channel 16.
    const Expected cases[] =
    {
        { 0,      0, 12,  84, 15,  0,   0, 8192, 0, 2200, "216" },   // channel 1 insert effect chain
        { 9,      9,  1,  58, 15,  0, -64,   64, 0,  107, "209" },   // pan
        { 11,    11,  2,   0, 15,  0,   1, 8191, 0, 2100, "211" },   // program, starts below its minimum
        { 14,    14, 20,   0, 15,  0,   0,   63, 0,  744, "215" },   // program high half reaches 63
        { 255,   15, 21,   0, 15, 15,   0,  127, 0, 2102, "217" },   // channel 16 program low half
        { 256,    0, 18,   0, 17,  0,   0,  127, 0,    0, "" },      // controller 0 of channel 1
        { 519,    7, 18,   7, 17,  2,   0,  127, 0,    0, "" },      // controller 7 of channel 3
        { 2303, 127, 18, 127, 17, 15,   0,  127, 0,    0, "" },      // controller 127 of channel 16
        { 2304,   0,  3,  84, 19,  0,   1, 8191, 1, 2800, "410" },   // current multi, up to 8191
        { 2305,   1,  5,  84, 19,  0,   1,    2, 1,  400, "400" },
        { 2306,   2,  6,  84, 19,  0,   1, 2048, 1, 2200, "402" },
        { 2309,   5,  7,  84, 19,  0,   1, 2048, 1, 2200, "405" },
        { 2312,   8, 22,  84, 19,  0,   0,   63, 0,  744, "409" },   // multi high half: 0, so 0/1 spell multi 1
        { 2313,   9, 23,  84, 19,  0,   0,  127, 1, 2800, "408" },
    };
    for (const auto& e : cases)
    {
        SCOPED_TRACE (e.index);
        const auto d = t.descriptor (e.index);
        EXPECT_EQ (d.indexInGroup, e.indexInGroup);
        EXPECT_EQ (d.sendKind, e.sendKind);
        EXPECT_EQ (d.address, e.address);
        EXPECT_EQ (d.group, e.group);
        EXPECT_EQ (d.channel, e.channel);
        EXPECT_EQ (d.minimum, e.minimum);
        EXPECT_EQ (d.maximum, e.maximum);
        EXPECT_EQ (d.value, e.value);
        EXPECT_EQ (d.displayCode, e.displayCode);
        EXPECT_EQ (d.nameCode, juce::String (e.nameCode));
    }
}

TEST (ParameterTable, EveryChannelRowAndControllerBlockHasItsChannel)
{
    const auto& t = builtTable();
    for (int ch = 0; ch < 16; ++ch)
    {
        for (int k = 0; k < 16; ++k)
        {
            EXPECT_EQ (t.channel (ParameterTable::rowIndex (ch, k)), ch);
            // Every channel's row k must carry the same sendKind as channel 1's row k, which is
            // index k.
            EXPECT_EQ (t.sendKind (ParameterTable::rowIndex (ch, k)), t.sendKind (k));
        }
        for (int cc = 0; cc < 128; ++cc)
        {
            const int i = ParameterTable::controllerIndex (ch, cc);
            EXPECT_EQ (t.channel (i), ch);
            EXPECT_EQ (t.address (i), cc);
        }
    }
}

TEST (ParameterTable, ReadsOutsideTheTableGiveZero)
{
    auto& t = builtTable();
    // These indexes cover negative values, one past the end and both int extremes, so no
    // arithmetic on the index may overflow before the bounds check.
    for (int index : { -1, -2314, 2314, 5000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (t.value (index), 0);
        EXPECT_EQ (t.minimum (index), 0);
        EXPECT_EQ (t.maximum (index), 0);
        EXPECT_EQ (t.displayCode (index), 0);
        EXPECT_EQ (t.sendKind (index), 0);
        EXPECT_TRUE (t.nameCode (index).isEmpty());
        EXPECT_EQ (t.normalised (index), 0.0f);
        t.setValue (index, 7);   // ignored, not written anywhere
        EXPECT_EQ (t.exchangeValue (index, 9), 0);
    }
}

TEST (ParameterTable, ControlsIndexTable)
{
    const auto& t = builtTable();
    const int expected[27] = { 268, 269, 278, 279, 280, 281, 282, 283, 284, 327, 329, 328, 335, 270,
                               273, 274, 259, 265, 336, 337, 338, 339, 341, 342, 343, 345, 346 };
    for (size_t i = 0; i < 27; ++i)
    {
        EXPECT_EQ (t.controlsIndexTable[i], expected[i]);
        EXPECT_EQ (t.group (t.controlsIndexTable[i]), ParameterGroup::controller);
    }
    EXPECT_EQ (t.address (t.controlsIndexTable[10]), 73);
    // 268 is controller 12 of channel 1. Adding 15 blocks of 128 gives 2188, the same controller
    // on channel 16, which the next two checks confirm.
    EXPECT_EQ (t.controlsIndexTable[0] + 128 * 15, 2188);
    EXPECT_EQ (t.channel (2188), 15);
    EXPECT_EQ (t.address (2188), 12);
}

TEST (ParameterTable, HostValueRounding)
{
    struct Case { float x; int minimum, maximum, raw; };
    const Case cases[] =
    {
        { 0.5f,    0, 127,  64 },   // 63.5: halves go to even
        { 0.25f,   1,   2,   1 },
        { 0.75f,   1,   2,   2 },
        { 0.5f,    1,   2,   1 },   // 0.5 rounds to 0
        { 0.0f,  -64,  64, -64 },
        { 1.0f,  -64,  64,  64 },
        { 0.5f,  -64,  64,   0 },
        { -0.01f,  0, 127,   0 },   // just outside 0..1 stays in range
        { 1.01f,   0, 127, 127 },
        { -5.0f,   1, 8191,  1 },
        { 7.0f,  -96,  24,  24 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.x << " over " << c.minimum << ".." << c.maximum);
        // The expected numbers fit rounding the offset x * (max - min) half to even, then adding
        // the minimum and clamping. For 0.5 over 1..2 the offset 0.5 rounds to 0, giving 1; over
        // 0..127 the offset 63.5 rounds to 64.
        EXPECT_EQ (ParameterTable::denormalise (c.x, c.minimum, c.maximum), c.raw);
    }
    // NaN falls back to the minimum, not to an arbitrary clamp.
    EXPECT_EQ (ParameterTable::denormalise (std::numeric_limits<float>::quiet_NaN(), 3, 9), 3);
    // 64 over 0..127 is 64 / 127, about 0.503937.
    EXPECT_NEAR (ParameterTable::normalise (64, 0, 127), 0.503937f, 1e-6f);
    EXPECT_EQ (ParameterTable::normalise (0, 1, 8191), 0.0f);    // program before its first selection
    EXPECT_EQ (ParameterTable::normalise (200, 0, 127), 1.0f);
}

TEST (ParameterTable, EveryRawValueOfEveryRangeSurvivesTheHostRoundTrip)
{
    const auto& t = builtTable();
    // The set keeps each distinct (minimum, maximum) pair once, so a shared range such as 0..127
    // is walked once, not once per controller.
    std::set<std::pair<int, int>> ranges;
    for (int i = 0; i < t.size(); ++i)
        ranges.insert ({ t.minimum (i), t.maximum (i) });

    for (const auto& [lo, hi] : ranges)
        for (int v = lo; v <= hi; ++v)
            ASSERT_EQ (ParameterTable::denormalise (ParameterTable::normalise (v, lo, hi), lo, hi), v)
                << "range " << lo << ".." << hi;
}
