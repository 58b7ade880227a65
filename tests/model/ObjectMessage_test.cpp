/*
 * Tests the SysEx payload codec, the request builders and the block-range helpers of ObjectMessage
 * against exact byte strings. Packing reads its input as a little-endian bit stream cut into 7-bit
 * groups and closes with F7. Decoding reverses it with or without the F7. Builders are compared
 * both as built, starting with four header bytes, and after toWire puts F0 07 46 01 and one more
 * byte (00 unless given) in place of those four.
 */
#include <gtest/gtest.h>
#include "support/TestSupport.h"

#include "model/ObjectMessage.h"
#include "support/BankBlocks.h"

using namespace ObjectMessage;

using testsupport::bytes;

namespace
{
    // Upper-case hex with a blank between bytes, e.g. "7F 01 F7", the form of the expected
    // literals.
    juce::String hex (const juce::MemoryBlock& b)
    {
        return juce::String::toHexString (b.getData(), (int) b.getSize()).toUpperCase();
    }
}

// Worked example: 0xFF splits into its low seven bits, 7F, and its top bit, which starts the next
// group as 01. Seven 0x80 bytes put one bit into each successive group, giving 00 01 02 04 08 10
// 20 40.
TEST (PayloadCodec, PackTable)
{
    struct Case { juce::MemoryBlock in; juce::String out; };
    const Case cases[] = {
        { {}, "F7" },
        { bytes ({ 0xFF }), "7F 01 F7" },
        { bytes ({ 0x41, 0x42, 0x43 }), "41 04 0D 02 F7" },
        { bytes ({ 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80 }), "00 01 02 04 08 10 20 40 F7" },
        { bytes ({ 1, 2, 3, 4, 5, 6, 7, 8 }), "01 04 0C 20 50 40 41 03 08 00 F7" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (hex (pack8To7 (c.in)), c.out);
        EXPECT_EQ (testsupport::bytesOf (decodeSysexPayload (pack8To7 (c.in))), testsupport::bytesOf (c.in)) << c.out;
    }
}

TEST (PayloadCodec, DecodeWithAndWithoutEndByte)
{
    EXPECT_EQ (decodeSysexPayload (bytes ({ 0x7F, 0x01, 0xF7 })), bytes ({ 0xFF }));
    EXPECT_EQ (decodeSysexPayload (bytes ({ 0x7F, 0x01 })), bytes ({ 0xFF }));
    // A single 7-bit group holds fewer than eight bits, so it yields no byte.
    EXPECT_TRUE (decodeSysexPayload (bytes ({ 0x41 })).isEmpty());
    EXPECT_TRUE (decodeSysexPayload (bytes ({ 0xF7 })).isEmpty());
    EXPECT_TRUE (decodeSysexPayload (juce::MemoryBlock()).isEmpty());
    // A stray byte of 128 or more counts only with its 7 bits.
    EXPECT_EQ (decodeSysexPayload (bytes ({ 0xFF, 0x81 })), bytes ({ 0xFF }));
}

TEST (PayloadCodec, RandomRoundTripsAndLengths)
{
    juce::Random rng (1234);
    for (int n = 0; n <= 400; ++n)
    {
        juce::MemoryBlock in ((size_t) n);
        rng.fillBitsRandomly (in.getData(), in.getSize());
        const auto packed = pack8To7 (in);
        // Every seven input bytes become eight groups, a remainder r adds r + 1 groups, and F7
        // adds one: n = 10 gives 8 + 4 + 1 = 13.
        const size_t expected = 8 * (size_t) (n / 7) + (n % 7 ? (size_t) (n % 7 + 1) : 0) + 1;
        ASSERT_EQ (packed.getSize(), expected) << n;
        // Every byte except the closing F7 must be a SysEx data byte below 0x80.
        for (size_t i = 0; i + 1 < packed.getSize(); ++i)
            ASSERT_LT ((uint8_t) packed[i], 0x80) << n;
        ASSERT_EQ (testsupport::bytesOf (decodeSysexPayload (packed)), testsupport::bytesOf (in)) << n;
    }
    // 153 = 21 × 7 + 6, so 168 + 7 = 175 groups, then F7.
    EXPECT_EQ (pack8To7 (juce::MemoryBlock (153, true)).getSize(), 176u);    // 175 + F7
}

TEST (ObjectRequests, BuildersGiveExactBytes)
{
    struct Case { juce::MemoryBlock block; juce::String expected; };
    // An id goes out as two 7-bit bytes, high first: 300 = 2 × 128 + 44 gives 02 2C, and 8191
    // gives 3F 7F. Id 0 changes more than the id bytes, as the dump and info rows show, and
    // buildObjectPrepareRequest (0) gives an empty block. The write frame ends with the packed
    // payload, so its "41 04 0D 02 F7" equals the 41 42 43 row of the pack table.
    const Case cases[] = {
        { buildObjectRequest (300, 13, 32, 16, 0), "00 00 00 00 0D 02 2C 20 10 00 00 F7" },
        { buildMultiRequest(), "00 00 00 00 0B 00 00 00 02 00 00 F7" },
        { buildProgramEditRequest (5), "00 00 00 00 02 00 00 05 00 00 00 F7" },
        { buildObjectPrepareRequest (8191), "00 00 00 00 0C 3F 7F 20 02 00 00 F7" },
        { buildObjectPrepareRequest (0), "" },
        { buildObjectDumpRequest (129), "00 00 00 00 0D 01 01 20 10 00 00 F7" },
        { buildObjectDumpRequest (0), "00 00 00 00 0D 00 00 00 10 00 00 F7" },
        { buildObjectDumpRequestArgs (3, 9), "00 00 00 00 0D 00 00 03 00 09 00 F7" },
        { buildObjectInfoRequest (2), "00 00 00 00 05 00 02 20 00 00 00 F7" },
        { buildObjectInfoRequest (0), "00 00 00 00 05 00 00 00 01 00 00 F7" },
        // Ids beyond 14 bits and out-of-range arguments never put a byte of 128 or more on the wire.
        { buildObjectRequest (16384 + 300, 13, 160, 16, -1), "00 00 00 00 0D 02 2C 20 10 7F 00 F7" },
        { buildObjectRequest (-1, 13, 0, 0, 0), "00 00 00 00 0D 7F 7F 00 00 00 00 F7" },
        { toWire (buildObjectRequest (300, 13, 32, 16, 0)), "F0 07 46 01 00 0D 02 2C 20 10 00 00 F7" },
        { buildObjectWriteFrame (32, 4, 1, bytes ({ 0x41, 0x42, 0x43 })), "F0 07 00 00 02 00 00 20 04 00 01 41 04 0D 02 F7" },
        { toWire (buildObjectWriteFrame (1, 2, 3, {}), 0x10), "F0 07 46 01 10 02 00 00 01 02 00 03 F7" },
    };
    // In the out-of-range rows, 16384 + 300 keeps only its low 14 bits (02 2C), 160 is masked to
    // 20, and -1 becomes 7F.
    for (const auto& c : cases)
        EXPECT_EQ (hex (c.block), c.expected);
}

TEST (ObjectRequests, StoreWithNameMessage)
{
    // 1234 = 9 × 128 + 82 appears as 09 52. In the expected bytes the two-byte UTF-8 é becomes a
    // single blank, and the name is padded with blanks to 16 bytes, 31 bytes in all.
    const auto wire = toWire (buildStoreWithName (2, 1234, 32, juce::String::fromUTF8 ("Caf\xc3\xa9 Organ")));
    ASSERT_EQ (wire.getSize(), 31u);
    EXPECT_EQ (hex (wire), "F0 07 46 01 00 02 09 52 20 00 00 11 43 61 66 20 20 4F 72 67 61 6E 20 20 20 20 20 20 00 00 F7");
}

// copyBlockRange takes a start and a count and clamps the count to what remains; a start past the
// end or below zero gives an empty block.
TEST (BlockRanges, CopyAndSlice)
{
    const auto block = bytes ({ 1, 2, 3, 4, 5 });
    EXPECT_EQ (copyBlockRange (block, 1, 3), bytes ({ 2, 3, 4 }));
    EXPECT_EQ (copyBlockRange (block, 3, 10), bytes ({ 4, 5 }));
    EXPECT_TRUE (copyBlockRange (block, 9, 2).isEmpty());
    EXPECT_TRUE (copyBlockRange (block, -3, 2).isEmpty());
    EXPECT_TRUE (copyBlockRange ({}, 0, 4).isEmpty());
    juce::MemoryBlock dest (bytes ({ 9, 9, 9, 9, 9, 9, 9 }));
    // The four-argument form replaces dest's whole content: the seven 9s become just 1, 2.
    copyBlockRange (block, 0, 2, dest);
    EXPECT_EQ (dest, bytes ({ 1, 2 }));
    EXPECT_EQ (sliceFrom (block, 2), bytes ({ 3, 4, 5 }));
    // sliceFrom at or past the end gives an empty block rather than failing.
    EXPECT_TRUE (sliceFrom (block, 5).isEmpty());
    EXPECT_TRUE (sliceFrom (block, 50).isEmpty());
}
