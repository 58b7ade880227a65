#pragma once

#include "model/FxPresetCategoryTable.h"
#include "model/ObjBankClass.h"

#include <mutex>
#include <vector>

// The effect-chain bank (object type 156), with the index of a chain's effect slots and of the
// control segment that follows them.
class ObjFXChainClass : public ObjBankClass
{
public:
    ObjFXChainClass() = default;

    struct SegmentIndex
    {
        int slotCount = 0;              // the slots that lie inside the image
        std::vector<int> slotStarts, slotValues, slotSizes;
        int segmentStart = 0;           // image offset of the control segment, 0 without a marker
    };

    // The marker position i (20..59, bytes i-2, i-1, i being 0, 0, 20), or -1.
    int findSegmentStart (int id) const;
    // Indexes chain id's slots; the result is also kept as the last indexed chain.
    SegmentIndex indexSegment (int id);
    SegmentIndex getLastIndex() const;
    // The size of the control-entry block at the image offset start.
    int getSegmentSize (int id, int start) const;
    // The chain's control segment, empty without a marker or when the range leaves the bank's data.
    juce::MemoryBlock getSegmentBytes (int id);

    // The four characters of effect type t's code, blanks included.
    juce::String getFxTypeCode (int type) const;

    // The chains of an effect category (by its name, exactly), one entry per matching slot. The
    // lists are made from the bank at the first call; message thread only.
    juce::Array<int> getPresetsOfCategory (const juce::String& name);

private:
    mutable std::mutex indexLock;    // the channel refresh runs on several threads
    SegmentIndex lastIndex;
    FxPresetCategoryTable presetCategories;
};
