#include "store/DataFolder.h"

#if JUCE_LINUX
 #include <sys/mman.h>
#endif

#include <limits>

DataFolder DataFolder::forCurrentUser()
{
    return DataFolder (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ombrel TZ5"));
}

bool DataFolder::writeBlockToFile (const juce::MemoryBlock& block, const juce::File& target)
{
    return writeBytesToFile (block.getData(), block.getSize(), target);
}

bool DataFolder::writeBytesToFile (const void* bytes, size_t size, const juce::File& target)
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

juce::MemoryBlock DataFolder::readFileToBlock (const juce::File& source)
{
    // Read straight into a block of the file's size: the bank files are megabytes, and a growing
    // buffer would copy them over and over.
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

namespace
{
    // A block of megabytes read from a file is otherwise first touched page by page inside the read,
    // one fault each; asked for at once, the system maps the whole block in one go. Only a hint.
    void prefault ([[maybe_unused]] juce::MemoryBlock& block)
    {
       #if JUCE_LINUX && defined (MADV_POPULATE_WRITE)
        constexpr uintptr_t page = 4096;
        if (block.getSize() < 64 * page)
            return;
        const auto begin = ((uintptr_t) block.getData() + page - 1) & ~(page - 1);
        const auto end = ((uintptr_t) block.getData() + block.getSize()) & ~(page - 1);
        if (end > begin)
            (void) madvise ((void*) begin, end - begin, MADV_POPULATE_WRITE);
       #endif
    }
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
    prefault (bytes);
    if (size > 0 && in.read (bytes.getData(), (int) size) != (int) size)
        return result;
    // A file that grew while it was read is not what was measured: not read whole.
    if (in.getTotalLength() != size)
        return result;

    result.status = ReadStatus::read;
    result.bytes = std::move (bytes);
    return result;
}
