#pragma once

#include "ui/library/ArrangementListView.h"

#include <functional>

// The list of the 64 slots of the arrangement bank: row r shows slot r under its stored 24-character
// name, read at every paint, so a change to the bank shows at the next repaint.
class Plugin_File : public ArrangementListView
{
public:
    static constexpr int numSlots = 64;
    using SlotName = std::function<juce::String (int slot)>;

    explicit Plugin_File (SlotName slotName);

    juce::String getRowName (int row) const override   { return slotName ? slotName (row) : juce::String(); }
    bool hasSelectedSlot() const noexcept               { return rowCount > 0 && selectedItem >= 0 && selectedItem < numSlots; }

private:
    SlotName slotName;
};
