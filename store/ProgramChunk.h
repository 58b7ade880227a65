#pragma once

#include "store/ArrangementRecord.h"

#include <optional>

// The host's program chunk: "TZ5PluginSettings", "Version100", then one arrangement record, 327
// bytes. An arrangement file (".tz5arr") and "preset.tz5arr" hold the same bytes.
class ProgramChunk
{
public:
    static constexpr int headerSize = 17;
    static constexpr int recordOffset = 27;
    static constexpr int size = recordOffset + ArrangementRecord::size;

    static const char* header() noexcept    { return "TZ5PluginSettings"; }
    static const char* version() noexcept   { return "Version100"; }

    static juce::MemoryBlock write (const ArrangementRecord& record);

    // The record of a chunk of at least 327 bytes with the right header (the version text is not
    // checked); nothing otherwise.
    static std::optional<ArrangementRecord> read (const void* data, size_t numBytes);
};
