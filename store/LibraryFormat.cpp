/*
 * Reads and writes the numbers and entries of an arrangement library file. TenByteNumber turns a
 * count or length into ten base-128 digits and back, and LibraryItem puts a name field and
 * arrangement bytes into one entry and takes them apart again.
 */
#include "store/LibraryFormat.h"

#include <limits>

namespace TenByteNumber
{
    void write (uint32_t value, uint8_t* dest) noexcept
    {
        // Only the first five digits carry bits, 7 each, and the rest are zero. For example, 300 =
        // 2·128 + 44 is written as 44, 2, 0, 0, … 0.
        for (int k = 0; k < size; ++k)
            dest[k] = (uint8_t) (k < 5 ? (value >> (7 * k)) & 127u : 0u);
    }

    juce::MemoryBlock write (uint32_t value)
    {
        juce::MemoryBlock block ((size_t) size);
        write (value, static_cast<uint8_t*> (block.getData()));
        return block;
    }

    std::optional<int> read (const uint8_t* data, size_t numBytes, size_t pos) noexcept
    {
        // A position exactly at the end also reads as 0, since every digit past the end counts as
        // 0.
        if (pos > numBytes)
            return 0;

        const auto digit = [&] (size_t k) -> uint8_t { return pos + k < numBytes ? data[pos + k] : 0; };

        uint64_t value = 0;
        // The digits are read from the most significant, the tenth, down to the first. Because the
        // top five must be 0, the value stays below 2^35 and cannot overflow the 64-bit sum.
        for (size_t k = size; k-- > 0;)
        {
            const auto d = digit (k);
            if (d > 127 || (k >= 5 && d != 0))    // not a digit, or a value of 2^35 and more
                return std::nullopt;
            value = value * 128 + d;
        }
        if (value > (uint64_t) std::numeric_limits<int>::max())
            return std::nullopt;
        return (int) value;
    }
}

namespace LibraryItem
{
    juce::MemoryBlock build (const juce::MemoryBlock& data, const juce::String& name)
    {
        // The block starts as 300 zero bytes, so a short name leaves the rest of the name field
        // zero and the 44 bytes after it stay zero.
        juce::MemoryBlock item ((size_t) dataOffset, true);
        auto* bytes = static_cast<uint8_t*> (item.getData());
        auto t = name.getCharPointer();
        for (int j = 0; j < nameLength && ! t.isEmpty(); ++j)
            bytes[j] = (uint8_t) (t.getAndAdvance() & 0xff);
        item.append (data.getData(), data.getSize());
        return item;
    }

    juce::String getName (const juce::MemoryBlock& item)
    {
        if (item.getSize() < (size_t) dataOffset)
            return {};

        // The bytes are read as signed, so any byte above 127 is negative and dropped along with
        // the control bytes 0..13.
        const auto* bytes = static_cast<const int8_t*> (item.getData());
        juce::String name;
        for (int j = 0; j < nameLength; ++j)
            if (bytes[j] > 13)
                name += (juce::juce_wchar) bytes[j];
        return name.trimEnd();
    }

    juce::MemoryBlock getData (const juce::MemoryBlock& item)
    {
        // An entry of exactly 300 bytes has an empty arrangement.
        if (item.getSize() <= (size_t) dataOffset)
            return {};
        return { static_cast<const uint8_t*> (item.getData()) + dataOffset, item.getSize() - (size_t) dataOffset };
    }

    void setName (juce::MemoryBlock& item, const juce::String& name)
    {
        if (item.getSize() < (size_t) dataOffset)
            return;

        auto* bytes = static_cast<uint8_t*> (item.getData());
        auto t = name.getCharPointer();
        // The whole name field is rewritten and zero-filled after the name. Bytes 256..299 and the
        // arrangement are left untouched.
        for (int j = 0; j < nameLength; ++j)
            bytes[j] = t.isEmpty() ? 0 : (uint8_t) (t.getAndAdvance() & 0xff);
    }
}
