#pragma once

#include <juce_core/juce_core.h>

// The plug-in's data folder and the two whole-file operations every file of it goes through. The
// product's folder is "Ombrel TZ5" under the user's application-data directory; a folder is a value,
// so whoever builds the controller chooses it (tests pass a folder of their own). No operation
// reports an error: a file that cannot be written stays as it was, a missing file reads as empty.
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

    // The whole content of an existing file, else an empty block.
    static juce::MemoryBlock readFileToBlock (const juce::File& source);

    // The bank files of the program, multi and effect-chain banks: each a bank's whole store of
    // object images with their tags. Start-up prefers a non-empty file over the factory data.
    juce::MemoryBlock loadProgramDataFile() const  { return readFileToBlock (programDataFile()); }
    juce::MemoryBlock loadSetupDataFile() const    { return readFileToBlock (setupDataFile()); }
    juce::MemoryBlock loadFxChainDataFile() const  { return readFileToBlock (fxChainDataFile()); }

    // Writes the three bank files in this order; true when all three were written.
    bool saveStoreFiles (const juce::MemoryBlock& programBank, const juce::MemoryBlock& multiBank,
                         const juce::MemoryBlock& fxChainBank) const;

private:
    juce::File root;
};
