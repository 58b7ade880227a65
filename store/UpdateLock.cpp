#include "store/UpdateLock.h"

#include "store/FileLinks.h"
#include "store/SafeWrite.h"
#include "store/StoreFaults.h"
#include "store/StoreLog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

#include "store/SystemFiles.h"

namespace
{
    // Whoever waits for an update lock tries again every lockPollMs. The system hands such a lock to
    // whoever asks first once it is free, so an instance that takes it again right after letting go
    // (saves that follow each other closely) would nearly always come first, and the others could
    // wait past their bound: it leaves those that wait a turn of lockTurnMs, long enough for a busy
    // system to run them, after this process let go of one last (steady clock ticks).
    constexpr int lockPollMs = 2, lockTurnMs = 20;
    std::atomic<int64_t> lastLockRelease { std::numeric_limits<int64_t>::min() / 2 };
}

#if JUCE_WINDOWS
namespace
{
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

    HolderFile::Try tryLock (intptr_t handle)
    {
        OVERLAPPED at {};
        if (LockFileEx ((HANDLE) handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return HolderFile::Try::held;
        const auto error = GetLastError();
        return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? HolderFile::Try::busy : HolderFile::Try::unavailable;
    }

    // Closing lets go of the lock.
    void closeLockFile (intptr_t handle)
    {
        CloseHandle ((HANDLE) handle);
    }
}
#else
namespace
{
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

    HolderFile::Try tryLock (intptr_t fd)
    {
        if (StoreFaults::fileLocksRefused())
            return HolderFile::Try::unavailable;
        for (;;)
        {
            if (::flock ((int) fd, LOCK_EX | LOCK_NB) == 0)
                return HolderFile::Try::held;
            if (errno != EINTR)
                return errno == EWOULDBLOCK ? HolderFile::Try::busy : HolderFile::Try::unavailable;
        }
    }

    // Closing lets go of the lock.
    void closeLockFile (intptr_t fd)
    {
        ::close ((int) fd);
    }
}
#endif

UpdateLock::UpdateLock (const juce::File& file, int maxWaitMs)
{
    auto failed = [this, &file] (const juce::String& why)
    {
        storeLog ("could not lock \"" + file.getFullPathName() + "\" (" + why + ")");
        status = juce::Result::fail (why);
    };

    // Beside the file itself: every name that leads to it shares the one lock.
    juce::String why;
    const auto target = file == juce::File() ? juce::File() : FileLinks::writeTarget (file, why);
    if (target == juce::File())
        why = why.isEmpty() ? juce::String ("no file") : why;
    else if (! SafeWrite::makeFolder (target.getParentDirectory()))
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
    auto standIn = std::make_unique<HolderFile> (target.getSiblingFile ("." + target.getFileName() + ".lock-holder"));
    bool byHolderFile = false;
    for (;;)
    {
        auto got = byHolderFile ? standIn->tryTake (why) : tryLock (handle);
        if (got == HolderFile::Try::unavailable && ! byHolderFile)
        {
            byHolderFile = true;
            got = standIn->tryTake (why);
        }
        if (got == HolderFile::Try::held)
        {
            if (byHolderFile)
                holder = std::move (standIn);
            return;
        }
        // Where not even a holder file can stand in (Windows), the change goes on unlocked.
        if (got == HolderFile::Try::unavailable)
            return;
        if (got == HolderFile::Try::failed)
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
    // Told by its holder file: who, and where to look when that instance is no longer running.
    if (const auto who = standIn->lastHolder(); byHolderFile && who.isNotEmpty())
        why << " (" << who << ")";
    failed (why);
}

UpdateLock::~UpdateLock()
{
    if (handle == -1)
        return;
    if (holder != nullptr)
        holder->release();
    closeLockFile (handle);
    lastLockRelease = std::chrono::steady_clock::now().time_since_epoch().count();
}
