#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// Bytes held by someone else for as long as `keeper` lives, and changed by nobody meanwhile: a reader
// may use them in place instead of copying them. Made from a block, it keeps the block itself.
struct KeptBytes
{
    std::shared_ptr<const void> keeper;
    const uint8_t* data = nullptr;
    size_t size = 0;

    static KeptBytes of (juce::MemoryBlock block)
    {
        auto kept = std::make_shared<const juce::MemoryBlock> (std::move (block));
        return { kept, static_cast<const uint8_t*> (kept->getData()), kept->getSize() };
    }
};
