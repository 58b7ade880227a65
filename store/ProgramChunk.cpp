/*
 * Builds and reads the host's program chunk: the 17-byte header, the 10-byte version text without
 * a terminator, then the record at offset 27.
 */
#include "store/ProgramChunk.h"

#include <cstring>

juce::MemoryBlock ProgramChunk::write (const ArrangementRecord& record)
{
    juce::MemoryBlock chunk;
    chunk.append (header(), (size_t) headerSize);
    chunk.append (version(), (size_t) (recordOffset - headerSize));
    chunk.append (record.data(), (size_t) ArrangementRecord::size);
    return chunk;
}

std::optional<ArrangementRecord> ProgramChunk::read (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes < (size_t) size || std::memcmp (data, header(), (size_t) headerSize) != 0)
        return std::nullopt;
    // Only the header is compared. Any bytes beyond the record are ignored.
    return ArrangementRecord::fromData (static_cast<const uint8_t*> (data) + recordOffset);
}
