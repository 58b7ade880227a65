#include "store/DataFolder.h"

DataFolder DataFolder::forCurrentUser()
{
    return DataFolder (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ombrel TZ5"));
}

bool DataFolder::writeBlockToFile (const juce::MemoryBlock& block, const juce::File& target)
{
    if (target.isDirectory())
        return false;
    if (! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    const auto& tempFile = temp.getFile();
    const bool written = block.isEmpty() ? tempFile.create().wasOk()   // an empty block leaves an empty file
                                         : tempFile.replaceWithData (block.getData(), block.getSize());
    if (! written)
        return false;
    return temp.overwriteTargetFileWithTemporary();
}

juce::MemoryBlock DataFolder::readFileToBlock (const juce::File& source)
{
    juce::MemoryBlock block;
    if (source.existsAsFile())
        source.loadFileAsData (block);
    return block;
}

bool DataFolder::saveStoreFiles (const juce::MemoryBlock& programBank, const juce::MemoryBlock& multiBank,
                                 const juce::MemoryBlock& fxChainBank) const
{
    const bool programs = writeBlockToFile (programBank, programDataFile());
    const bool multis = writeBlockToFile (multiBank, setupDataFile());
    const bool chains = writeBlockToFile (fxChainBank, fxChainDataFile());
    return programs && multis && chains;
}
