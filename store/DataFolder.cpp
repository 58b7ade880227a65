#include "store/DataFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/mman.h>
 #include <sys/stat.h>
 #if JUCE_LINUX
  #include <sys/sendfile.h>
 #endif
 #include <unistd.h>
#endif

DataFolder DataFolder::forCurrentUser()
{
    return DataFolder (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ombrel TZ5"));
}

namespace
{
    void log (const juce::String& message)
    {
        juce::Logger::writeToLog ("TZ5 Ombrel: " + message);
    }

    // The fault a test can ask for: what the writes may still take in all (negative: no limit).
    std::mutex budgetLock;
    int64_t writeBudget = -1;

    // The other fault a test can ask for: the system refusing a kept read's copy, as a sandbox may.
    std::atomic<bool> keptCopyRefused { false };

    // How much of `want` the next write may take; 0 when the "disk" is full.
    size_t allowedBytes (size_t want)
    {
        const std::lock_guard<std::mutex> l (budgetLock);
        return writeBudget < 0 ? want : (size_t) std::min<int64_t> ((int64_t) want, writeBudget);
    }

    void spendBytes (size_t written)
    {
        const std::lock_guard<std::mutex> l (budgetLock);
        if (writeBudget >= 0)
            writeBudget = std::max<int64_t> (0, writeBudget - (int64_t) written);
    }

    enum class Kind { none, regular, folder, other };

    // The fault a test can ask for: the system refusing every update lock's file lock, as some
    // network folders do.
    std::atomic<bool> fileLocksRefused { false };

    // How an attempt at a lock went: `unavailable` where the folder has no locks at all, `failed`
    // where it cannot be taken at all (the reason told).
    enum class LockTry { held, busy, unavailable, failed };

    // Where the system keeps no file locks, the lock stands in a holder file beside the lock file:
    // the one who created it (exclusively) holds the lock until it removes it. It names its holder.
    struct HolderFile
    {
        juce::File file;
        std::string mark;                  // what this process wrote into it ("<pid> <host> <token>")
        std::string seen;                  // what was last found in it while another held it
        uint64_t emptyInode = 0;           // a holder file found empty (its maker was writing it)...
        std::chrono::steady_clock::time_point emptySince;   // ...since
    };

    // Whoever waits for an update lock tries again every lockPollMs. The system hands such a lock to
    // whoever asks first once it is free, so an instance that takes it again right after letting go
    // (saves that follow each other closely) would nearly always come first, and the others could
    // wait past their bound: it leaves those that wait a turn of lockTurnMs, long enough for a busy
    // system to run them, after this process let go of one last (steady clock ticks).
    constexpr int lockPollMs = 2, lockTurnMs = 20;
    std::atomic<int64_t> lastLockRelease { std::numeric_limits<int64_t>::min() / 2 };

    // Writers side by side may create the same new folder together: one that finds a level made by
    // another meanwhile tries again from there.
    bool makeFolder (const juce::File& folder)
    {
        for (int attempt = 0; attempt < 8 && ! folder.isDirectory(); ++attempt)
            folder.createDirectory();
        return folder.isDirectory();
    }

    std::mutex hookLock;
    std::function<void (const juce::File&)> beforeRenameHook;

    void runBeforeRenameHook (const juce::File& temp)
    {
        std::function<void (const juce::File&)> hook;
        {
            const std::lock_guard<std::mutex> l (hookLock);
            hook = beforeRenameHook;
        }
        if (hook)
            hook (temp);
    }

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
        // Each thread draws from a generator of its own: the framework's shared one is not safe for
        // writes side by side.
        thread_local juce::Random random;
        return "." + target.getFileName() + "-" + juce::String::toHexString (random.nextInt64()) + ".tmp";
    }
}

//======================================================================================================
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
            const auto want = (DWORD) allowedBytes (std::min<size_t> (size - done, 1u << 20));
            if (want == 0)
                return fail ("the disk is full");
            DWORD written = 0;
            if (! WriteFile (h, p + done, want, &written, nullptr))
                return fail (systemError ("writing"));
            if (written == 0)
                return fail ("a write took nothing");
            spendBytes (written);
            done += written;
        }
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

    intptr_t openLockFile (const juce::File& f, juce::String& why)
    {
        const HANDLE h = CreateFileW (f.getFullPathName().toWideCharPointer(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (h == INVALID_HANDLE_VALUE)
        {
            const auto error = GetLastError();
            why = "opening its lock file \"" + f.getFullPathName() + "\" failed (system error " + juce::String ((int) error) + ")";
            return -1;
        }
        return (intptr_t) h;
    }

    LockTry tryLock (intptr_t handle)
    {
        OVERLAPPED at {};
        if (LockFileEx ((HANDLE) handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return LockTry::held;
        const auto error = GetLastError();
        return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockTry::busy : LockTry::unavailable;
    }

    // Closing lets go of the lock.
    void closeLockFile (intptr_t handle)
    {
        CloseHandle ((HANDLE) handle);
    }

    // A folder without locks is written unlocked there.
    LockTry tryHolderFile (HolderFile&, juce::String&)    { return LockTry::unavailable; }
    void releaseHolderFile (const juce::File&, const std::string&) {}

    // The system resolves a link to its whole final path. missingFolder: the outermost folder that
    // is not there on the way to the file a link leads to (a drive or share not connected).
    juce::File resolveLinks (const juce::File& file, juce::File& missingFolder)
    {
        missingFolder = juce::File();
        auto resolved = file;
        for (int hop = 0; hop < 40; ++hop)
        {
            if (! resolved.isSymbolicLink())
            {
                if (hop > 0)
                    for (auto f = resolved.getParentDirectory(); ! f.isDirectory() && f != f.getParentDirectory(); f = f.getParentDirectory())
                        missingFolder = f;
                return resolved;
            }
            resolved = resolved.getLinkedTarget();
        }
        return {};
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
            const auto want = allowedBytes (size - done);
            if (want == 0)
                return fail (systemError ("writing", ENOSPC));
            const auto n = ::write (fd, p + done, want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail (systemError ("writing"));
            if (n == 0)
                return fail ("a write took nothing");
            spendBytes ((size_t) n);
            done += (size_t) n;
        }
        // The data on the disk before the name: a crash after the rename never finds a hollow file.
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
        if (::link (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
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

    intptr_t openLockFile (const juce::File& f, juce::String& why)
    {
        const auto path = f.getFullPathName().toRawUTF8();
        const auto named = "its lock file \"" + f.getFullPathName() + "\"";
        // Never followed: a lock taken through a link would be taken somewhere else than where the
        // other instances look.
        constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        int fd = ::open (path, O_RDWR | O_CREAT | flags, 0666);
        const int refused = errno;
        // Made by another user of a shared folder: a lock needs no right to write.
        bool absent = false;
        if (fd < 0 && refused == EACCES)
        {
            fd = ::open (path, O_RDONLY | flags);
            absent = fd < 0 && errno == ENOENT;
        }
        struct stat st {};
        if (fd < 0 && ::lstat (path, &st) == 0 && (S_ISLNK (st.st_mode) || S_ISDIR (st.st_mode)))
        {
            why = named + (S_ISLNK (st.st_mode) ? " is a symbolic link, which a lock never follows" : " is a folder")
                  + ": remove it to save here";
            return -1;
        }
        if (fd < 0)
        {
            // The reason the file could not be made or opened, not that of the read-only retry.
            why = (absent ? "creating " : "opening ") + named + ": " + juce::String (std::generic_category().message (refused));
            return -1;
        }
        if (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode))
        {
            ::close (fd);
            why = named + " is not a regular file: remove it to save here";
            return -1;
        }
        return fd;
    }

    LockTry tryLock (intptr_t fd)
    {
        if (fileLocksRefused)
            return LockTry::unavailable;
        for (;;)
        {
            if (::flock ((int) fd, LOCK_EX | LOCK_NB) == 0)
                return LockTry::held;
            if (errno != EINTR)
                return errno == EWOULDBLOCK ? LockTry::busy : LockTry::unavailable;
        }
    }

    // Closing lets go of the lock.
    void closeLockFile (intptr_t fd)
    {
        ::close ((int) fd);
    }

    std::string thisHost()
    {
        char name[256] = {};
        if (::gethostname (name, sizeof (name) - 1) != 0)
            return "?";
        std::string host (name);
        std::replace (host.begin(), host.end(), ' ', '_');
        return host.empty() ? std::string ("?") : host;
    }

    // What a holder file of this process says: its process id, its host (the id means nothing on
    // another) and a token of this lock's own.
    std::string holderMark()
    {
        thread_local juce::Random random;
        return std::to_string (::getpid()) + " " + thisHost() + " " + juce::String::toHexString (random.nextInt64()).toStdString() + "\n";
    }

    // What a holder file holds now: its text, and which file it is; none when it is not there or
    // holds nothing readable yet.
    std::optional<std::string> readHolder (const std::string& path, struct stat& st)
    {
        const int fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        char text[256] = {};
        ssize_t n = -1;
        if (::fstat (fd, &st) == 0 && S_ISREG (st.st_mode))
            while ((n = ::pread (fd, text, sizeof (text) - 1, 0)) < 0 && errno == EINTR) {}
        ::close (fd);
        if (n < 0)
            return std::nullopt;
        return std::string (text, (size_t) n);
    }

    // Whether the holder a file names is gone: a process of this host that no longer runs. One of
    // another host, or a text that names none, may still hold it.
    bool holderGone (const std::string& text)
    {
        long pid = 0;
        char host[256] = {};
        if (std::sscanf (text.c_str(), "%ld %255s", &pid, host) != 2 || pid <= 0 || thisHost() != host)
            return false;
        return ::kill ((pid_t) pid, 0) != 0 && errno == ESRCH;
    }

    // Takes away the holder file a holder that is gone left, as long as it is still that file: it
    // is moved aside first, and one made meanwhile by a holder that came after is given back.
    void takeOverHolderFile (const std::string& path, const struct stat& stale)
    {
        thread_local juce::Random random;
        const auto aside = path + "-" + juce::String::toHexString (random.nextInt64()).toStdString() + ".gone";
        if (::rename (path.c_str(), aside.c_str()) != 0)
            return;
        struct stat moved {};
        const bool gone = ::lstat (aside.c_str(), &moved) == 0 && moved.st_ino == stale.st_ino && moved.st_dev == stale.st_dev;
        if (! gone && ::link (aside.c_str(), path.c_str()) != 0 && errno != EEXIST)
            (void) ::rename (aside.c_str(), path.c_str());
        ::unlink (aside.c_str());
        if (gone)
            log ("took over \"" + juce::String (path) + "\" from a holder that is gone");
    }

    LockTry tryHolderFile (HolderFile& holder, juce::String& why)
    {
        const auto path = holder.file.getFullPathName().toStdString();
        const auto named = "the lock's holder file \"" + holder.file.getFullPathName() + "\"";
        if (holder.mark.empty())
            holder.mark = holderMark();
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            const bool written = ::write (fd, holder.mark.data(), holder.mark.size()) == (ssize_t) holder.mark.size();
            const int error = errno;
            if (::close (fd) == 0 && written)
                return LockTry::held;
            ::unlink (path.c_str());
            why = "writing " + named + ": " + juce::String (std::generic_category().message (written ? errno : error));
            return LockTry::failed;
        }
        if (errno != EEXIST)
        {
            why = "creating " + named + ": " + juce::String (std::generic_category().message (errno));
            return LockTry::failed;
        }

        // Someone holds it, or held it and is gone.
        struct stat st {};
        const auto text = readHolder (path, st);
        if (! text)
            return LockTry::busy;
        if (! S_ISREG (st.st_mode))
        {
            why = named + " is not a regular file: remove it to save here";
            return LockTry::failed;
        }
        holder.seen = *text;
        if (text->empty())
        {
            // Its maker writes the text right after making it: one left empty for long lost its maker.
            const auto now = std::chrono::steady_clock::now();
            if (holder.emptyInode != (uint64_t) st.st_ino)
            {
                holder.emptyInode = (uint64_t) st.st_ino;
                holder.emptySince = now;
            }
            if (now - holder.emptySince < std::chrono::seconds (2))
                return LockTry::busy;
        }
        else if (! holderGone (*text))
        {
            return LockTry::busy;
        }
        takeOverHolderFile (path, st);
        return LockTry::busy;
    }

    // Removed only while it is still this lock's own.
    void releaseHolderFile (const juce::File& file, const std::string& mark)
    {
        const auto path = file.getFullPathName().toStdString();
        struct stat st {};
        if (const auto text = readHolder (path, st); text && *text == mark)
            ::unlink (path.c_str());
    }

    // The link's own text.
    std::optional<std::string> linkText (const std::string& link, const struct stat& st)
    {
        std::string text (std::max<size_t> ((size_t) st.st_size, 255) + 1, '\0');
        for (;;)
        {
            const auto n = ::readlink (link.c_str(), text.data(), text.size());
            if (n < 0)
                return std::nullopt;
            if ((size_t) n < text.size())
                return text.substr (0, (size_t) n);
            text.resize (text.size() * 2);
        }
    }

    // Walks the path a part at a time as the system does: a link is replaced by its text, read from
    // the folder the link is really in, and ".." leaves the folder really reached, never the one
    // named; so a relative link inside a linked folder leads where the system's own open would.
    // missingFolder: the first folder a link's text names that is not there (a drive or share not
    // mounted), where the system's open would refuse the path; none when there is no such folder.
    juce::File resolveLinks (const juce::File& file, juce::File& missingFolder)
    {
        struct Part { std::string name; bool fromLink; };
        std::vector<Part> parts;           // still to walk, the next one last
        const auto add = [&parts] (const std::string& path, bool fromLink)
        {
            std::vector<Part> inOrder;
            for (size_t start = 0; start <= path.size();)
            {
                auto end = path.find ('/', start);
                if (end == std::string::npos)
                    end = path.size();
                if (end > start && path.compare (start, end - start, ".") != 0)
                    inOrder.push_back ({ path.substr (start, end - start), fromLink });
                start = end + 1;
            }
            parts.insert (parts.end(), inOrder.rbegin(), inOrder.rend());
        };
        add (file.getFullPathName().toStdString(), false);
        missingFolder = juce::File();

        std::string reached;               // no link in it; "" is the root
        int links = 0;
        while (! parts.empty())
        {
            const auto part = std::move (parts.back());
            parts.pop_back();
            if (part.name == "..")
            {
                reached.erase (std::min (reached.size(), reached.rfind ('/')));
                continue;
            }
            const auto next = reached + "/" + part.name;
            struct stat st {};
            // Not there (yet), or no link: taken as it is. Only the folders this program names are
            // made when missing; one a link names is left to whoever mounts it.
            const bool there = ::lstat (next.c_str(), &st) == 0;
            if (! there || ! S_ISLNK (st.st_mode))
            {
                if (! there && (errno == ENOENT || errno == ENOTDIR) && part.fromLink && ! parts.empty()
                    && missingFolder == juce::File())
                    missingFolder = juce::File (juce::String (next));
                reached = next;
                continue;
            }
            if (++links > 40)
                return {};
            const auto text = linkText (next, st);
            if (! text || text->empty())
            {
                reached = next;
                continue;
            }
            if (text->front() == '/')
                reached.clear();
            add (*text, true);
        }
        return juce::File (reached.empty() ? juce::String ("/") : juce::String (reached));
    }
}
#endif

void DataFolder::limitWritesForTesting (int64_t bytes)
{
    const std::lock_guard<std::mutex> l (budgetLock);
    writeBudget = bytes;
}

void DataFolder::refuseKeptCopiesForTesting (bool refuse)
{
    keptCopyRefused = refuse;
}

void DataFolder::refuseFileLocksForTesting (bool refuse)
{
    fileLocksRefused = refuse;
}

void DataFolder::beforeRenameForTesting (std::function<void (const juce::File&)> hook)
{
    const std::lock_guard<std::mutex> l (hookLock);
    beforeRenameHook = std::move (hook);
}

int DataFolder::removeAbandonedTemporaryFiles() const
{
    int removed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (root, false, ".*.tmp", juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto temp = entry.getFile();
        if (isTemporaryName (temp.getFileName()) && removeIfAbandoned (temp))
            ++removed;
    }
    if (removed > 0)
        log ("removed " + juce::String (removed) + " temporary file(s) that earlier writes left unfinished in \""
             + root.getFullPathName() + "\"");
    return removed;
}

juce::File DataFolder::followLinks (const juce::File& named)
{
    juce::File missingFolder;
    return named == juce::File() ? juce::File() : resolveLinks (named, missingFolder);
}

namespace
{
    // The file a write to this name reaches, as followLinks finds it; none, and why, when its links
    // lead round in a loop or into a folder that is not there. Such a folder is never made: it is
    // a drive or share not connected, and what were written there would be hidden once it is.
    juce::File writeTarget (const juce::File& named, juce::String& why)
    {
        juce::File missingFolder;
        const auto target = resolveLinks (named, missingFolder);
        if (target == juce::File())
            why = "its symbolic links lead round in a loop";
        else if (missingFolder != juce::File())
            why = "a symbolic link leads it into \"" + missingFolder.getFullPathName()
                  + "\", a folder that is not there (a drive or network share not connected?)";
        else
            return target;
        return {};
    }
}

juce::Result DataFolder::replaceFile (const void* bytes, size_t size, const juce::File& named)
{
    auto failed = [&named] (const juce::String& why)
    {
        log ("could not save \"" + named.getFullPathName() + "\" (" + why + "); the file is left as it was");
        return juce::Result::fail (why);
    };

    if (named == juce::File())
        return juce::Result::fail ("no file");
    juce::String why;
    const auto target = writeTarget (named, why);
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

    runBeforeRenameHook (temp);
    const auto renamed = renameOver (temp, target);
    if (renamed.failed())
        removeTemporary (temp);
    releaseTemporary (heldOpen);
    if (renamed.failed())
        return failed (renamed.getErrorMessage());
    return juce::Result::ok();
}

DataFolder::UpdateLock::UpdateLock (const juce::File& file, int maxWaitMs)
{
    auto failed = [this, &file] (const juce::String& why)
    {
        log ("could not lock \"" + file.getFullPathName() + "\" (" + why + ")");
        status = juce::Result::fail (why);
    };

    // Beside the file itself: every name that leads to it shares the one lock.
    juce::String why;
    const auto target = file == juce::File() ? juce::File() : writeTarget (file, why);
    if (target == juce::File())
        why = why.isEmpty() ? juce::String ("no file") : why;
    else if (! makeFolder (target.getParentDirectory()))
        why = "its folder cannot be created";
    else
        handle = openLockFile (target.getSiblingFile ("." + target.getFileName() + ".lock"), why);
    if (handle == -1)
    {
        failed (why);
        return;
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto turnEnds = Clock::time_point (Clock::duration (lastLockRelease.load())) + std::chrono::milliseconds (lockTurnMs);
    if (start < turnEnds)
        std::this_thread::sleep_until (turnEnds);
    const auto deadline = start + std::chrono::milliseconds (std::max (0, maxWaitMs));
    // Used once the system turns the file lock down.
    HolderFile holder { target.getSiblingFile ("." + target.getFileName() + ".lock-holder"), {}, {}, 0, {} };
    bool byHolderFile = false;
    for (;;)
    {
        auto got = byHolderFile ? tryHolderFile (holder, why) : tryLock (handle);
        if (got == LockTry::unavailable && ! byHolderFile)
        {
            byHolderFile = true;
            got = tryHolderFile (holder, why);
        }
        if (got == LockTry::held)
        {
            if (byHolderFile)
            {
                holderFile = holder.file;
                holderMark = holder.mark;
            }
            return;
        }
        // Where not even a holder file can stand in (Windows), the change goes on unlocked.
        if (got == LockTry::unavailable)
            return;
        if (got == LockTry::failed)
        {
            closeLockFile (std::exchange (handle, -1));
            failed (why);
            return;
        }
        if (Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (lockPollMs));
    }
    closeLockFile (std::exchange (handle, -1));
    why = "another instance held it locked for over " + juce::String (maxWaitMs / 1000.0, 1) + " s";
    if (byHolderFile && ! holder.seen.empty())
    {
        // Told by its holder file: who, and where to look when that instance is no longer running.
        long pid = 0;
        char host[256] = {};
        if (std::sscanf (holder.seen.c_str(), "%ld %255s", &pid, host) == 2)
            why << " (process " << juce::String ((juce::int64) pid) << " on \"" << host << "\", as its holder file \""
                << holder.file.getFullPathName() << "\" says)";
    }
    failed (why);
}

DataFolder::UpdateLock::~UpdateLock()
{
    if (handle == -1)
        return;
    if (holderFile != juce::File())
        releaseHolderFile (holderFile, holderMark);
    closeLockFile (handle);
    lastLockRelease = std::chrono::steady_clock::now().time_since_epoch().count();
}

bool DataFolder::writeBlockToFile (const juce::MemoryBlock& block, const juce::File& target)
{
    return replaceFile (block.getData(), block.getSize(), target).wasOk();
}

bool DataFolder::writeBytesToFile (const void* bytes, size_t size, const juce::File& target)
{
    return replaceFile (bytes, size, target).wasOk();
}

juce::File DataFolder::keepAside (const juce::File& named, const juce::String& why)
{
    // What the name leads to is kept, beside itself: a link stays and leads to what is written next.
    const auto file = followLinks (named);
    if (file == juce::File())
    {
        log ("could not keep \"" + named.getFullPathName() + "\" (" + why + "): its symbolic links lead round in a loop");
        return {};
    }
    auto aside = file.getSiblingFile (file.getFileNameWithoutExtension() + " (" + why + ")" + file.getFileExtension());
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        if (aside.exists())
            aside = aside.getNonexistentSibling (true);
        if (renameAside (file, aside))
        {
            log ("kept \"" + file.getFullPathName() + "\" (" + why + ") as \"" + aside.getFullPathName()
                 + "\" before writing in its place");
            return aside;
        }
        if (! file.exists())
            break;
    }
    log ("could not keep \"" + file.getFullPathName() + "\" (" + why + ") under another name; it is left as it is");
    return {};
}

//======================================================================================================
namespace
{
    // A kept read made of readFile's block: the bytes are kept by the block itself.
    DataFolder::KeptRead readKeptAsBlock (const juce::File& source, int64_t maxBytes)
    {
        auto read = DataFolder::readFile (source, maxBytes);
        return { read.status, KeptBytes::of (std::move (read.bytes)), read.stamp };
    }
}

#if JUCE_WINDOWS
namespace
{
    // There are no pipes or devices among the files of a Windows folder: the framework's stream serves.
    template <typename Use>
    DataFolder::ReadStatus withRegularFile (const juce::File& source, Use&& use)
    {
        if (! source.existsAsFile())
            return DataFolder::ReadStatus::absent;
        juce::FileInputStream in (source);
        if (! in.openedOk())
            return DataFolder::ReadStatus::unreadable;
        return use (in) ? DataFolder::ReadStatus::read : DataFolder::ReadStatus::unreadable;
    }
}

DataFolder::FileRead DataFolder::readFile (const juce::File& source, int64_t maxBytes)
{
    FileRead result;
    juce::MemoryBlock bytes;
    result.status = withRegularFile (source, [&] (juce::FileInputStream& in)
    {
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

std::optional<DataFolder::FileStamp> DataFolder::stampOf (const juce::File&)
{
    return std::nullopt;
}

DataFolder::Comparison DataFolder::compareWithFile (const juce::File& file, const void* bytes, size_t size)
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
                status = errno == ENOENT || errno == ENOTDIR || source == juce::File() ? DataFolder::ReadStatus::absent
                                                                                       : DataFolder::ReadStatus::unreadable;
                return;
            }
            if (::fstat (fd, &atOpen) != 0)
                status = DataFolder::ReadStatus::unreadable;
            else if (S_ISDIR (atOpen.st_mode))
                status = DataFolder::ReadStatus::absent;
            else if (! S_ISREG (atOpen.st_mode))
                status = DataFolder::ReadStatus::unreadable;
            else
                status = DataFolder::ReadStatus::read;
        }
        ~OpenFile() { if (fd >= 0) ::close (fd); }

        bool ok() const noexcept { return status == DataFolder::ReadStatus::read; }

        int fd = -1;
        DataFolder::ReadStatus status = DataFolder::ReadStatus::unreadable;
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
        constexpr uintptr_t page = 4096;
        if (block.getSize() < 64 * page)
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
    // readFile reads it, which tells a file that cannot be read from a copy that cannot be made.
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
            const auto n = keptCopyRefused.load() ? (errno = EPERM, (ssize_t) -1)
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

    DataFolder::FileStamp stampFrom (const struct stat& s)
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
    std::optional<DataFolder::FileStamp> readWhole (const OpenFile& file, int64_t maxBytes, ReadAll&& readAll, bool& unavailable)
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

std::optional<DataFolder::FileStamp> DataFolder::stampOf (const juce::File& file)
{
    struct stat now {};
    if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &now) != 0 || ! S_ISREG (now.st_mode))
        return std::nullopt;
    return stampFrom (now);
}

DataFolder::FileRead DataFolder::readFile (const juce::File& source, int64_t maxBytes)
{
    FileRead result;
    OpenFile file (source);
    result.status = file.status;
    if (! file.ok())
        return result;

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
DataFolder::KeptRead DataFolder::readFileKept (const juce::File& source, int64_t maxBytes)
{
    {
        OpenFile file (source);
        if (! file.ok())
            return { file.status, {}, {} };
        KeptBytes kept;
        bool unavailable = false;
        const auto stamp = readWhole (file, maxBytes, [&] (size_t size) { return copyToSealedMemory (file.fd, size, kept); },
                                      unavailable);
        if (stamp)
            return { ReadStatus::read, std::move (kept), stamp };
        if (! unavailable)
            return { ReadStatus::unreadable, {}, {} };
    }
    // The system will not copy it: read as readFile reads, which tells why a file cannot be read.
    return readKeptAsBlock (source, maxBytes);
}
#endif

DataFolder::Comparison DataFolder::compareWithFile (const juce::File& target, const void* bytes, size_t size)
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

void DataFolder::mapInNow ([[maybe_unused]] const KeptBytes& bytes) noexcept
{
   #if JUCE_LINUX && defined (MADV_POPULATE_READ)
    static const auto page = (uintptr_t) ::sysconf (_SC_PAGESIZE);
    if (bytes.data == nullptr || bytes.size == 0 || page == 0 || (page & (page - 1)) != 0)
        return;
    const auto begin = (uintptr_t) bytes.data & ~(page - 1);
    const auto end = ((uintptr_t) bytes.data + bytes.size + page - 1) & ~(page - 1);
    (void) ::madvise ((void*) begin, end - begin, MADV_POPULATE_READ);
   #endif
}

juce::MemoryBlock DataFolder::readFileToBlock (const juce::File& source)
{
    return readFile (source, std::numeric_limits<int>::max()).bytes;
}

#if ! JUCE_LINUX
DataFolder::KeptRead DataFolder::readFileKept (const juce::File& source, int64_t maxBytes)
{
    return readKeptAsBlock (source, maxBytes);
}
#endif
