/*
 * Tests that SysexAssembler rebuilds system-exclusive messages from the pieces an input delivers.
 * feed returns a message only when an 0xF7 closes one begun with 0xF0, skipping clock bytes in
 * between. A channel status abandons the message, and a new 0xF0 restarts it. A message past
 * maxMessageBytes is discarded without blocking the next one.
 */
#include <gtest/gtest.h>
#include "link/SysexAssembler.h"

namespace
{
    using Bytes = std::vector<uint8_t>;

    // Collects every message completed, in feed order; pieces that complete nothing add nothing.
    std::vector<Bytes> feedAll (SysexAssembler& a, const std::vector<Bytes>& pieces)
    {
        std::vector<Bytes> done;
        for (const auto& p : pieces)
            if (auto m = a.feed (p.data(), (int) p.size()))
                done.push_back (*m);
        return done;
    }
}

TEST (SysexAssembler, GathersAsTheInputDeliversIt)
{
    struct Case { const char* what; std::vector<Bytes> pieces; std::vector<Bytes> expected; };
    const Case cases[] = {
        { "whole",                 { { 0xF0, 1, 2, 0xF7 } },                          { { 0xF0, 1, 2, 0xF7 } } },
        { "split in two",          { { 0xF0, 1, 2 }, { 3, 0xF7 } },                   { { 0xF0, 1, 2, 3, 0xF7 } } },
        { "clock in the middle",   { { 0xF0, 1 }, { 0xF8 }, { 2, 0xF7 } },            { { 0xF0, 1, 2, 0xF7 } } },
        { "aftertouch ends it",    { { 0xF0, 1 }, { 0xD0, 5 }, { 2, 0xF7 } },         {} },
        { "new start replaces",    { { 0xF0, 1 }, { 0xF0, 9, 0xF7 } },                { { 0xF0, 9, 0xF7 } } },
        { "unfinished stays",      { { 0xF0, 1, 2 } },                                {} },
        { "nothing gathering",     { { 3, 4, 0xF7 }, { 0xF8 } },                      {} },
        { "two in a row",          { { 0xF0, 1, 0xF7 }, { 0xF0, 2, 0xF7 } },          { { 0xF0, 1, 0xF7 }, { 0xF0, 2, 0xF7 } } },
        { "empty sysex",           { { 0xF0, 0xF7 } },                                { { 0xF0, 0xF7 } } },
    };
    for (const auto& c : cases)
    {
        // A fresh assembler for each case, so an unfinished message cannot carry over into the
        // next case.
        SysexAssembler a;
        EXPECT_EQ (feedAll (a, c.pieces), c.expected) << c.what;
    }
}

// Feeds 0xF0 followed by 4096-byte chunks of 0x11 until the total passes maxMessageBytes, then
// 0xF7. Only the short message fed afterwards may come out.
TEST (SysexAssembler, OversizedMessageIsDiscardedAndTheNextOneStillArrives)
{
    SysexAssembler a;
    Bytes start { 0xF0 };
    Bytes chunk (4096, 0x11);
    std::vector<Bytes> pieces { start };
    for (size_t total = 1; total <= SysexAssembler::maxMessageBytes; total += chunk.size())
        pieces.push_back (chunk);
    pieces.push_back ({ 0xF7 });
    pieces.push_back ({ 0xF0, 0x42, 0xF7 });
    EXPECT_EQ (feedAll (a, pieces), (std::vector<Bytes> { { 0xF0, 0x42, 0xF7 } }));
}
