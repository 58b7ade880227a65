#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// The pieces of an arrangement library file (".tz5arrlib"): a count, then for each entry its length
// and its bytes. Counts and lengths are ten base-128 digits, least significant first.
namespace TenByteNumber
{
    constexpr int size = 10;

    // value must be 0 .. 2^31 - 1; the upper five digits are always 0.
    void write (uint32_t value, uint8_t* dest) noexcept;
    juce::MemoryBlock write (uint32_t value);

    // The number whose digits start at pos; bytes past the end count as 0 and a position past the
    // end reads as 0. Nothing when a digit is above 127 or the value does not fit an int, which this
    // program never writes.
    std::optional<int> read (const uint8_t* data, size_t numBytes, size_t pos) noexcept;
}

// One library entry: a 256-byte name field, 44 zero bytes, then the arrangement (a program chunk).
namespace LibraryItem
{
    constexpr int nameLength = 256;
    constexpr int dataOffset = 300;

    // Names longer than 256 characters are cut; each character keeps its low 8 bits.
    juce::MemoryBlock build (const juce::MemoryBlock& data, const juce::String& name);

    // Bytes 14..127 of the name field, trailing whitespace removed; "" for an entry under 300 bytes.
    juce::String getName (const juce::MemoryBlock& item);

    // Bytes 300 to the end; empty for an entry of 300 bytes or fewer.
    juce::MemoryBlock getData (const juce::MemoryBlock& item);

    // Rewrites the name field of an entry of at least 300 bytes; a shorter entry is left alone.
    void setName (juce::MemoryBlock& item, const juce::String& name);
}
