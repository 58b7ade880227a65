#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

// The chosen port names: [0] input, [1] output, [2] a third name that is always "NONE". "NONE" means
// no port.
using PortNameList = juce::StringArray;

// The bytes of the port file: name [0], 0F, name [1], 10, name [2], 11, with no header or terminator.
// Names are written as UTF-8, so ASCII names take one byte per character and other names come back
// unchanged; a file from a writer that stored one byte per character still reads back as those
// characters.
class PortFile
{
public:
    static constexpr uint8_t endOfInput = 0x0F, endOfOutput = 0x10, endOfThird = 0x11;

    static juce::MemoryBlock encode (const PortNameList& names);

    // Takes the input name from the bytes before the last 0F and the output name from the bytes
    // between it and the last 10. Leaves the list as it was, and returns false, when there is no 0F
    // after the first byte, no 10, or the last 10 stands before the last 0F (no sound reading).
    static bool decode (const juce::MemoryBlock& file, PortNameList& names);
};
