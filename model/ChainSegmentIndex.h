#pragma once

#include <vector>
#include "model/ByteView.h"

// Where an effect chain's image keeps its effect slots and the control segment after them.
// The marker is the first position i from 20 to 59 preceded by 0, 0 and holding 20; the slot count
// is the signed byte at i + 349 and the slots follow from i + 350, each 8 + 2 * w bytes long.
//
// The slot walk stops at the image's end: a slot count or word count from a damaged image never
// moves the segment start outside the image.
class ChainSegmentIndex
{
public:
    static constexpr int maxSlots = 32;

    // The marker position, or -1 for an image of 20 bytes or less or one without the marker.
    static int findSegmentStart (ByteView image) noexcept;

    // Records the slots and the control segment's start of image (slot count 0 and start 0 when
    // the image has no marker).
    void indexSegment (ByteView image);

    // The control segment's size from the recorded start (a control-entry block, cut at the image).
    int getSegmentSize (ByteView image) const noexcept;
    // The control segment's bytes; empty when the image has no marker.
    std::vector<uint8_t> getSegmentBytes (ByteView image);

    int slotCount = 0;
    std::vector<int> slotStarts, slotValues, slotSizes;
    int segmentStart = 0;
};
