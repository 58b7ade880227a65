#include "store/StateFiles.h"
#include "store/DataFolder.h"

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
    return handRead (files.read (file, DataFolder::maxSmallFileBytes),
                     [&] (const void* d, int n) { processor.setStateInformation (d, n); });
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

void StateFiles::writeStateFilesAtShutdown (juce::AudioProcessor& processor, DataFileGuard& files)
{
    files.write (programChunkOf (processor), DataFolder::presetFile());
    files.write (bankChunkOf (processor), DataFolder::presetBankFile());
}
