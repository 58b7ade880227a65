#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// The current multi's common part: its first 462 bytes as loaded, then as the keyboard sends them.
class subObjMltCommon : public juce::Component
{
public:
    subObjMltCommon() = default;
    ~subObjMltCommon() override = default;

    // Writes bytes at pos on, skipping every byte that would fall outside the block.
    void writeAt (int pos, const uint8_t* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (pos >= 0 && (size_t) pos + i < block.size())
                block[(size_t) pos + i] = bytes[i];
    }

    bool layoutFlag = false;
    std::vector<uint8_t> block;
};
