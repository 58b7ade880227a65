/*
 * Locates the per-user data folder and reads or writes whole files in it.
 */
#include "link/DataFolder.h"

namespace DataFolder
{
    juce::File folder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ombrel TZ5");
    }

    juce::File file (const juce::String& name)
    {
        return folder().getChildFile (name);
    }

    // Writes a hidden temporary file beside the target and then moves it over the target, so a
    // failed write leaves the old file as it was; a directory at the target path, a parent that
    // cannot be created or either step failing gives false.
    bool writeBlockToFile (const juce::MemoryBlock& block, const juce::File& target)
    {
        if (target.isDirectory())
            return false;
        if (! target.getParentDirectory().createDirectory())
            return false;

        juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
        if (! temp.getFile().replaceWithData (block.getData(), block.getSize()))
            return false;
        return temp.overwriteTargetFileWithTemporary();
    }

    juce::MemoryBlock readFileToBlock (const juce::File& source)
    {
        juce::MemoryBlock block;
        // A missing file gives an empty block.
        if (source.existsAsFile())
            source.loadFileAsData (block);
        return block;
    }
}
