#pragma once

#include <juce_core/juce_core.h>

// The plug-in's data folder "Ombrel TZ5" under the user's application-data directory, and the
// whole-file operations every file of it goes through. A file that cannot be written stays as it was;
// a read tells a missing file from one that is there but cannot be read (see DataFileGuard).
namespace DataFolder
{
    juce::File folder();
    juce::File file (const juce::String& name);

    inline juce::File settingsFile()      { return file ("zentiptz5.dat"); }
    inline juce::File portFile()          { return file ("tz5ports.dat"); }
    inline juce::File programDataFile()   { return file ("Z_ProgramData.dat"); }
    inline juce::File setupDataFile()     { return file ("Z_SetupData.dat"); }
    inline juce::File fxChainDataFile()   { return file ("Z_FX_Chain_Data.dat"); }
    inline juce::File presetFile()        { return file ("preset.tz5arr"); }
    inline juce::File presetBankFile()    { return file ("preset bank.tz5arrbank"); }
    inline juce::File libraryFile()       { return file ("Lib.tz5arrlib"); }

    // Replaces the file with the whole block. The bytes go to a temporary file in the same folder
    // first, which is then renamed over the old one, so an interrupted write keeps the old file.
    bool writeBlockToFile (const juce::MemoryBlock& block, const juce::File& target);
    bool writeBytesToFile (const void* bytes, size_t size, const juce::File& target);

    // The whole content of an existing file, else an empty block.
    juce::MemoryBlock readFileToBlock (const juce::File& source);

    // The most a file of the folder can legitimately hold. A larger file is damaged: it is not read,
    // and counts as unreadable. The bank files hold up to 8192 tagged object images each.
    constexpr int64_t maxSmallFileBytes = 64 * 1024;           // settings, port and state files
    constexpr int64_t maxBankFileBytes = 64 * 1024 * 1024;     // the three bank files

    // How reading a file went: `absent` when no file is there; `unreadable` when one is there but
    // could not be read whole (no permission, a read error, larger than the bound).
    enum class ReadStatus { read, absent, unreadable };

    struct FileRead
    {
        ReadStatus status = ReadStatus::absent;
        juce::MemoryBlock bytes;   // empty unless read
    };

    FileRead readFile (const juce::File& source, int64_t maxBytes);
}
