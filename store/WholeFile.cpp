#include "store/WholeFile.h"

#include "store/StoreFaults.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "store/SystemFiles.h"

#if ! JUCE_WINDOWS
 #include <sys/mman.h>
 #if JUCE_LINUX
  #include <sys/sendfile.h>
 #endif
#endif

namespace
{
   #if JUCE_LINUX
    // The system's memory page, as the calls that map memory in take it; 0 when it does not say
    // one (a power of two) and nothing should be asked of them.
    [[maybe_unused]] uintptr_t pageSize() noexcept
    {
        static const auto page = (uintptr_t) std::max (0L, ::sysconf (_SC_PAGESIZE));
        return (page & (page - 1)) == 0 ? page : 0;
    }
   #endif

    // A kept read made of read's block: the bytes are kept by the block itself.
    WholeFile::KeptRead readKeptAsBlock (const juce::File& source, int64_t maxBytes)
    {
        auto read = WholeFile::read (source, maxBytes);
        return { read.status, KeptBytes::of (std::move (read.bytes)), read.stamp };
    }
}

#if JUCE_WINDOWS
namespace
{
    // There are no pipes or devices among the files of a Windows folder: the framework's stream serves.
    template <typename Use>
    WholeFile::ReadStatus withRegularFile (const juce::File& source, Use&& use)
    {
        if (! source.existsAsFile())
            return WholeFile::ReadStatus::absent;
        juce::FileInputStream in (source);
        if (! in.openedOk())
            return WholeFile::ReadStatus::unreadable;
        return use (in) ? WholeFile::ReadStatus::read : WholeFile::ReadStatus::unreadable;
    }
}

WholeFile::FileRead WholeFile::read (const juce::File& source, int64_t maxBytes)
{
    FileRead result;
    juce::MemoryBlock bytes;
    result.status = withRegularFile (source, [&] (juce::FileInputStream& in)
    {
        if (StoreFaults::readFails (source))
            return false;
        const auto size = in.getTotalLength();
        if (size < 0 || size > maxBytes || size > std::numeric_limits<int>::max())
            return false;
        bytes.setSize ((size_t) size);
        // A file that grew while it was read is not what was measured: not read whole.
        return (size == 0 || in.read (bytes.getData(), (int) size) == (int) size) && in.getTotalLength() == size;
    });
    if (result.status == ReadStatus::read)
        result.bytes = std::move (bytes);
    return result;
}

std::optional<WholeFile::FileStamp> WholeFile::stampOf (const juce::File&)
{
    return std::nullopt;
}

WholeFile::Comparison WholeFile::compare (const juce::File& file, const void* bytes, size_t size)
{
    bool same = false;
    const auto status = withRegularFile (file, [&] (juce::FileInputStream& in)
    {
        if (in.getTotalLength() != (int64_t) size)
            return true;
        char chunk[16384];
        for (size_t done = 0; done < size;)
        {
            const auto want = (int) std::min (sizeof (chunk), size - done);
            if (in.read (chunk, want) != want)
                return false;
            if (std::memcmp (chunk, static_cast<const char*> (bytes) + done, (size_t) want) != 0)
                return true;
            done += (size_t) want;
        }
        same = true;
        return true;
    });
    if (status == ReadStatus::absent)
        return Comparison::absent;
    if (status == ReadStatus::unreadable)
        return Comparison::unreadable;
    return same ? Comparison::same : Comparison::differs;
}
#else
namespace
{
    // An open regular file; a folder counts as no file, anything else that is not a regular file as
    // one that cannot be read. Opened without blocking: a pipe with no writer would wait forever.
    struct OpenFile
    {
        explicit OpenFile (const juce::File& source)
        {
            fd = ::open (source.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
            {
                status = errno == ENOENT || errno == ENOTDIR || source == juce::File() ? WholeFile::ReadStatus::absent
                                                                                       : WholeFile::ReadStatus::unreadable;
                return;
            }
            if (::fstat (fd, &atOpen) != 0)
                status = WholeFile::ReadStatus::unreadable;
            else if (S_ISDIR (atOpen.st_mode))
                status = WholeFile::ReadStatus::absent;
            else if (! S_ISREG (atOpen.st_mode))
                status = WholeFile::ReadStatus::unreadable;
            else
                status = WholeFile::ReadStatus::read;
        }
        ~OpenFile() { if (fd >= 0) ::close (fd); }

        bool ok() const noexcept { return status == WholeFile::ReadStatus::read; }

        int fd = -1;
        WholeFile::ReadStatus status = WholeFile::ReadStatus::unreadable;
        struct stat atOpen {};
    };

    // False when the file ends before count bytes or a read fails.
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

    bool endsAt (int fd, off_t size)
    {
        char extra = 0;
        for (;;)
        {
            const auto n = ::pread (fd, &extra, 1, size);
            if (n < 0 && errno == EINTR)
                continue;
            return n == 0;
        }
    }

    // A block of megabytes is otherwise first touched page by page inside the read, one fault
    // each; asked for at once, the system maps the whole block in one go. Only a hint.
    void prefault ([[maybe_unused]] juce::MemoryBlock& block)
    {
       #if JUCE_LINUX && defined (MADV_POPULATE_WRITE)
        const auto page = pageSize();
        if (page == 0 || block.getSize() < 64 * page)
            return;
        const auto begin = ((uintptr_t) block.getData() + page - 1) & ~(page - 1);
        const auto end = ((uintptr_t) block.getData() + block.getSize()) & ~(page - 1);
        if (end > begin)
            (void) ::madvise ((void*) begin, end - begin, MADV_POPULATE_WRITE);
       #endif
    }

    // How one attempt at reading a file whole went: all its bytes, fewer (it ended early or a read
    // failed), or not this way at all.
    enum class Copy { done, failed, unavailable };

   #if JUCE_LINUX
    // The first count bytes of the file into a memory file of their own, copied by the system, sealed
    // against any change and mapped read-only. `failed` when the file ends early; `unavailable` when
    // the system offers no such memory file or copy, or the copy fails: the file is then read as
    // WholeFile::read reads it, which tells a file that cannot be read from a copy that cannot be made.
    Copy copyToSealedMemory (int fd, size_t count, KeptBytes& kept)
    {
        if (count == 0)
        {
            kept = {};
            return Copy::done;
        }
        const int memory = ::memfd_create ("ombrel file", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (memory < 0)
            return Copy::unavailable;
        const struct Closer { int fd; ~Closer() { ::close (fd); } } closer { memory };
        if (::ftruncate (memory, (off_t) count) != 0)
            return Copy::unavailable;
        for (off_t offset = 0; (size_t) offset < count;)
        {
            const auto n = StoreFaults::keptCopiesRefused() ? (errno = EPERM, (ssize_t) -1)
                                                   : ::sendfile (memory, fd, &offset, count - (size_t) offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Copy::unavailable;
            if (n == 0)
                return Copy::failed;
        }
        if (::fcntl (memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
            return Copy::unavailable;
        void* const mapped = ::mmap (nullptr, count, PROT_READ, MAP_SHARED, memory, 0);
        if (mapped == MAP_FAILED)
            return Copy::unavailable;
        const std::shared_ptr<const void> keeper (static_cast<const void*> (mapped),
                                                  [count] (const void* p) { ::munmap (const_cast<void*> (p), count); });
        kept = { keeper, static_cast<const uint8_t*> (mapped), count };
        return Copy::done;
    }
   #endif

    WholeFile::FileStamp stampFrom (const struct stat& s)
    {
        auto ns = [] (const timespec& t) { return (int64_t) t.tv_sec * 1000000000 + (int64_t) t.tv_nsec; };
        return { (uint64_t) s.st_dev, (uint64_t) s.st_ino, (int64_t) s.st_size, ns (s.st_mtim), ns (s.st_ctim) };
    }

    bool unchanged (const struct stat& a, const struct stat& b)
    {
        return stampFrom (a) == stampFrom (b);
    }

    // Reads the open file whole with readAll (size), and again when the file changed while it was
    // read, so the bytes never mix two versions: four attempts at most. The file's stamp once read;
    // none when it could not be read whole, or when readAll cannot read this way (`unavailable`).
    template <typename ReadAll>
    std::optional<WholeFile::FileStamp> readWhole (const OpenFile& file, int64_t maxBytes, ReadAll&& readAll, bool& unavailable)
    {
        auto before = file.atOpen;
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            if (before.st_size < 0 || before.st_size > maxBytes || (uint64_t) before.st_size > std::numeric_limits<size_t>::max() / 2)
                return std::nullopt;
            const auto size = (size_t) before.st_size;
            const auto copy = readAll (size);
            if (copy == Copy::unavailable)
            {
                unavailable = true;
                return std::nullopt;
            }
            const bool read = copy == Copy::done && endsAt (file.fd, (off_t) size);
            struct stat after {};
            if (::fstat (file.fd, &after) != 0)
                return std::nullopt;
            if (read && unchanged (before, after))
                return stampFrom (after);
            before = after;
        }
        return std::nullopt;
    }
}

std::optional<WholeFile::FileStamp> WholeFile::stampOf (const juce::File& file)
{
    struct stat now {};
    if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &now) != 0 || ! S_ISREG (now.st_mode))
        return std::nullopt;
    return stampFrom (now);
}

WholeFile::FileRead WholeFile::read (const juce::File& source, int64_t maxBytes)
{
    FileRead result;
    OpenFile file (source);
    result.status = file.status;
    if (! file.ok())
        return result;
    if (StoreFaults::readFails (source))
    {
        result.status = ReadStatus::unreadable;
        return result;
    }

    juce::MemoryBlock bytes;
    bool unavailable = false;
    result.stamp = readWhole (file, maxBytes, [&] (size_t size)
    {
        bytes.reset();
        bytes.setSize (size);
        prefault (bytes);
        return readFully (file.fd, bytes.getData(), size, 0) ? Copy::done : Copy::failed;
    }, unavailable);
    result.status = result.stamp ? ReadStatus::read : ReadStatus::unreadable;
    if (result.stamp)
        result.bytes = std::move (bytes);
    return result;
}

#if JUCE_LINUX
WholeFile::KeptRead WholeFile::readKept (const juce::File& source, int64_t maxBytes)
{
    {
        OpenFile file (source);
        if (! file.ok())
            return { file.status, {}, {} };
        if (StoreFaults::readFails (source))
            return { ReadStatus::unreadable, {}, {} };
        KeptBytes kept;
        bool unavailable = false;
        const auto stamp = readWhole (file, maxBytes, [&] (size_t size) { return copyToSealedMemory (file.fd, size, kept); },
                                      unavailable);
        if (stamp)
            return { ReadStatus::read, std::move (kept), stamp };
        if (! unavailable)
            return { ReadStatus::unreadable, {}, {} };
    }
    // The system will not copy it: read as WholeFile::read reads, which tells why a file cannot be read.
    return readKeptAsBlock (source, maxBytes);
}
#endif

WholeFile::Comparison WholeFile::compare (const juce::File& target, const void* bytes, size_t size)
{
    OpenFile file (target);
    if (file.status == ReadStatus::absent)
        return Comparison::absent;
    if (! file.ok())
        return Comparison::unreadable;
    if (file.atOpen.st_size != (off_t) size)
        return Comparison::differs;

    char chunk[16384];
    for (size_t done = 0; done < size;)
    {
        const auto want = std::min (sizeof (chunk), size - done);
        if (! readFully (file.fd, chunk, want, (off_t) done))
            return Comparison::differs;
        if (std::memcmp (chunk, static_cast<const char*> (bytes) + done, want) != 0)
            return Comparison::differs;
        done += want;
    }
    return Comparison::same;
}
#endif

void WholeFile::mapInNow ([[maybe_unused]] const KeptBytes& bytes) noexcept
{
   #if JUCE_LINUX && defined (MADV_POPULATE_READ)
    const auto page = pageSize();
    if (bytes.data == nullptr || bytes.size == 0 || page == 0)
        return;
    const auto begin = (uintptr_t) bytes.data & ~(page - 1);
    const auto end = ((uintptr_t) bytes.data + bytes.size + page - 1) & ~(page - 1);
    (void) ::madvise ((void*) begin, end - begin, MADV_POPULATE_READ);
   #endif
}

juce::MemoryBlock WholeFile::readToBlock (const juce::File& source)
{
    return read (source, std::numeric_limits<int>::max()).bytes;
}

#if ! JUCE_LINUX
WholeFile::KeptRead WholeFile::readKept (const juce::File& source, int64_t maxBytes)
{
    return readKeptAsBlock (source, maxBytes);
}
#endif
