#pragma once

#include "store/ArrangementRecord.h"

#include <optional>

// VST 2 program (".fxp") and bank (".fxb") files in their opaque-chunk form, as other hosts and
// users exchange them: a big-endian header at fixed offsets, then this plug-in's own chunk.
//   program: "CcnK", 379, "FPCh", 1, "ZTZ5", 100, 2314, name[28], 327, program chunk at 60 (387 bytes)
//   bank:    "CcnK", 19377, "FBCh", 1, "ZTZ5", 100, 64, zero[128], 19225, bank chunk at 160 (19385 bytes)
namespace VstPresetFiles
{
    constexpr int programFileSize = 387;
    constexpr int programNameOffset = 28;
    constexpr int programNameLength = 28;
    constexpr int programChunkOffset = 60;
    constexpr int bankFileSize = 19385;
    constexpr int bankChunkSizeOffset = 156;
    constexpr int bankChunkOffset = 160;
    constexpr int fxVersion = 100;
    constexpr int numParameters = 2314;

    // Neither file is ever near this; a larger one is not read at all.
    constexpr juce::int64 maxFileSize = 1024 * 1024;

    juce::MemoryBlock writeProgram (const ArrangementRecord& record);
    // bankChunk: the 19225-byte bank chunk of the processor.
    juce::MemoryBlock writeBank (const juce::MemoryBlock& bankChunk);

    // An .fxp of this plug-in (by its magic, id and chunk size; its version is not checked), or a
    // bare program chunk at offset 0. The program-name field is not read: the record names itself.
    std::optional<ArrangementRecord> readProgram (const void* data, size_t numBytes);

    // The 19225-byte bank chunk of an .fxb of this plug-in, or of a bare bank chunk at offset 0
    // (a ".tz5arrbank" file); nothing when the file ends before the whole chunk.
    std::optional<juce::MemoryBlock> readBankChunk (const void* data, size_t numBytes);

    // The whole file, if it is a regular file that can be read and is at most maxFileSize bytes.
    std::optional<juce::MemoryBlock> readFile (const juce::File& file);
}
