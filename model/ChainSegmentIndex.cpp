/*
 * Locates an effect chain's slot table and the control segment after it. indexSegment finds the
 * marker, walks the declared slots and records each slot's start, first word and size, leaving
 * segmentStart just past the last slot. The size and byte reads use that recorded start, so
 * indexSegment must run first; getSegmentBytes calls it itself.
 */
#include "model/ChainSegmentIndex.h"
#include "model/ControlEntryBlock.h"

int ChainSegmentIndex::findSegmentStart (ByteView image) noexcept
{
    if (image.size <= 20)
        return -1;
    for (int i = 20; i <= 59; ++i)
        if (image.u8 (i - 2) == 0 && image.u8 (i - 1) == 0 && image.u8 (i) == 20)
            return i;
    return -1;
}

void ChainSegmentIndex::indexSegment (ByteView image)
{
    // clear keeps capacity, so the arrays reserve only once.
    if (slotStarts.empty())
    {
        slotStarts.reserve (maxSlots);
        slotValues.reserve (maxSlots);
        slotSizes.reserve (maxSlots);
    }
    slotStarts.clear();
    slotValues.clear();
    slotSizes.clear();

    const int marker = findSegmentStart (image);
    if (marker < 0)
    {
        slotCount = 0;
        segmentStart = 0;
        return;
    }

    // The count is signed: a byte of 0x80 reads -128 and the loop never runs.
    const int declared = image.s8 (marker + 349);
    const auto end = (int64_t) image.size;
    int64_t p = marker + 350;
    for (int s = 0; s < declared && p < end; ++s)
    {
        // A word count of 3 at p + 6 makes a 14-byte slot.
        const int size = 8 + 2 * image.u16 (p + 6);
        slotStarts.push_back ((int) p);
        slotValues.push_back (image.u16 (p));
        slotSizes.push_back (size);
        p += size;
    }
    // The count names only the slots that really lie in the image, so readers of the arrays stay inside.
    slotCount = (int) slotStarts.size();
    // A last slot running past the end leaves the start at the image size, where sizeAt gives 0.
    segmentStart = (int) std::min (p, end);
}

int ChainSegmentIndex::getSegmentSize (ByteView image) const noexcept
{
    return (int) ControlEntryBlock::sizeAt (image, segmentStart);
}

std::vector<uint8_t> ChainSegmentIndex::getSegmentBytes (ByteView image)
{
    indexSegment (image);
    if (findSegmentStart (image) < 0)
        return {};
    return image.copy (segmentStart, getSegmentSize (image));
}
