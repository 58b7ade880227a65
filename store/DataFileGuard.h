#pragma once

#include "store/DataFolder.h"

// One plug-in instance's way to its data-folder files. A file that is there but cannot be read
// (no permission, a read error, larger than any file of its kind) holds the user's data: the instance
// runs on its defaults and never writes over it, and says so once through juce::Logger, naming the
// file. Files that were read well are replaced whole, as every data-folder write does.
// Safe to use from any thread.
class DataFileGuard
{
public:
    DataFolder::FileRead read (const juce::File& file, int64_t maxBytes);
    DataFolder::BankFileRead readBankFile (const juce::File& file, int64_t maxBytes);

    // Writes the block over the file unless the file was found unreadable, or is there now but cannot
    // be opened for reading; a file that holds the block already is left as it is. True when the file
    // holds the block afterwards.
    bool write (const juce::MemoryBlock& block, const juce::File& file);
    bool write (const void* bytes, size_t size, const juce::File& file);

    bool isHeld (const juce::File& file) const;

private:
    void hold (const juce::File& file);

    mutable juce::CriticalSection lock;
    juce::Array<juce::File> held;
};
