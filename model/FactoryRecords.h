#pragma once

#include <juce_core/juce_core.h>

// The built-in tagged records of the program (138), multi (155) and effect-chain (156) banks, made
// at build time from tools/factorygen/factory_banks.txt. Empty for any other type.
namespace FactoryRecords
{
    juce::MemoryBlock get (int typeCode);

    // The same bytes in place: they live as long as the program.
    struct View
    {
        const void* data = nullptr;
        size_t size = 0;
    };
    View view (int typeCode);
}
