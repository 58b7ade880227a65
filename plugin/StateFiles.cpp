/*
 * Moves a processor's state between files and the processor, either the whole bank state or only
 * the current program's, through DataFolder's block reading and writing. At shutdown both are
 * written to DataFolder's preset files, the program's first and then the bank's.
 */
#include "plugin/StateFiles.h"
#include "link/DataFolder.h"

bool StateFiles::loadBankStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    const auto block = DataFolder::readFileToBlock (file);
    // A file that exists still counts as loaded when its bytes are empty or too many for an int
    // size; the processor's state is then left as it was.
    if (block.getSize() > 0 && block.getSize() <= (size_t) std::numeric_limits<int>::max())
        processor.setStateInformation (block.getData(), (int) block.getSize());
    return true;
}

bool StateFiles::loadProgramStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    const auto block = DataFolder::readFileToBlock (file);
    if (block.getSize() > 0 && block.getSize() <= (size_t) std::numeric_limits<int>::max())
        processor.setCurrentProgramStateInformation (block.getData(), (int) block.getSize());
    return true;
}

bool StateFiles::saveBankStateFile (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    // The result is the writer's, so a failed write shows up as false even though the state was
    // fetched.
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
