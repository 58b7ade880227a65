#pragma once

#include <juce_core/juce_core.h>

#include "store/ArrangementRecord.h"

class UnsavedLibrary;

// The 64 arrangements the host keeps in its project, and the library file beside them, as the
// library window and the preset-bank page use them. Message thread.
class ArrangementSlots
{
public:
    virtual ~ArrangementSlots() = default;

    virtual ArrangementRecord getArrangement (int slot) const = 0;      // the empty record outside 0..63
    virtual juce::String getArrangementName (int slot) const = 0;       // 24 characters in 0..63
    virtual void setArrangement (int slot, const ArrangementRecord& record) = 0;
    virtual void setArrangementName (int slot, const juce::String& name) = 0;
    // The values the host and the keyboard hold now, stored into the slot under the name.
    virtual ArrangementRecord storeLiveArrangement (const juce::String& name, int slot) = 0;
    virtual juce::File getLibraryFile() const = 0;
    // Library entries a refused save left, kept for as long as the instance lives.
    virtual UnsavedLibrary& getUnsavedLibrary() noexcept = 0;
};
