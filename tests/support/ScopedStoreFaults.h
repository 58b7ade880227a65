#pragma once

#include "store/StoreFaults.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace testsupport
{
    // The faults a test asks of StoreFaults, each undone when the scope ends, however the test ends.
    // The switches are the whole process's: one left set would give every later test a full disk or
    // refused locks. Only the switches this scope set are put back to no fault.
    class ScopedStoreFaults
    {
    public:
        ScopedStoreFaults() = default;
        ~ScopedStoreFaults()
        {
            if (wroteLimit)      StoreFaults::limitWrites (-1);
            if (keptCopies)      StoreFaults::refuseKeptCopies (false);
            if (fileLocks)       StoreFaults::refuseFileLocks (false);
            if (syncs)           StoreFaults::stallSyncs (0, 0);
            if (renameHook)      StoreFaults::beforeRename ({});
            if (hardLinks)       StoreFaults::refuseHardLinks (false);
            if (slowRenames)     StoreFaults::slowLockRenames (0, 0);
            if (failedReads)     StoreFaults::failReads ({}, 0);
        }

        void limitWrites (int64_t bytes)    { wroteLimit = true;  StoreFaults::limitWrites (bytes); }
        void refuseKeptCopies (bool refuse) { keptCopies = true;  StoreFaults::refuseKeptCopies (refuse); }
        void refuseFileLocks (bool refuse)  { fileLocks = true;   StoreFaults::refuseFileLocks (refuse); }
        void stallSyncs (int percent, int ms) { syncs = true;     StoreFaults::stallSyncs (percent, ms); }
        void refuseHardLinks (bool refuse)  { hardLinks = true;   StoreFaults::refuseHardLinks (refuse); }
        void slowLockRenames (int minMs, int maxMs) { slowRenames = true; StoreFaults::slowLockRenames (minMs, maxMs); }
        void failReads (const juce::File& file, int count) { failedReads = true; StoreFaults::failReads (file, count); }
        void beforeRename (std::function<void (const juce::File& temporary)> hook)
        {
            renameHook = true;
            StoreFaults::beforeRename (std::move (hook));
        }

        ScopedStoreFaults (const ScopedStoreFaults&) = delete;
        ScopedStoreFaults& operator= (const ScopedStoreFaults&) = delete;

    private:
        bool wroteLimit = false, keptCopies = false, fileLocks = false, syncs = false, renameHook = false,
             hardLinks = false, slowRenames = false, failedReads = false;
    };
}
