/*
 * Builds and parses VST 2 .fxp and .fxb files around this plug-in's program and bank chunks.
 * Writers lay a fixed big-endian header into a zeroed block of the exact file size, then copy the
 * chunk in at its offset. Readers accept either such a file, known by its tags and chunk-size
 * field, or a bare chunk at offset 0. readFile loads the bytes they parse.
 */
#include "store/VstPresetFiles.h"

#include "store/BankChunk.h"
#include "store/WholeFile.h"
#include "store/PlugBank.h"
#include "store/ProgramChunk.h"

#include <cstring>

namespace
{
    // The 28-byte name field starts at 28 and ends here, so the chunk's size sits in the four
    // bytes just before the chunk at 60.
    constexpr int programChunkSizeOffset = 56;

    // Big-endian, as the format stores every number: 379 is written 00 00 01 7B.
    void putInt (uint8_t* at, uint32_t v) noexcept
    {
        at[0] = (uint8_t) (v >> 24); at[1] = (uint8_t) (v >> 16); at[2] = (uint8_t) (v >> 8); at[3] = (uint8_t) v;
    }

    uint32_t getInt (const uint8_t* at) noexcept
    {
        return ((uint32_t) at[0] << 24) | ((uint32_t) at[1] << 16) | ((uint32_t) at[2] << 8) | (uint32_t) at[3];
    }

    void putTag (uint8_t* at, const char* tag) noexcept   { std::memcpy (at, tag, 4); }
    bool hasTag (const uint8_t* at, const char* tag) noexcept   { return std::memcmp (at, tag, 4) == 0; }

    // The common header: "CcnK", size - 8, the fx magic, format version 1, our id, our version, n.
    void writeHeader (uint8_t* file, int fileSize, const char* fxMagic, int count) noexcept
    {
        putTag (file, "CcnK");
        putInt (file + 4, (uint32_t) (fileSize - 8));
        putTag (file + 8, fxMagic);
        putInt (file + 12, 1);
        putTag (file + 16, "ZTZ5");
        putInt (file + 20, (uint32_t) VstPresetFiles::fxVersion);
        putInt (file + 24, (uint32_t) count);
    }

    // The length is checked first so that every tag and size read below lies inside the data,
    // since all of them end before chunkAt; the version fields at 12 and 20 are not checked.
    bool isOurs (const uint8_t* file, size_t numBytes, const char* fxMagic, size_t chunkSizeAt, size_t chunkAt,
                 uint32_t chunkSize) noexcept
    {
        return numBytes >= chunkAt + chunkSize
            && hasTag (file, "CcnK") && hasTag (file + 8, fxMagic) && hasTag (file + 16, "ZTZ5")
            && getInt (file + chunkSizeAt) == chunkSize;
    }
}

namespace VstPresetFiles
{
    juce::MemoryBlock writeProgram (const ArrangementRecord& record)
    {
        // Zeroed on creation, so every byte not written below stays zero.
        juce::MemoryBlock file ((size_t) programFileSize, true);
        auto* b = static_cast<uint8_t*> (file.getData());
        writeHeader (b, programFileSize, "FPCh", numParameters);
        std::memcpy (b + programNameOffset, record.data(), (size_t) ArrangementRecord::nameLength - 1);
        putInt (b + programChunkSizeOffset, (uint32_t) ProgramChunk::size);
        const auto chunk = ProgramChunk::write (record);
        std::memcpy (b + programChunkOffset, chunk.getData(), chunk.getSize());
        return file;
    }

    juce::MemoryBlock writeBank (const juce::MemoryBlock& bankChunk)
    {
        juce::MemoryBlock file ((size_t) bankFileSize, true);
        auto* b = static_cast<uint8_t*> (file.getData());
        writeHeader (b, bankFileSize, "FBCh", PlugBank::numSlots);
        putInt (b + bankChunkSizeOffset, (uint32_t) BankChunk::size);
        // A shorter chunk leaves the rest of the chunk area zero; a longer one is cut to
        // BankChunk::size.
        std::memcpy (b + bankChunkOffset, bankChunk.getData(), juce::jmin (bankChunk.getSize(), (size_t) BankChunk::size));
        return file;
    }

    std::optional<ArrangementRecord> readProgram (const void* data, size_t numBytes)
    {
        const auto* b = static_cast<const uint8_t*> (data);
        if (b == nullptr)
            return std::nullopt;
        if (isOurs (b, numBytes, "FPCh", programChunkSizeOffset, programChunkOffset, ProgramChunk::size))
            return ProgramChunk::read (b + programChunkOffset, (size_t) ProgramChunk::size);
        // Not a whole .fxp of ours: the bytes go to ProgramChunk::read as a bare chunk, which
        // decides whether they hold a record.
        return ProgramChunk::read (b, numBytes);
    }

    std::optional<juce::MemoryBlock> readBankChunk (const void* data, size_t numBytes)
    {
        const auto* b = static_cast<const uint8_t*> (data);
        if (b == nullptr)
            return std::nullopt;

        size_t at = 0;
        if (isOurs (b, numBytes, "FBCh", bankChunkSizeOffset, bankChunkOffset, BankChunk::size))
            at = bankChunkOffset;

        // Both forms must hold the whole chunk and start with its header; bytes past the chunk are
        // ignored.
        if (numBytes < at + (size_t) BankChunk::size
            || std::memcmp (b + at, BankChunk::header(), (size_t) BankChunk::headerSize) != 0)
            return std::nullopt;
        return juce::MemoryBlock (b + at, (size_t) BankChunk::size);
    }

    std::optional<juce::MemoryBlock> readFile (const juce::File& file)
    {
        auto read = WholeFile::read (file, maxFileSize);
        // Absent, unreadable and oversized files all give nothing, so callers cannot tell them
        // apart.
        if (read.status != WholeFile::ReadStatus::read)
            return std::nullopt;
        return std::move (read.bytes);
    }
}
