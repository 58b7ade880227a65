#pragma once

#include "store/PlugBank.h"

// The host's bank chunk: "TZ5_Plugin_Bank", "Version100", then the 64 slots, 19225 bytes. It is
// also the content of "preset bank.tz5arrbank".
class BankChunk
{
public:
    static constexpr int headerSize = 15;
    static constexpr int recordsOffset = 25;
    static constexpr int size = recordsOffset + PlugBank::numSlots * ArrangementRecord::size;

    static const char* header() noexcept    { return "TZ5_Plugin_Bank"; }
    static const char* version() noexcept   { return "Version100"; }

    static juce::MemoryBlock write (const PlugBank& bank);

    // Chunks with another header, or too short to hold one, are ignored; the version text is not
    // checked. Only whole records are taken, at most 64, laid over the leading slots; the others keep
    // their records. Returns the number of slots replaced.
    static int read (PlugBank& bank, const void* data, size_t numBytes);
};
