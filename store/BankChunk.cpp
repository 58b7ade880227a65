/*
 * Writes and reads the bank chunk: the header, the version text, then the 64 slot records back to
 * back.
 */
#include "store/BankChunk.h"

#include <cstring>

juce::MemoryBlock BankChunk::write (const PlugBank& bank)
{
    juce::MemoryBlock chunk;
    chunk.append (header(), (size_t) headerSize);
    // Ten bytes, the version without its terminator, filling offsets 15..24.
    chunk.append (version(), (size_t) (recordsOffset - headerSize));
    chunk.append (bank.getSlotBytes().getData(), (size_t) PlugBank::numSlots * ArrangementRecord::size);
    return chunk;
}

int BankChunk::read (PlugBank& bank, const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes < (size_t) headerSize || std::memcmp (data, header(), (size_t) headerSize) != 0)
        return 0;
    // A header with no record bytes after offset 25 replaces nothing.
    if (numBytes <= (size_t) recordsOffset)
        return 0;
    return bank.overlaySlots (static_cast<const uint8_t*> (data) + recordsOffset, numBytes - (size_t) recordsOffset);
}
