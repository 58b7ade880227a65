/*
 * Tests how EditValueResolver::resolve turns a selector, an address and a value into the value to
 * send, setting or clearing bits of the program image where the address names an image byte, and
 * reading a 16-bit value from the master settings bytes for another address.
 */
#include <gtest/gtest.h>
#include "link/EditValueResolver.h"

namespace
{
    using Bytes = std::vector<uint8_t>;
    using A = EditValueResolver::Address;
}

TEST (EditValueResolver, AddressTable)
{
    struct Case
    {
        const char* what;
        int selector;
        A address;
        int value;
        size_t pos;          // image byte looked at (0: none)
        uint8_t before, after;
        int result;
    };
    // For the writing cases the result is the byte after the write: selector 1 sets bit 0 of byte
    // 61 (6 to 7), selector 3 sets bit 2 (0xF3 to 0xF7), and byte 111 keeps its top bit while
    // taking 0x25 into its low seven (0x80 to 0xA5).
    const Case cases[] {
        { "flag bit of byte 61, selector 1", 1, { 1, 0, 1, 0, 2 }, 1, 61, 6, 7, 7 },
        { "flag bit of byte 61, selector 3", 3, { 1, 0, 1, 0, 2 }, 1, 61, 0xF3, 0xF7, 0xF7 },
        { "byte 61, selector beyond its bits", 6, { 1, 0, 1, 0, 2 }, 1, 61, 0x10, 0x10, 0x10 },
        { "byte 61, value other than 1 is sent as is", 1, { 1, 0, 1, 0, 2 }, 0, 61, 6, 6, 0 },
        { "flag bit of byte 108, selector 2", 2, { 1, 0, 5, 0, 0 }, 1, 108, 0x01, 0x03, 0x03 },
        { "byte 108 has three selectors", 4, { 1, 0, 5, 0, 0 }, 1, 108, 0x01, 0x01, 0x01 },
        { "byte 111 low seven bits", 1, { 1, 7, 5, 0, 2 }, 0x25, 111, 0x80, 0xA5, 0xA5 },
        { "byte 111 top bit", 2, { 1, 0, 5, 0, 2 }, 3, 111, 0x25, 0xA5, 0xA5 },
        { "byte 112 top bit cleared", 2, { 1, 3, 5, 0, 3 }, 0, 112, 0xA5, 0x25, 0x25 },
        { "byte 112 other selector", 5, { 1, 3, 5, 0, 3 }, 9, 112, 0xA5, 0xA5, 0xA5 },
        { "negated value for selector 6", 6, { 1, 0, 1, 0, 19 }, 12, 0, 0, 0, -12 },
        { "value as is for another selector", 2, { 1, 0, 1, 0, 19 }, 12, 0, 0, 0, 12 },
        { "another address", 1, { 2, 0, 1, 0, 2 }, 1, 61, 6, 6, 1 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        // A 200-byte image holds every position the cases touch, and each case checks the byte it
        // leaves as well as the result.
        Bytes image (200, 0);
        image[k.pos] = k.before;
        EXPECT_EQ (EditValueResolver::resolve (k.selector, k.address, k.value, image, {}), k.result);
        EXPECT_EQ (image[k.pos], k.after);
    }
}

TEST (EditValueResolver, ShortImageIsNeitherReadNorWritten)
{
    Bytes image (100, 0);
    // A 100-byte image ends before bytes 108 and 111, so both calls give 0 and leave every byte as
    // it was.
    EXPECT_EQ (EditValueResolver::resolve (1, { 1, 0, 5, 0, 0 }, 1, image, {}), 0);
    EXPECT_EQ (EditValueResolver::resolve (2, { 1, 0, 5, 0, 2 }, 1, image, {}), 0);
    EXPECT_EQ (image, Bytes (100, 0));
}

TEST (EditValueResolver, ValueFromTheMasterSettings)
{
    Bytes part3 (30, 0);
    part3[23] = 0x2E;   // 0x2EE0 = 12000
    part3[24] = 0xE0;
    Bytes image;
    // Bytes 23 and 24 are read high byte first and divided by 100, so 12000 gives 120.
    EXPECT_EQ (EditValueResolver::resolve (0, { 5, 0, 5, 0, 24 }, 0, image, part3), 120);
    part3[23] = 0x3A;   // 0x3A98 = 15000
    part3[24] = 0x98;
    EXPECT_EQ (EditValueResolver::resolve (0, { 5, 0, 5, 0, 24 }, 0, image, part3), 150);
    EXPECT_EQ (EditValueResolver::resolve (0, { 5, 0, 5, 0, 24 }, 0, image, {}), 120);   // nothing known: 120
    // A value other than 0 gives 0 for this address.
    EXPECT_EQ (EditValueResolver::resolve (0, { 5, 0, 5, 0, 24 }, 4, image, part3), 0);
}
