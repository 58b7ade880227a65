#pragma once

#include "store/ArrangementRecord.h"

#include <functional>
#include <optional>

// The 64 arrangements of the host project (its 64 programs) and the record last applied or built.
// Always exactly 64 slots: records from a host chunk or a state file are laid over the slots, never
// appended, so every slot operation stays inside the block. Safe to use from the host's threads and
// the message thread at once.
class PlugBank
{
public:
    static constexpr int numSlots = 64;

    using ValueReader = std::function<int (int parameterIndex)>;
    using ValueWriter = std::function<void (int parameterIndex, int value)>;

    PlugBank();

    void setRecord (int slot, const ArrangementRecord& record);
    ArrangementRecord getRecord (int slot) const;            // the empty record outside 0..63
    juce::String getRecordName (int slot) const;             // always 24 characters in 0..63
    juce::MemoryBlock getNameBytes (int slot) const;         // the slot's first 23 bytes
    void setRecordName (int slot, const juce::String& name);

    // The record becomes the current one; its fields, each brought into its parameter's range, are
    // written through `store`: the 16 channel programs, then the global entries from the current
    // multi on. The stored bytes (and so the current record) stay as they came.
    void applyRecord (const ArrangementRecord& record, const ValueWriter& store);

    // A record of the live values under the given name. Bytes 67..299 come from the current record,
    // or from the slot's record when nothing is current yet; the result becomes current.
    ArrangementRecord buildRecord (const ValueReader& valueOf, const juce::String& name, int slot);
    // The record buildRecord would give, leaving the current record as it is.
    ArrangementRecord peekRecord (const ValueReader& valueOf, const juce::String& name, int slot) const;

    // Stores the live values into a slot under the given name. Bytes 67..299 stay the slot's own,
    // whatever was applied or built before; the stored record becomes current and is returned.
    ArrangementRecord storeLiveIntoSlot (const ValueReader& valueOf, const juce::String& name, int slot);

    std::optional<ArrangementRecord> getCurrentRecord() const;

    void resetToDefaults();

    // Lays the whole records found in data over slots 0, 1, ...; a trailing partial record and
    // records beyond the 64th are dropped. Returns the number of slots replaced.
    int overlaySlots (const uint8_t* data, size_t numBytes);

    // Slots 0..63 in order, 300 bytes each.
    juce::MemoryBlock getSlotBytes() const;

    static bool isValidSlot (int slot) noexcept { return slot >= 0 && slot < numSlots; }

private:
    mutable juce::CriticalSection lock;
    std::array<ArrangementRecord, numSlots> slots;
    std::optional<ArrangementRecord> current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlugBank)
};
