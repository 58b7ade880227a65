#include "store/SafeWrite.h"

#include "store/DataFolder.h"
#include "store/FileLinks.h"
#include "store/StoreFaults.h"
#include "store/StoreLog.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "store/SystemFiles.h"

namespace
{
    enum class Kind { none, regular, folder, other };

    // A name of the temporary files this program writes: "." + the file's name + "-" + hex + ".tmp".
    bool isTemporaryName (const juce::String& name)
    {
        if (! name.startsWithChar ('.') || ! name.endsWith (".tmp"))
            return false;
        const auto stem = name.dropLastCharacters (4);
        const auto dash = stem.lastIndexOfChar ('-');
        const auto hex = stem.substring (dash + 1);
        return dash > 1 && hex.isNotEmpty() && hex.length() <= 16 && hex.containsOnly ("0123456789abcdef");
    }

    juce::String temporaryNameFor (const juce::File& target)
    {
        return "." + target.getFileName() + "-" + DataFolder::randomSuffix() + ".tmp";
    }
}

#if JUCE_WINDOWS
namespace
{
    juce::String systemError (const char* what)
    {
        return juce::String (what) + " failed (system error " + juce::String ((int) GetLastError()) + ")";
    }

    Kind kindOf (const juce::File& f)
    {
        const auto attributes = GetFileAttributesW (f.getFullPathName().toWideCharPointer());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return Kind::none;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::folder : Kind::regular;
    }

    // Files there have attributes, not permissions: a new file's are what the folder gives.
    int permissionsOf (const juce::File&)
    {
        return -1;
    }

    juce::Result writeTemporary (const juce::File& temp, const void* bytes, size_t size, int /*permissions*/, int& /*heldOpen*/)
    {
        const HANDLE h = CreateFileW (temp.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return juce::Result::fail (systemError ("creating the temporary file"));

        auto fail = [h] (const juce::String& why) { CloseHandle (h); return juce::Result::fail (why); };
        const auto* p = static_cast<const char*> (bytes);
        for (size_t done = 0; done < size;)
        {
            const auto want = (DWORD) StoreFaults::allowedBytes (std::min<size_t> (size - done, 1u << 20));
            if (want == 0)
                return fail ("the disk is full");
            DWORD written = 0;
            if (! WriteFile (h, p + done, want, &written, nullptr))
                return fail (systemError ("writing"));
            if (written == 0)
                return fail ("a write took nothing");
            StoreFaults::spendBytes (written);
            done += written;
        }
        StoreFaults::beforeSync();
        if (! FlushFileBuffers (h))
            return fail (systemError ("flushing to disk"));
        LARGE_INTEGER length {};
        if (! GetFileSizeEx (h, &length) || (uint64_t) length.QuadPart != (uint64_t) size)
            return fail ("the written file does not hold every byte");
        if (! CloseHandle (h))
            return juce::Result::fail (systemError ("closing"));
        return juce::Result::ok();
    }

    juce::Result renameOver (const juce::File& from, const juce::File& to)
    {
        if (! MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return juce::Result::fail (systemError ("renaming"));
        return juce::Result::ok();
    }

    bool renameAside (const juce::File& from, const juce::File& to)
    {
        return MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                            MOVEFILE_WRITE_THROUGH) != 0;
    }

    void removeTemporary (const juce::File& temp)
    {
        DeleteFileW (temp.getFullPathName().toWideCharPointer());
    }

    void releaseTemporary (int) {}

    // A writer keeps its temporary file open without sharing until the bytes are on the disk, so no
    // one can delete it meanwhile; it takes the file's name right after closing it. A file not
    // written to for a minute is no write in progress.
    bool removeIfAbandoned (const juce::File& temp)
    {
        if (juce::Time::getCurrentTime() - temp.getLastModificationTime() < juce::RelativeTime::minutes (1))
            return false;
        return DeleteFileW (temp.getFullPathName().toWideCharPointer()) != 0;
    }
}
#else
namespace
{
    juce::String systemError (const char* what, int error = errno)
    {
        return juce::String (what) + ": " + juce::String (std::generic_category().message (error));
    }

    Kind kindOf (const juce::File& f)
    {
        struct stat st {};
        if (::stat (f.getFullPathName().toRawUTF8(), &st) != 0)
            return errno == ENOENT || errno == ENOTDIR ? Kind::none : Kind::other;
        return S_ISREG (st.st_mode) ? Kind::regular : S_ISDIR (st.st_mode) ? Kind::folder : Kind::other;
    }

    // The permissions of the regular file there now (-1: none there).
    int permissionsOf (const juce::File& f)
    {
        struct stat st {};
        if (::stat (f.getFullPathName().toRawUTF8(), &st) != 0 || ! S_ISREG (st.st_mode))
            return -1;
        return (int) (st.st_mode & 07777);
    }

    // The writer holds an advisory lock on its temporary file from its creation until it has taken
    // the file's name (heldOpen keeps it past the checked close): a start that cleans the folder
    // removes only temporary files nobody holds, the ones a crashed writer left.
    juce::Result writeTemporary (const juce::File& temp, const void* bytes, size_t size, int permissions, int& heldOpen)
    {
        const int fd = ::open (temp.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return juce::Result::fail (systemError ("creating the temporary file"));

        auto fail = [fd] (const juce::String& why) { ::close (fd); return juce::Result::fail (why); };
        // A folder that cannot lock is written all the same.
        while (::flock (fd, LOCK_EX) != 0 && errno == EINTR) {}
        // Removed by a cleaning start between its creation and the lock: another name is tried.
        struct stat created {};
        if (::fstat (fd, &created) != 0 || created.st_nlink == 0)
            return fail ("the temporary file was removed");
        // The replacement has the permissions of the file it replaces (a private file stays private)
        // before it holds a byte. Where the folder has no permissions of its own to give, it is
        // enough that the replacement is open to no one the old file was closed to.
        if (permissions >= 0 && ::fchmod (fd, (mode_t) permissions) != 0
            && (created.st_mode & 0777 & ~(mode_t) permissions) != 0)
            return fail (systemError ("giving the file its permissions"));
        const auto* p = static_cast<const char*> (bytes);
        for (size_t done = 0; done < size;)
        {
            const auto want = StoreFaults::allowedBytes (size - done);
            if (want == 0)
                return fail (systemError ("writing", ENOSPC));
            const auto n = ::write (fd, p + done, want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail (systemError ("writing"));
            if (n == 0)
                return fail ("a write took nothing");
            StoreFaults::spendBytes ((size_t) n);
            done += (size_t) n;
        }
        // The data on the disk before the name: a crash after the rename never finds a hollow file.
        StoreFaults::beforeSync();
       #if JUCE_LINUX
        if (::fdatasync (fd) != 0)
       #else
        if (::fsync (fd) != 0)
       #endif
            return fail (systemError ("flushing to disk"));
        struct stat st {};
        if (::fstat (fd, &st) != 0 || st.st_size != (off_t) size)
            return fail ("the written file does not hold every byte");
        heldOpen = ::fcntl (fd, F_DUPFD_CLOEXEC, 0);
        if (::close (fd) != 0)
        {
            if (heldOpen >= 0)
                ::close (heldOpen);
            heldOpen = -1;
            return juce::Result::fail (systemError ("closing"));
        }
        return juce::Result::ok();
    }

    juce::Result renameOver (const juce::File& from, const juce::File& to)
    {
        if (::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) != 0)
            return juce::Result::fail (systemError ("renaming"));
        return juce::Result::ok();
    }

    bool renameAside (const juce::File& from, const juce::File& to)
    {
        // Not over anything: a name taken meanwhile fails the link.
        if (! StoreFaults::hardLinksRefused() && ::link (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
            return ::unlink (from.getFullPathName().toRawUTF8()) == 0;
        return ! to.exists() && ::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
    }

    void removeTemporary (const juce::File& temp)
    {
        ::unlink (temp.getFullPathName().toRawUTF8());
    }

    void releaseTemporary (int heldOpen)
    {
        if (heldOpen >= 0)
            ::close (heldOpen);
    }

    bool removeIfAbandoned (const juce::File& temp)
    {
        const auto path = temp.getFullPathName().toRawUTF8();
        const int fd = ::open (path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool removed = false;
        struct stat held {}, named {};
        // Locked: no writer holds it. Removed only while the name is still that file.
        if (::fstat (fd, &held) == 0 && S_ISREG (held.st_mode) && ::flock (fd, LOCK_EX | LOCK_NB) == 0
            && ::lstat (path, &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            removed = ::unlink (path) == 0;
        ::close (fd);
        return removed;
    }
}
#endif

bool SafeWrite::makeFolder (const juce::File& folder)
{
    for (int attempt = 0; attempt < 8 && ! folder.isDirectory(); ++attempt)
        folder.createDirectory();
    return folder.isDirectory();
}

juce::Result SafeWrite::replaceFile (const void* bytes, size_t size, const juce::File& named)
{
    auto failed = [&named] (const juce::String& why)
    {
        storeLog ("could not save \"" + named.getFullPathName() + "\" (" + why + "); the file is left as it was");
        return juce::Result::fail (why);
    };

    if (named == juce::File())
        return juce::Result::fail ("no file");
    juce::String why;
    const auto target = FileLinks::writeTarget (named, why);
    if (target == juce::File())
        return failed (why);
    // Only a regular file is ever replaced; a folder, a pipe or a device stays.
    if (const auto kind = kindOf (target); kind != Kind::none && kind != Kind::regular)
        return failed ("it is not a regular file");
    const auto permissions = permissionsOf (target);
    if (! makeFolder (target.getParentDirectory()))
        return failed ("its folder cannot be created");

    juce::File temp;
    int heldOpen = -1;
    juce::Result written = juce::Result::fail ("no temporary file");
    for (int attempt = 0; attempt < 8 && written.failed(); ++attempt)
    {
        temp = target.getSiblingFile (temporaryNameFor (target));
        if (temp.exists())
            continue;
        written = writeTemporary (temp, bytes, size, permissions, heldOpen);
        if (written.failed())
            removeTemporary (temp);
    }
    if (written.failed())
        return failed (written.getErrorMessage());

    StoreFaults::runBeforeRename (temp);
    const auto renamed = renameOver (temp, target);
    if (renamed.failed())
        removeTemporary (temp);
    releaseTemporary (heldOpen);
    if (renamed.failed())
        return failed (renamed.getErrorMessage());
    return juce::Result::ok();
}

bool SafeWrite::writeBlockToFile (const juce::MemoryBlock& block, const juce::File& target)
{
    return replaceFile (block.getData(), block.getSize(), target).wasOk();
}

bool SafeWrite::writeBytesToFile (const void* bytes, size_t size, const juce::File& target)
{
    return replaceFile (bytes, size, target).wasOk();
}

juce::File SafeWrite::keepAside (const juce::File& named, const juce::String& why)
{
    // What the name leads to is kept, beside itself: a link stays and leads to what is written next.
    const auto file = FileLinks::follow (named);
    if (file == juce::File())
    {
        storeLog ("could not keep \"" + named.getFullPathName() + "\" (" + why + "): its symbolic links lead round in a loop");
        return {};
    }
    auto aside = DataFolder::besideAs (file, why);
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        if (aside.exists())
            aside = aside.getNonexistentSibling (true);
        if (renameAside (file, aside))
        {
            storeLog ("kept \"" + file.getFullPathName() + "\" (" + why + ") as \"" + aside.getFullPathName()
                      + "\" before writing in its place");
            return aside;
        }
        if (! file.exists())
            break;
    }
    storeLog ("could not keep \"" + file.getFullPathName() + "\" (" + why + ") under another name; it is left as it is");
    return {};
}

namespace
{
    // Makes an empty file under a name nobody has taken, in one step of the system's: of two writers
    // asking for the same name at once, one gets it. False when the name is taken; `whyNot` says why
    // any other refusal came.
    bool createNew (const juce::File& file, juce::String& whyNot)
    {
#if JUCE_WINDOWS
        const HANDLE handle = ::CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
        {
            const auto error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                whyNot = "\"" + file.getFullPathName() + "\" cannot be made (error " + juce::String ((int) error) + ")";
            return false;
        }
        ::CloseHandle (handle);
        return true;
#else
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            if (errno != EEXIST)
                whyNot = "\"" + file.getFullPathName() + "\" cannot be made (" + juce::String (std::strerror (errno)) + ")";
            return false;
        }
        ::close (fd);
        return true;
#endif
    }
}

juce::File SafeWrite::writeNew (const void* bytes, size_t size, const juce::File& first, juce::String& whyNot)
{
    whyNot.clear();
    for (int n = 1; n <= 1000; ++n)
    {
        const auto beside = n == 1 ? first : first.getSiblingFile (first.getFileNameWithoutExtension() + " (" + juce::String (n) + ")"
                                                                   + first.getFileExtension());
        if (! createNew (beside, whyNot))
        {
            if (whyNot.isNotEmpty())
                return {};
            continue;   // another file's name
        }
        // The name is ours now; the bytes go in by the safe write, or the empty file goes again.
        const auto written = replaceFile (bytes, size, beside);
        if (written.wasOk())
            return beside;
        whyNot = written.getErrorMessage();
        if (beside.getSize() == 0)
            beside.deleteFile();
        return {};
    }
    whyNot = "every name for a file beside it is taken";
    return {};
}

bool SafeWrite::isNewNameOf (const juce::File& file, const juce::File& first)
{
    if (file.getParentDirectory() != first.getParentDirectory() || file.getFileExtension() != first.getFileExtension())
        return false;
    const auto stem = first.getFileNameWithoutExtension();
    const auto name = file.getFileNameWithoutExtension();
    if (name == stem)
        return true;
    const auto rest = name.fromFirstOccurrenceOf (stem + " (", false, false);
    return name.startsWith (stem + " (") && rest.endsWithChar (')') && rest.dropLastCharacters (1).containsOnly ("0123456789")
           && rest.length() > 1;
}

int SafeWrite::removeAbandonedTemporaryFiles (const juce::File& root)
{
    int removed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (root, false, ".*.tmp", juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto temp = entry.getFile();
        if (isTemporaryName (temp.getFileName()) && removeIfAbandoned (temp))
            ++removed;
    }
    if (removed > 0)
        storeLog ("removed " + juce::String (removed) + " temporary file(s) that earlier writes left unfinished in \""
                  + root.getFullPathName() + "\"");
    return removed;
}

