/*
 * Works out the value of addressed edits that depend on stored data by matching the five-part
 * address against fixed patterns in order; the first match decides, and any other address sends
 * the value unchanged.
 */
#include "link/EditValueResolver.h"

namespace
{
    bool is (const EditValueResolver::Address& a, int a1, int a2, int a3, int a4, int a5)
    {
        // -1 matches any value of that part.
        return (a1 < 0 || a.a1 == a1) && (a2 < 0 || a.a2 == a2) && (a3 < 0 || a.a3 == a3)
            && (a4 < 0 || a.a4 == a4) && (a5 < 0 || a.a5 == a5);
    }

    // Sets bit (selector - 1) of image byte pos for selectors 1..maxSelector; returns the byte.
    int setFlagBit (std::vector<uint8_t>& image, size_t pos, int selector, int maxSelector)
    {
        if (pos >= image.size())
            return 0;
        if (selector >= 1 && selector <= maxSelector)
            image[pos] = (uint8_t) (image[pos] | (1u << (selector - 1)));
        return image[pos];
    }

    // Selector 1 sets the low seven bits, selector 2 the top bit; returns the byte.
    int setPackedHalf (std::vector<uint8_t>& image, size_t pos, int selector, int value)
    {
        if (pos >= image.size())
            return 0;
        const uint8_t old = image[pos];
        // Selector 1 keeps the top bit and adds value as the low seven; selector 2 keeps the low
        // seven and takes the top from value's lowest bit. Example: old 0x85, selector 2, value 0
        // gives 0x05; any other selector returns the byte as it was.
        if (selector == 1)
            image[pos] = (uint8_t) ((old & 0x80) + value);
        else if (selector == 2)
            image[pos] = (uint8_t) ((old & 0x7F) + (value & 1) * 128);
        return image[pos];
    }
}

int EditValueResolver::resolve (int s, const Address& a, int v, std::vector<uint8_t>& image,
                                const std::vector<uint8_t>& masterPart3)
{
    if (is (a, 5, 0, 5, 0, 24))
    {
        // Only a zero value is resolved from the master settings; any other value at this address
        // is sent as 0.
        if (v != 0)
            return 0;
        const int hi = masterPart3.size() > 23 ? masterPart3[23] : 0;
        const int lo = masterPart3.size() > 24 ? masterPart3[24] : 0;
        // Bytes 23 and 24 form a high-first word divided by 100: 46 and 224 give 12000 / 100 =
        // 120; a result of 0, from a short part or a word under 100, falls back to 120.
        const int whole = (hi * 256 + lo) / 100;
        return whole != 0 ? whole : 120;
    }
    if (is (a, 1, 0, 1, 0, 19))
        return s == 6 ? -v : v;
    // Only value 1 sets a flag, selector s picking bit s-1 of byte 61 for s from 1 to 5; other
    // values are sent as given.
    if (is (a, 1, 0, 1, 0, 2) && v == 1)
        return setFlagBit (image, 61, s, 5);
    if (is (a, 1, 0, 5, 0, 0) && v == 1)
        return setFlagBit (image, 108, s, 3);
    // Any second address part matches these two packed-byte edits.
    if (is (a, 1, -1, 5, 0, 2))
        return setPackedHalf (image, 111, s, v);
    if (is (a, 1, -1, 5, 0, 3))
        return setPackedHalf (image, 112, s, v);
    return v;
}
