#include "store/DataFileGuard.h"
#include "store/ReadAhead.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"

WholeFile::FileRead DataFileGuard::read (const juce::File& file, int64_t maxBytes)
{
    waitForWriteOf (file);
    auto result = WholeFile::read (file, maxBytes);
    if (result.status == WholeFile::ReadStatus::unreadable)
        hold (file);
    return result;
}

WholeFile::KeptRead DataFileGuard::readKept (const juce::File& file, int64_t maxBytes)
{
    waitForWriteOf (file);
    if (auto ahead = ReadAhead::take (file, maxBytes))
        return std::move (*ahead);
    auto result = WholeFile::readKept (file, maxBytes);
    if (result.status == WholeFile::ReadStatus::unreadable)
        hold (file);
    return result;
}

bool DataFileGuard::write (const juce::MemoryBlock& block, const juce::File& file)
{
    return write (block.getData(), block.getSize(), file);
}

DataFileGuard::~DataFileGuard()
{
    finishWrites();
}

void DataFileGuard::writeInBackground (juce::MemoryBlock block, const juce::File& file)
{
    waitForWriteOf (file);
    // Bytes this instance holds as it found them need no write, only a look whether the file is still
    // there: no thread for that.
    if (isUnchangedHere (block, file))
    {
        writeNow (block.getData(), block.getSize(), file);
        return;
    }
    auto job = [this, block = std::move (block), file] { writeNow (block.getData(), block.getSize(), file); };
    std::shared_future<void> started;
    try
    {
        started = std::async (std::launch::async, std::move (job)).share();
    }
    catch (const std::system_error&)
    {
        job();    // no thread to spare: written here and now
        return;
    }
    const std::lock_guard<std::mutex> l (pendingLock);
    pending[file.getFullPathName()] = std::move (started);
}

void DataFileGuard::waitForWriteOf (const juce::File& file)
{
    std::shared_future<void> running;
    {
        const std::lock_guard<std::mutex> l (pendingLock);
        const auto it = pending.find (file.getFullPathName());
        if (it == pending.end())
            return;
        running = it->second;
        pending.erase (it);
    }
    running.wait();
}

void DataFileGuard::finishWrites()
{
    std::map<juce::String, std::shared_future<void>> running;
    {
        const std::lock_guard<std::mutex> l (pendingLock);
        running.swap (pending);
    }
    for (auto& [name, write] : running)
        write.wait();
}

bool DataFileGuard::write (const void* bytes, size_t size, const juce::File& file)
{
    waitForWriteOf (file);
    return writeNow (bytes, size, file);
}

bool DataFileGuard::isUnchangedHere (const juce::MemoryBlock& block, const juce::File& file) const
{
    const juce::ScopedLock sl (lock);
    const auto it = asLoaded.find (file.getFullPathName());
    return it != asLoaded.end() && it->second.matches (block.getData(), block.getSize());
}

bool DataFileGuard::writeNow (const void* bytes, size_t size, const juce::File& file)
{
    if (isHeld (file))
        return false;

    const auto key = file.getFullPathName();
    bool unchangedHere = false;
    juce::String keepAs;
    {
        const juce::ScopedLock sl (lock);
        if (const auto it = asLoaded.find (key); it != asLoaded.end())
            unchangedHere = it->second.matches (bytes, size);
        if (const auto it = toKeep.find (key); it != toKeep.end())
            keepAs = it->second;
    }

    // Nothing of this instance's to write: whatever the file holds now (another instance's changes,
    // say) stays. Only a file that went missing is written again.
    if (unchangedHere)
    {
        // Opened only (nothing is read): one that cannot be opened is still told of once.
        const auto there = WholeFile::compare (file, nullptr, 0);
        if (there == WholeFile::Comparison::unreadable)
        {
            hold (file);
            return false;
        }
        if (there != WholeFile::Comparison::absent)
            return true;
    }

    const auto now = WholeFile::compare (file, bytes, size);
    // One this instance never read (or that changed since): it still must not be lost unseen.
    if (now == WholeFile::Comparison::unreadable)
    {
        hold (file);
        return false;
    }
    // A file that holds these very bytes already is left as it is: replacing it changes nothing but
    // costs a write, a flush to disk and a rename.
    if (now == WholeFile::Comparison::same)
        return true;

    if (keepAs.isNotEmpty() && now != WholeFile::Comparison::absent)
    {
        if (SafeWrite::keepAside (file, keepAs) == juce::File())
            return false;
        const juce::ScopedLock sl (lock);
        toKeep.erase (key);
    }

    if (! SafeWrite::writeBytesToFile (bytes, size, file))
        return false;

    const juce::ScopedLock sl (lock);
    if (const auto it = asLoaded.find (key); it != asLoaded.end())
        it->second.replaceAll (bytes, size);
    return true;
}

void DataFileGuard::noteAsLoaded (const juce::File& file, const juce::MemoryBlock& bytes)
{
    const juce::ScopedLock sl (lock);
    asLoaded[file.getFullPathName()] = bytes;
}

void DataFileGuard::keepBeforeWriting (const juce::File& file, const juce::String& why)
{
    {
        const juce::ScopedLock sl (lock);
        toKeep[file.getFullPathName()] = why;
    }
    juce::Logger::writeToLog ("TZ5 Ombrel: \"" + file.getFullPathName() + "\" cannot be used (" + why
                              + "); it will be kept under another name before anything is written in its place");
}

bool DataFileGuard::isHeld (const juce::File& file) const
{
    const juce::ScopedLock sl (lock);
    return held.contains (file);
}

void DataFileGuard::hold (const juce::File& file)
{
    {
        const juce::ScopedLock sl (lock);
        if (held.contains (file))
            return;
        held.add (file);
    }
    juce::Logger::writeToLog ("TZ5 Ombrel: cannot read \"" + file.getFullPathName()
                              + "\"; running on defaults and leaving the file as it is");
}
