/*
 * Serves the arrangement-slot role by passing each slot's record and name reads and writes through
 * to its own plug bank, while storing from the live table and taking the library file from the
 * data folder. The bank keeps only references to the table and the folder, so both must outlive
 * it.
 */
#pragma once

#include "link/roles/ArrangementSlots.h"
#include "store/DataFolder.h"
#include "store/PlugBank.h"
#include "store/UnsavedLibrary.h"

class ParameterTable;

// The 64 arrangements the host keeps in its project, with the live values a slot stores from and
// the library file beside them.
class ArrangementBank final : public ArrangementSlots
{
public:
    ArrangementBank (const ParameterTable& liveValues, const DataFolder& folder);

    PlugBank& getPlugBank() noexcept                    { return plugBank; }

    ArrangementRecord getArrangement (int slot) const override      { return plugBank.getRecord (slot); }
    juce::String getArrangementName (int slot) const override       { return plugBank.getRecordName (slot); }
    void setArrangement (int slot, const ArrangementRecord& record) override { plugBank.setRecord (slot, record); }
    void setArrangementName (int slot, const juce::String& name) override    { plugBank.setRecordName (slot, name); }
    ArrangementRecord storeLiveArrangement (const juce::String& name, int slot) override;
    juce::File getLibraryFile() const override;
    UnsavedLibrary& getUnsavedLibrary() noexcept override           { return unsavedLibrary; }

private:
    // Read only when storeLiveArrangement runs, so a stored slot holds the values as they are at
    // that moment.
    const ParameterTable& table;
    const DataFolder& dataFolder;
    PlugBank plugBank;
    UnsavedLibrary unsavedLibrary;
};
