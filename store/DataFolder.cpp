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

DataFolder::FileRead DataFolder::readFile (const juce::File& source, int64_t maxBytes)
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
