#include "store/DataFileGuard.h"

DataFolder::FileRead DataFileGuard::read (const juce::File& file, int64_t maxBytes)
{
    auto result = DataFolder::readFile (file, maxBytes);
    if (result.status == DataFolder::ReadStatus::unreadable)
        hold (file);
    return result;
}

bool DataFileGuard::write (const juce::MemoryBlock& block, const juce::File& file)
{
    return write (block.getData(), block.getSize(), file);
}

bool DataFileGuard::write (const void* bytes, size_t size, const juce::File& file)
{
    if (isHeld (file))
        return false;
    // One this instance never read (or that changed since): it still must not be lost unseen.
    if (file.existsAsFile() && ! juce::FileInputStream (file).openedOk())
    {
        hold (file);
        return false;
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
