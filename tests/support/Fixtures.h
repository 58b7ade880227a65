#pragma once

// The stored-format fixtures of tests/fixtures: files as this program saved them, made once by
// tools/fixturegen and checked in. A test that finds one changed has found a change of format.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace fixtures
{
    inline juce::File file (const char* name)
    {
        return juce::File (OMBREL_FIXTURE_DIR).getChildFile (name);
    }

    inline std::vector<uint8_t> bytes (const char* name)
    {
        juce::MemoryBlock block;
        file (name).loadFileAsData (block);
        const auto* p = static_cast<const uint8_t*> (block.getData());
        return { p, p + block.getSize() };
    }

    inline std::string text (const std::vector<uint8_t>& b, size_t from, size_t count)
    {
        return from + count <= b.size() ? std::string (b.begin() + (long) from, b.begin() + (long) (from + count)) : std::string();
    }

    // The big-endian 32-bit number at pos.
    inline uint32_t bigEndian (const std::vector<uint8_t>& b, size_t pos)
    {
        return pos + 4 <= b.size() ? (uint32_t) b[pos] << 24 | (uint32_t) b[pos + 1] << 16 | (uint32_t) b[pos + 2] << 8 | b[pos + 3] : 0;
    }

    // Each bank file is kept as its first and its last bankEndBytes bytes.
    constexpr size_t bankEndBytes = 2048;
}
