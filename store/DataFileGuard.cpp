#include "store/DataFileGuard.h"

#include <algorithm>
#include <cstring>

DataFolder::FileRead DataFileGuard::read (const juce::File& file, int64_t maxBytes)
{
    auto result = DataFolder::readFile (file, maxBytes);
    if (result.status == DataFolder::ReadStatus::unreadable)
        hold (file);
    return result;
}

DataFolder::BankFileRead DataFileGuard::readBankFile (const juce::File& file, int64_t maxBytes)
{
    auto result = DataFolder::readBankFile (file, maxBytes);
    if (result.status == DataFolder::ReadStatus::unreadable)
        hold (file);
    return result;
}

bool DataFileGuard::write (const juce::MemoryBlock& block, const juce::File& file)
{
    return write (block.getData(), block.getSize(), file);
}

namespace
{
    bool holdsExactly (juce::FileInputStream& in, const void* bytes, size_t size)
    {
        if (in.getTotalLength() != (int64_t) size)
            return false;
        char chunk[16384];
        for (size_t done = 0; done < size;)
        {
            const auto want = (int) std::min (sizeof (chunk), size - done);
            if (in.read (chunk, want) != want || std::memcmp (chunk, static_cast<const char*> (bytes) + done, (size_t) want) != 0)
                return false;
            done += (size_t) want;
        }
        return true;
    }
}

bool DataFileGuard::write (const void* bytes, size_t size, const juce::File& file)
{
    if (isHeld (file))
        return false;
    if (file.existsAsFile())
    {
        juce::FileInputStream in (file);
        // One this instance never read (or that changed since): it still must not be lost unseen.
        if (! in.openedOk())
        {
            hold (file);
            return false;
        }
        // A file that holds these very bytes already is left as it is: replacing it changes nothing
        // but costs a write, a rename and a flush to disk at every shutdown.
        if (holdsExactly (in, bytes, size))
            return true;
    }
    return DataFolder::writeBytesToFile (bytes, size, file);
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
