#pragma once

#include <juce_core/juce_core.h>

// The plug-in's data folder "Ombrel TZ5" under the user's application-data directory, and the two
// whole-file operations every file of it goes through. No operation reports an error: a file that
// cannot be written stays as it was, a missing file reads as empty.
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

    // The bank files of the program, multi and effect-chain banks: each a bank's whole store of
    // object images with their tags. Start-up prefers a non-empty file over the factory data.
    inline juce::MemoryBlock loadProgramDataFile()  { return readFileToBlock (programDataFile()); }
    inline juce::MemoryBlock loadSetupDataFile()    { return readFileToBlock (setupDataFile()); }
    inline juce::MemoryBlock loadFxChainDataFile()  { return readFileToBlock (fxChainDataFile()); }

    // Writes the three bank files in this order; true when all three were written.
    bool saveStoreFiles (const juce::MemoryBlock& programBank, const juce::MemoryBlock& multiBank,
                         const juce::MemoryBlock& fxChainBank);
}
