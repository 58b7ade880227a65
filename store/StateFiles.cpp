#include "store/StateFiles.h"
#include "store/BankChunk.h"
#include "store/DataFolder.h"

#include <cstring>

namespace
{
    // A file that exists is read whole and handed to the reader; a missing one reports false.
    template <typename Reader>
    bool handRead (const DataFolder::FileRead& read, Reader&& reader)
    {
        if (read.status == DataFolder::ReadStatus::absent)
            return false;
        if (read.bytes.getSize() > 0)
            reader (read.bytes.getData(), (int) read.bytes.getSize());
        return true;
    }

    juce::MemoryBlock bankChunkOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }

    juce::MemoryBlock programChunkOf (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock chunk;
        processor.getCurrentProgramStateInformation (chunk);
        return chunk;
    }
}

bool StateFiles::loadBankStateFile (juce::AudioProcessor& processor, const juce::File& file, DataFileGuard& files)
{
    return handRead (files.read (file, DataFolder::maxSmallFileBytes), [&] (const void* d, int n)
    {
        // Not a bank chunk at all: the arrangements in it are nobody else's, so it is kept.
        if (n < BankChunk::headerSize || std::memcmp (d, BankChunk::header(), (size_t) BankChunk::headerSize) != 0)
            files.keepBeforeWriting (file, "damaged");
        processor.setStateInformation (d, n);
    });
}

bool StateFiles::loadProgramStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    return handRead (DataFolder::readFile (file, DataFolder::maxSmallFileBytes),
                     [&] (const void* d, int n) { processor.setCurrentProgramStateInformation (d, n); });
}

bool StateFiles::saveBankStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    return DataFolder::writeBlockToFile (bankChunkOf (processor), file);
}

bool StateFiles::saveProgramStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    return DataFolder::writeBlockToFile (programChunkOf (processor), file);
}

void StateFiles::noteStateAsLoaded (const juce::MemoryBlock& programChunk, const juce::MemoryBlock& bankChunk,
                                    DataFileGuard& files, const DataFolder& folder)
{
    files.noteAsLoaded (folder.presetFile(), programChunk);
    files.noteAsLoaded (folder.presetBankFile(), bankChunk);
}

void StateFiles::writeStateFilesAtShutdown (juce::AudioProcessor& processor, DataFileGuard& files, const DataFolder& folder)
{
    // Both reach the disk side by side, and beside the controller's files; the guard finishes them.
    files.writeInBackground (programChunkOf (processor), folder.presetFile());
    files.writeInBackground (bankChunkOf (processor), folder.presetBankFile());
}
