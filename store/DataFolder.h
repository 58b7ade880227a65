#pragma once

#include <juce_core/juce_core.h>

// The plug-in's data folder and the names of its files. The product's folder is "Ombrel TZ5" under
// the user's application-data directory; a folder is a value, so whoever builds the controller
// chooses it (tests pass a folder of their own). Every file of it goes through the jobs of their own
// files: safe writes (SafeWrite), the update lock (UpdateLock), symbolic links (FileLinks),
// whole-file reads (WholeFile), with the faults a test asks for in StoreFaults. A file that cannot
// be written stays as it was (and the failure is logged); a read tells a missing file from one that
// is there but cannot be read (see DataFileGuard).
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

    // The most a file of the folder can legitimately hold. A larger file is damaged: it is not read,
    // and counts as unreadable. The bank files hold up to 8192 tagged object images each.
    static constexpr int64_t maxSmallFileBytes = 64 * 1024;           // settings, port and state files
    static constexpr int64_t maxBankFileBytes = 64 * 1024 * 1024;     // the three bank files

    // A name beside a file for what it holds apart: "<name> (<why>)<extension>" (a file kept aside,
    // entries kept beside a library that could not be saved).
    static juce::File besideAs (const juce::File& file, const juce::String& why);

    // The part of the names of this program's own passing files (temporary files, holder files on
    // their way) that keeps them apart: hex digits, drawn anew for each name from a generator of the
    // calling thread's own (the framework's shared one is not safe for writers side by side).
    static juce::String randomSuffix();

private:
    juce::File root;
};
