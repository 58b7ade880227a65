#include "store/StateFiles.h"
#include "store/BankChunk.h"
#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"

#include <cstring>

namespace
{
    // A file that exists gives its bytes (none when it could not be read); a missing one nothing.
    std::optional<juce::MemoryBlock> bytesOf (WholeFile::FileRead read)
    {
        if (read.status == WholeFile::ReadStatus::absent)
            return std::nullopt;
        return std::move (read.bytes);
    }
}

std::optional<juce::MemoryBlock> StateFiles::loadBankStateFile (const juce::File& file, DataFileGuard& files)
{
    auto bytes = bytesOf (files.read (file, DataFolder::maxSmallFileBytes));
    // Not a bank chunk at all: the arrangements in it are nobody else's, so it is kept.
    if (bytes && ! bytes->isEmpty()
        && (bytes->getSize() < (size_t) BankChunk::headerSize
            || std::memcmp (bytes->getData(), BankChunk::header(), (size_t) BankChunk::headerSize) != 0))
        files.keepBeforeWriting (file, "damaged");
    return bytes;
}

std::optional<juce::MemoryBlock> StateFiles::loadProgramStateFile (const juce::File& file)
{
    return bytesOf (WholeFile::read (file, DataFolder::maxSmallFileBytes));
}

bool StateFiles::saveStateFile (const juce::MemoryBlock& chunk, const juce::File& file)
{
    return SafeWrite::writeBlockToFile (chunk, file);
}

void StateFiles::noteStateAsLoaded (const juce::MemoryBlock& programChunk, const juce::MemoryBlock& bankChunk,
                                    DataFileGuard& files, const DataFolder& folder)
{
    files.noteAsLoaded (folder.presetFile(), programChunk);
    files.noteAsLoaded (folder.presetBankFile(), bankChunk);
}

void StateFiles::writeStateFilesAtShutdown (juce::MemoryBlock programChunk, juce::MemoryBlock bankChunk,
                                            DataFileGuard& files, const DataFolder& folder)
{
    // Both reach the disk side by side, and beside the controller's files; the guard finishes them.
    files.writeInBackground (std::move (programChunk), folder.presetFile());
    files.writeInBackground (std::move (bankChunk), folder.presetBankFile());
}
