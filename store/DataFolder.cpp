#include "store/DataFolder.h"

#if JUCE_LINUX
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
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

//======================================================================================================
#if JUCE_LINUX
namespace
{
    bool readFully (int fd, void* destination, size_t count, off_t offset)
    {
        auto* d = static_cast<char*> (destination);
        while (count > 0)
        {
            const auto n = ::pread (fd, d, count, offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            d += n;
            count -= (size_t) n;
            offset += n;
        }
        return true;
    }

    bool sameFile (const struct stat& a, const struct stat& b)
    {
        return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size
               && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    }

    // The rest of a bank file, from the descriptor opened at start-up.
    class PendingFileBytes : public ObjectBankStore::PendingBytes
    {
    public:
        PendingFileBytes (int descriptor, const struct stat& status) : fd (descriptor), atOpen (status) {}
        ~PendingFileBytes() override { ::close (fd); }

        bool read (size_t offset, void* destination, size_t count) override
        {
            struct stat now {};
            return ::fstat (fd, &now) == 0 && sameFile (now, atOpen) && readFully (fd, destination, count, (off_t) offset);
        }

    private:
        const int fd;
        const struct stat atOpen;
    };
}
#endif

DataFolder::BankFileRead DataFolder::readBankFile (const juce::File& source, int64_t maxBytes, size_t partBytes)
{
    BankFileRead result;
   #if JUCE_LINUX
    if (! source.existsAsFile())
        return result;
    result.status = ReadStatus::unreadable;
    const int fd = ::open (source.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return result;
    struct stat status {};
    if (::fstat (fd, &status) != 0 || status.st_size < 0 || status.st_size > maxBytes)
    {
        ::close (fd);
        return result;
    }
    const auto size = (size_t) status.st_size;
    juce::MemoryBlock bytes (size);
    const bool whole = size <= 2 * partBytes;
    const bool read = whole ? readFully (fd, bytes.getData(), size, 0)
                            : readFully (fd, bytes.getData(), partBytes, 0)
                                  && readFully (fd, static_cast<char*> (bytes.getData()) + size - partBytes, partBytes, (off_t) (size - partBytes));
    if (! read)
    {
        ::close (fd);
        return result;
    }
    result.status = ReadStatus::read;
    result.bytes = std::move (bytes);
    if (whole)
    {
        result.loaded = size;
        ::close (fd);
    }
    else
    {
        result.loaded = partBytes;
        result.tailFrom = size - partBytes;
        result.rest = std::make_unique<PendingFileBytes> (fd, status);
    }
    return result;
   #else
    auto whole = readFile (source, maxBytes);
    result.status = whole.status;
    result.loaded = whole.bytes.getSize();
    result.bytes = std::move (whole.bytes);
    juce::ignoreUnused (partBytes);
    return result;
   #endif
}
