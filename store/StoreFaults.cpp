/*
 * Holds, for the whole process, the fault switches a test sets and the store's file code asks
 * about. Each setter shares one mutex or atomic with its query, so a test on one thread and writes
 * on others see the same value. The write budget is set once, capped for each write by
 * allowedBytes and reduced by spendBytes afterwards. Read faults count down only on matching
 * reads. The rename and sync delays are drawn from generators that are reseeded at each setting.
 */
#include "store/StoreFaults.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

namespace
{
    std::mutex budgetLock;
    // Below zero means no limit, and spendBytes then changes nothing.
    int64_t writeBudget = -1;

    std::mutex readFaultLock;
    juce::File failingFile;
    // Only one file fails at a time: a later failReads replaces both the file and the count.
    int readsToFail = 0;

    std::atomic<bool> keptCopyRefused { false };
    std::atomic<bool> fileLockRefused { false };
    std::atomic<bool> hardLinkRefused { false };

    std::mutex renameLock;
    int renameMinMs = 0, renameMaxMs = 0;
    std::minstd_rand renameDraw;

    std::mutex stallLock;
    int stallPercent = 0, stallMs = 0;
    std::minstd_rand stallDraw;
    std::atomic<int64_t> stalled { 0 };

    std::mutex hookLock;
    std::function<void (const juce::File&)> beforeRenameHook;
}

void StoreFaults::limitWrites (int64_t bytes)
{
    const std::lock_guard<std::mutex> l (budgetLock);
    writeBudget = bytes;
}

size_t StoreFaults::allowedBytes (size_t want)
{
    const std::lock_guard<std::mutex> l (budgetLock);
    // With a budget of 100 and a want of 150 this gives 100; once 100 are spent, it gives 0 for
    // every later write.
    return writeBudget < 0 ? want : (size_t) std::min<int64_t> ((int64_t) want, writeBudget);
}

void StoreFaults::spendBytes (size_t written)
{
    const std::lock_guard<std::mutex> l (budgetLock);
    if (writeBudget >= 0)
        writeBudget = std::max<int64_t> (0, writeBudget - (int64_t) written);
}

void StoreFaults::failReads (const juce::File& file, int count)
{
    const std::lock_guard<std::mutex> l (readFaultLock);
    failingFile = file;
    readsToFail = std::max (0, count);
}

bool StoreFaults::readFails (const juce::File& file)
{
    const std::lock_guard<std::mutex> l (readFaultLock);
    // A read of any other file leaves the count untouched.
    if (readsToFail == 0 || file != failingFile)
        return false;
    --readsToFail;
    return true;
}

void StoreFaults::refuseKeptCopies (bool refuse)     { keptCopyRefused = refuse; }
bool StoreFaults::keptCopiesRefused() noexcept       { return keptCopyRefused.load(); }
void StoreFaults::refuseFileLocks (bool refuse)      { fileLockRefused = refuse; }
bool StoreFaults::fileLocksRefused() noexcept        { return fileLockRefused.load(); }
void StoreFaults::refuseHardLinks (bool refuse)      { hardLinkRefused = refuse; }
bool StoreFaults::hardLinksRefused() noexcept        { return hardLinkRefused.load(); }

void StoreFaults::slowLockRenames (int minMs, int maxMs)
{
    const std::lock_guard<std::mutex> l (renameLock);
    renameMinMs = std::max (0, minMs);
    renameMaxMs = std::max (renameMinMs, maxMs);
    renameDraw.seed ((std::minstd_rand::result_type) std::random_device{}());
}

int StoreFaults::lockRenameMs()
{
    const std::lock_guard<std::mutex> l (renameLock);
    // With minMs 5 and maxMs 10, the draw's remainder of 6 gives 5 to 10 ms; a maxMs of 0,
    // possible only when minMs is 0 too, gives no delay.
    return renameMaxMs > 0 ? renameMinMs + (int) (renameDraw() % (unsigned) (renameMaxMs - renameMinMs + 1)) : 0;
}

void StoreFaults::stallSyncs (int percent, int ms)
{
    const std::lock_guard<std::mutex> l (stallLock);
    stallPercent = std::clamp (percent, 0, 100);
    stallMs = std::max (0, ms);
    // Seeded apart in each process: processes started together stall at different saves.
    stallDraw.seed ((std::minstd_rand::result_type) std::random_device{}());
    stalled = 0;
}

void StoreFaults::beforeSync()
{
    int ms = 0;
    {
        const std::lock_guard<std::mutex> l (stallLock);
        // A percent of 25 stalls the draws whose remainder is 0 to 24, about one sync in four; the
        // sleep comes after the lock is let go, so other threads' syncs are not held up behind it.
        if (stallPercent > 0 && (int) (stallDraw() % 100) < stallPercent)
            ms = stallMs;
    }
    if (ms > 0)
    {
        ++stalled;
        std::this_thread::sleep_for (std::chrono::milliseconds (ms));
    }
}

int64_t StoreFaults::syncsStalled() noexcept   { return stalled.load(); }

void StoreFaults::beforeRename (std::function<void (const juce::File&)> hook)
{
    const std::lock_guard<std::mutex> l (hookLock);
    beforeRenameHook = std::move (hook);
}

void StoreFaults::runBeforeRename (const juce::File& temporary)
{
    std::function<void (const juce::File&)> hook;
    {
        const std::lock_guard<std::mutex> l (hookLock);
        // The hook is copied and run outside the lock, so a hook that calls beforeRename does not
        // wait on a lock its own thread holds.
        hook = beforeRenameHook;
    }
    if (hook)
        hook (temporary);
}
