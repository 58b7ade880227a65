#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace testsupport
{
    // One message the emulated keyboard received, as its transcript file holds it: the stamp in
    // milliseconds, then the bytes in hex.
    struct TranscriptLine
    {
        double ms = 0.0;
        std::vector<uint8_t> bytes;
    };

    inline std::vector<TranscriptLine> readTranscript (const juce::File& f)
    {
        std::vector<TranscriptLine> lines;
        juce::StringArray text;
        f.readLines (text);
        for (const auto& l : text)
        {
            if (l.isEmpty())
                continue;
            TranscriptLine line;
            line.ms = l.upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
            juce::MemoryBlock bytes;
            bytes.loadFromHexString (l.fromFirstOccurrenceOf (" ", false, false));
            line.bytes.assign ((const uint8_t*) bytes.getData(), (const uint8_t*) bytes.getData() + bytes.getSize());
            lines.push_back (std::move (line));
        }
        return lines;
    }
}
