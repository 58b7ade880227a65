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

    FileRead readFile (const juce::File& source, int64_t maxBytes)
    {
        FileRead result;
        if (! source.existsAsFile())
            return result;

        result.status = ReadStatus::unreadable;
        const auto size = source.getSize();
        if (size < 0 || size > maxBytes)
            return result;

        juce::FileInputStream in (source);
        if (! in.openedOk())
            return result;
        juce::MemoryBlock bytes ((size_t) size);
        if (size > 0 && in.read (bytes.getData(), (int) size) != (int) size)
            return result;
        // A file that grew while it was read is not what was measured: not read whole.
        if (in.getTotalLength() != size)
            return result;

        result.status = ReadStatus::read;
        result.bytes = std::move (bytes);
        return result;
    }
}
