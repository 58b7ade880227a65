#pragma once

#include "store/WholeFile.h"

#include <future>
#include <map>
#include <mutex>

// One plug-in instance's way to its data-folder files. A file that is there but cannot be read
// (no permission, a read error, larger than any file of its kind, not a regular file) holds the
// user's data: the instance runs on its defaults and never writes over it, and says so once through
// juce::Logger, naming the file. A file that was read but could not be taken (a damaged bank) is
// moved aside under another name before anything is written in its place. Files that were read well
// are replaced whole by the data folder's safe write.
//
// Several instances may share one folder: a file this instance writes at shutdown is written only
// when its content changed in this instance (see noteAsLoaded), so an instance that changed nothing
// never writes its old state over another's.
// Safe to use from any thread.
class DataFileGuard
{
public:
    WholeFile::FileRead read (const juce::File& file, int64_t maxBytes);
    // The same, kept (WholeFile::readKept); what was read ahead of the file serves first.
    WholeFile::KeptRead readKept (const juce::File& file, int64_t maxBytes);

    // Writes the block over the file unless the file was found unreadable, or is there now but cannot
    // be read, or holds the block already, or the block is what this instance found (noteAsLoaded)
    // and the file is still there. True when nothing of this instance's is left unwritten.
    bool write (const juce::MemoryBlock& block, const juce::File& file);
    bool write (const void* bytes, size_t size, const juce::File& file);

    // The same write on a thread of its own, so that several files reach the disk side by side (each
    // write waits for its flush to disk). A later write of the same file, and finishWrites, wait for it.
    void writeInBackground (juce::MemoryBlock block, const juce::File& file);
    // Waits for every write started in the background.
    void finishWrites();

    ~DataFileGuard();

    // The bytes this instance would write to the file as it found it at start-up. Writing the same
    // bytes later means nothing changed here, and whatever the file holds then stays.
    void noteAsLoaded (const juce::File& file, const juce::MemoryBlock& bytes);

    // The file was read but its content could not be taken (`why`, as in "damaged"): it is kept
    // under another name beside it before this instance writes the file.
    void keepBeforeWriting (const juce::File& file, const juce::String& why);

    bool isHeld (const juce::File& file) const;

private:
    void hold (const juce::File& file);
    void waitForWriteOf (const juce::File& file);
    bool writeNow (const void* bytes, size_t size, const juce::File& file);
    bool isUnchangedHere (const juce::MemoryBlock& block, const juce::File& file) const;

    mutable juce::CriticalSection lock;
    juce::Array<juce::File> held;
    std::map<juce::String, juce::MemoryBlock> asLoaded;
    std::map<juce::String, juce::String> toKeep;
    std::mutex pendingLock;
    std::map<juce::String, std::shared_future<void>> pending;
};
