#pragma once

#include <juce_core/juce_core.h>

#include <optional>

#include "store/DataFileGuard.h"
#include "store/DataFolder.h"

// The processor's state chunks as files: the bank state file read when the processor is built, the
// two state files written when it goes, and arrangement files (".tz5arr", a program chunk each).
// Only bytes pass here: the processor makes and takes its chunks itself. Every write replaces the
// file whole through the data folder's safe write, which logs a failure.
class StateFiles
{
public:
    // The bank state file's bytes, whole, when the file exists (empty when it holds nothing or cannot
    // be read: the guard then keeps it from ever being written over by this instance); nothing when it
    // is missing. A file that holds something other than a bank chunk is the user's: it is kept beside
    // before anything is written in its place.
    static std::optional<juce::MemoryBlock> loadBankStateFile (const juce::File& file, DataFileGuard& files);

    // An arrangement file's bytes, whole, when it exists; the processor reads them as a program chunk,
    // never as a bank.
    static std::optional<juce::MemoryBlock> loadProgramStateFile (const juce::File& file);

    // A chunk as a state or arrangement file.
    static bool saveStateFile (const juce::MemoryBlock& chunk, const juce::File& file);

    // The program and bank chunks as the processor stands once it is built: a state file whose chunk
    // is still the same at shutdown is not written (another instance may have written it meanwhile).
    static void noteStateAsLoaded (const juce::MemoryBlock& programChunk, const juce::MemoryBlock& bankChunk,
                                   DataFileGuard& files, const DataFolder& folder);

    // "preset.tz5arr" then "preset bank.tz5arrbank" in the data folder, each unless the guard holds it
    // or its chunk did not change since noteStateAsLoaded.
    static void writeStateFilesAtShutdown (juce::MemoryBlock programChunk, juce::MemoryBlock bankChunk,
                                           DataFileGuard& files, const DataFolder& folder);
};
