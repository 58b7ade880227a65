#include "store/StateFiles.h"
#include "store/DataFolder.h"

namespace
{
    // A file that exists is read whole and handed to the reader; a missing one reports false.
    template <typename Reader>
    bool readWholeFileInto (const juce::File& file, Reader&& reader)
    {
        if (! file.existsAsFile())
            return false;
        const auto block = DataFolder::readFileToBlock (file);
        if (block.getSize() > 0 && block.getSize() <= (size_t) std::numeric_limits<int>::max())
            reader (block.getData(), (int) block.getSize());
        return true;
    }
}

bool StateFiles::loadBankStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    return readWholeFileInto (file, [&] (const void* d, int n) { processor.setStateInformation (d, n); });
}

bool StateFiles::loadProgramStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    return readWholeFileInto (file, [&] (const void* d, int n) { processor.setCurrentProgramStateInformation (d, n); });
}

bool StateFiles::saveBankStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return DataFolder::writeBlockToFile (chunk, file);
}

bool StateFiles::saveProgramStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock chunk;
    processor.getCurrentProgramStateInformation (chunk);
    return DataFolder::writeBlockToFile (chunk, file);
}

void StateFiles::writeStateFilesAtShutdown (juce::AudioProcessor& processor)
{
    saveProgramStateFile (processor, DataFolder::presetFile());
    saveBankStateFile (processor, DataFolder::presetBankFile());
}
