#include "store/DataFolder.h"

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

    bool writeBlockToFile (const juce::MemoryBlock& block, const juce::File& target)
    {
        return writeBytesToFile (block.getData(), block.getSize(), target);
    }

    bool writeBytesToFile (const void* bytes, size_t size, const juce::File& target)
    {
        if (target.isDirectory())
            return false;
        if (! target.getParentDirectory().createDirectory())
            return false;

        juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
        const auto& tempFile = temp.getFile();
        const bool written = size == 0 ? tempFile.create().wasOk()   // no bytes leave an empty file
                                       : tempFile.replaceWithData (bytes, size);
        if (! written)
            return false;
        return temp.overwriteTargetFileWithTemporary();
    }

    juce::MemoryBlock readFileToBlock (const juce::File& source)
    {
        // Read straight into a block of the file's size: the bank files are megabytes, and a
        // growing buffer would copy them over and over.
        juce::MemoryBlock block;
        juce::FileInputStream in (source);
        if (! in.openedOk())
            return block;
        const auto size = in.getTotalLength();
        if (size > std::numeric_limits<int>::max())
        {
            source.loadFileAsData (block);
            return block;
        }
        if (size <= 0)
            return block;
        block.setSize ((size_t) size);
        block.setSize ((size_t) juce::jmax (0, in.read (block.getData(), (int) size)));
        return block;
    }

    bool saveStoreFiles (const juce::MemoryBlock& programBank, const juce::MemoryBlock& multiBank,
                         const juce::MemoryBlock& fxChainBank)
    {
        const bool programs = writeBlockToFile (programBank, programDataFile());
        const bool multis = writeBlockToFile (multiBank, setupDataFile());
        const bool chains = writeBlockToFile (fxChainBank, fxChainDataFile());
        return programs && multis && chains;
    }
}
