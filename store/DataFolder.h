#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include "model/ObjectBankStore.h"

// The plug-in's data folder and the whole-file operations every file of it goes through. The
// product's folder is "Ombrel TZ5" under the user's application-data directory; a folder is a value,
// so whoever builds the controller chooses it (tests pass a folder of their own). A file that cannot
// be written stays as it was; a read tells a missing file from one that is there but cannot be read
// (see DataFileGuard).
class DataFolder
{
public:
    explicit DataFolder (juce::File folderRoot) : root (std::move (folderRoot)) {}

    // "Ombrel TZ5" under the current user's application-data directory.
    static DataFolder forCurrentUser();

    const juce::File& folder() const noexcept     { return root; }
    juce::File file (const juce::String& name) const { return root.getChildFile (name); }

    juce::File settingsFile() const      { return file ("zentiptz5.dat"); }
    juce::File portFile() const          { return file ("tz5ports.dat"); }
    juce::File programDataFile() const   { return file ("Z_ProgramData.dat"); }
    juce::File setupDataFile() const     { return file ("Z_SetupData.dat"); }
    juce::File fxChainDataFile() const   { return file ("Z_FX_Chain_Data.dat"); }
    juce::File presetFile() const        { return file ("preset.tz5arr"); }
    juce::File presetBankFile() const    { return file ("preset bank.tz5arrbank"); }
    juce::File libraryFile() const       { return file ("Lib.tz5arrlib"); }

    // Replaces the file with the whole block. The bytes go to a temporary file in the same folder
    // first, which is then renamed over the old one, so an interrupted write keeps the old file.
    static bool writeBlockToFile (const juce::MemoryBlock& block, const juce::File& target);
    static bool writeBytesToFile (const void* bytes, size_t size, const juce::File& target);

    // The whole content of an existing file, else an empty block.
    static juce::MemoryBlock readFileToBlock (const juce::File& source);

    // The most a file of the folder can legitimately hold. A larger file is damaged: it is not read,
    // and counts as unreadable. The bank files hold up to 8192 tagged object images each.
    static constexpr int64_t maxSmallFileBytes = 64 * 1024;           // settings, port and state files
    static constexpr int64_t maxBankFileBytes = 64 * 1024 * 1024;     // the three bank files

    // How reading a file went: `absent` when no file is there; `unreadable` when one is there but
    // could not be read whole (no permission, a read error, larger than the bound).
    enum class ReadStatus { read, absent, unreadable };

    struct FileRead
    {
        ReadStatus status = ReadStatus::absent;
        juce::MemoryBlock bytes;   // empty unless read
    };

    static FileRead readFile (const juce::File& source, int64_t maxBytes);

    // A bank file read as it is needed (ObjectBankStore::parseBankFile): a block of the file's size
    // whose first `loaded` bytes and bytes from `tailFrom` on are read, and what reads the rest when
    // the bank first needs it. The file stays open meanwhile, so one replaced in the data folder is
    // still read as it was; one changed in place reads as nothing. Small files, and platforms where an
    // open file could not be replaced by another instance, are read whole (loaded is the size).
    struct BankFileRead
    {
        ReadStatus status = ReadStatus::absent;
        juce::MemoryBlock bytes;
        size_t loaded = 0, tailFrom = 0;
        std::unique_ptr<ObjectBankStore::PendingBytes> rest;
    };
    static constexpr size_t bankFilePartBytes = 64 * 1024;
    static BankFileRead readBankFile (const juce::File& source, int64_t maxBytes, size_t partBytes = bankFilePartBytes);

private:
    juce::File root;
};
