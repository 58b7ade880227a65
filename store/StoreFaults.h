#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>

// The faults a test can ask of the system under the data folder's files, in one place: the writes,
// the kept reads and the update lock ask here before they ask the system. Nothing is refused unless
// a test asks.
class StoreFaults
{
public:
    // Every write of file bytes after this call may take `bytes` in all, then fails as a full disk
    // does (negative: no limit).
    static void limitWrites (int64_t bytes);
    // How much of `want` the next write may take; 0 when the "disk" is full. What it took is spent.
    static size_t allowedBytes (size_t want);
    static void spendBytes (size_t written);

    // The next `count` whole reads of the file (read or kept) failing as a disk's or a network
    // folder's read error does, the file itself staying as it is (0: none).
    static void failReads (const juce::File& file, int count);
    // Asked by each whole read of a file that is there: true when this one is to fail (it is spent).
    static bool readFails (const juce::File& file);

    // The system refusing every later kept read's copy, as a sandbox may.
    static void refuseKeptCopies (bool refuse);
    static bool keptCopiesRefused() noexcept;

    // The system refusing every later update lock's file lock, as some network folders do.
    static void refuseFileLocks (bool refuse);
    static bool fileLocksRefused() noexcept;

    // The system refusing every later hard link, as FAT and many network folders do.
    static void refuseHardLinks (bool refuse);
    static bool hardLinksRefused() noexcept;

    // Every later rename of an update lock's holder files taking between minMs and maxMs (0: no
    // longer than the system takes), as a slow network folder's do: the name moves half way through.
    // How long is drawn at random, apart in each process.
    static void slowLockRenames (int minMs, int maxMs);
    // Asked for each such rename: how long it is to take (ms).
    static int lockRenameMs();

    // A share of every later write's syncs (percent, 0: none) taking `ms` longer, as a busy disk or
    // network folder now and then does; which ones is drawn at random, apart in each process.
    static void stallSyncs (int percent, int ms);
    // Asked just before a write syncs its file: waits out the stall when this sync is one.
    static void beforeSync();
    // How many syncs stalled in this process since the last stallSyncs.
    static int64_t syncsStalled() noexcept;

    // Runs for every later write with its temporary file, whole and on the disk, just before it
    // takes the file's name (an empty function: none).
    static void beforeRename (std::function<void (const juce::File& temporary)> hook);
    static void runBeforeRename (const juce::File& temporary);
};
