/*
 * Stores a zone's bytes and derives the positions other code reads from a single walk of them,
 * rotating the final list in place when asked.
 */
#include "model/subObjZone.h"

bool subObjZone::setData (ByteView data, Rotation rotation)
{
    layoutFlag = true;
    block.assign (data.data, data.data + data.size);
    positions = {};
    walkLayout = {};

    if (block.size() < (size_t) minIndexedSize)
        return false;

    walkLayout = MultiZoneWalk::walk (block, 0);
    // The walk gives 64-bit values, and each is clamped into int range for Positions, so one past
    // INT32_MAX reads as INT32_MAX.
    const auto clampPos = [] (int64_t v) { return (int) std::clamp (v, (int64_t) INT32_MIN, (int64_t) INT32_MAX); };
    positions.list1HeaderPos = MultiZoneWalk::list1HeaderOffset;
    positions.n1 = clampPos (walkLayout.n1);
    positions.list2Pos = clampPos (walkLayout.list2Last);
    positions.n2 = clampPos (walkLayout.n2);
    positions.mainPos = clampPos (walkLayout.mainPos);
    positions.mainEnd = clampPos (walkLayout.mainEnd);
    positions.tailPos = clampPos (walkLayout.mainEnd + MultiZoneWalk::tailFromEnd);

    // With alreadyApplied, the short-circuit skips rotateFinalList and returns false; positions
    // come from the layout walked before any rotation.
    return rotation == Rotation::apply && MultiZoneWalk::rotateFinalList (block.data(), block.size(), walkLayout);
}
