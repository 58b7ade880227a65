#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

#include "model/ByteView.h"
#include "model/MultiZoneWalk.h"

// One zone of the current multi: its bytes and the positions the zone walk found in them.
class subObjZone : public juce::Component
{
public:
    static constexpr int minIndexedSize = 1000;

    struct Positions
    {
        int mainPos = 0, mainEnd = 0, tailPos = 0, list2Pos = 0, list1HeaderPos = 0, n1 = 0, n2 = 0;
        bool operator== (const Positions&) const = default;
    };

    subObjZone() = default;
    ~subObjZone() override = default;

    // Stores a copy of the block and indexes it. Positions are reset first, so a block under 1000
    // bytes (not indexed) never keeps the positions of the previous one. The final list's rotation is
    // applied once: loading stores bytes its own walk already converted as they are. Returns whether
    // it rotated.
    enum class Rotation { alreadyApplied, apply };
    bool setData (ByteView data, Rotation rotation);

    // The walk's layout of the stored bytes (start 0), for the record lookups of the lists.
    MultiZoneWalk::Layout layout() const noexcept { return walkLayout; }

    bool layoutFlag = false;
    std::vector<uint8_t> block;
    Positions positions;

private:
    MultiZoneWalk::Layout walkLayout;
};
