#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "store/DataFileGuard.h"
#include "store/DataFolder.h"

// The processor's state chunks as files: the bank state file read when the processor is built, the
// two state files written when it goes, and arrangement files (".tz5arr", a program chunk each).
// Every write replaces the file whole through the data folder's safe write, which logs a failure.
class StateFiles
{
public:
    // A file that exists goes to setStateInformation whole (true); otherwise nothing happens (false).
    // One that cannot be read (or is larger than any state file) is left to the guard: not applied,
    // and never written over by this instance.
    static bool loadBankStateFile (juce::AudioProcessor& processor, const juce::File& file, DataFileGuard& files);

    static bool saveBankStateFile (juce::AudioProcessor& processor, const juce::File& file);
    static bool saveProgramStateFile (juce::AudioProcessor& processor, const juce::File& file);

    // An arrangement file is always read as a program chunk, never as a bank.
    static bool loadProgramStateFile (juce::AudioProcessor& processor, const juce::File& file);

    // The program and bank chunks as the processor stands once it is built: a state file whose chunk
    // is still the same at shutdown is not written (another instance may have written it meanwhile).
    static void noteStateAsLoaded (const juce::MemoryBlock& programChunk, const juce::MemoryBlock& bankChunk,
                                   DataFileGuard& files, const DataFolder& folder);

    // "preset.tz5arr" then "preset bank.tz5arrbank" in the data folder, each unless the guard holds it
    // or its chunk did not change since noteStateAsLoaded.
    static void writeStateFilesAtShutdown (juce::AudioProcessor& processor, DataFileGuard& files, const DataFolder& folder);
};
