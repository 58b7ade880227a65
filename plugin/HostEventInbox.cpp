/*
 * Holds one block of host MIDI events in storage allocated once. Each add copies bytes into the
 * ordinary room, or, once that is full, puts a three-byte note-off or all-notes-off into a slot
 * reserved per note or channel. Reading sorts by position, then by order taken in, only after some
 * add went backwards in position. Pieces narrow reading to consecutive runs of the sorted entries,
 * and clear resets the counters for the next block.
 */
#include "plugin/HostEventInbox.h"

#include <cstring>

// endingEntry alone is zeroed, because 0 there means no event is kept for that key.
HostEventInbox::HostEventInbox()
    // Left unwritten: pages the host's blocks never reach cost no memory.
    : entries (std::make_unique_for_overwrite<Entry[]> ((size_t) maxEvents)),
      bytes (std::make_unique_for_overwrite<uint8_t[]> ((size_t) maxBytes)),
      endingEntry (std::make_unique<uint32_t[]> ((size_t) numEndingKeys))
{
}

// Both data bytes must be below 0x80. For example, 93 40 00 gives channel 3, note 64, key 3 * 128
// + 64 = 448, and B5 7B gives 2048 + 5 = 2053.
int HostEventInbox::endingKey (const uint8_t* data, int size) noexcept
{
    if (data == nullptr || size < 3 || data[1] >= 0x80 || data[2] >= 0x80)
        return -1;
    const int channel = data[0] & 0x0F;
    switch (data[0] & 0xF0)
    {
        case 0x80: return channel * 128 + data[1];
        case 0x90: return data[2] == 0 ? channel * 128 + data[1] : -1;
        case 0xB0: return data[1] == 123 ? numEndingKeys - 16 + channel : -1;
        default:   return -1;
    }
}

void HostEventInbox::put (int samplePosition, const uint8_t* data, int size, uint32_t offset) noexcept
{
    std::memcpy (bytes.get() + offset, data, (size_t) size);
    // nextOrder counts every event taken in, so equal positions sort in arrival order. inOrder
    // falls only when a position goes backwards.
    entries[(size_t) count++] = { (int32_t) samplePosition, nextOrder++, offset, (int32_t) size };
    if (samplePosition < lastPosition)
        inOrder = false;
    lastPosition = samplePosition;
}

bool HostEventInbox::add (int samplePosition, const uint8_t* data, int size) noexcept
{
    if (data == nullptr || size <= 0)
        return false;

    // Both limits must hold: the count of ordinary events and the bytes left in the ordinary room.
    if (numOrdinary < ordinaryEvents && size <= ordinaryBytes - bytesUsed)
    {
        put (samplePosition, data, size, (uint32_t) bytesUsed);
        bytesUsed += size;
        ++numOrdinary;
        return true;
    }

    if (const int key = size == endingEventBytes ? endingKey (data, size) : -1; key >= 0)
    {
        auto& kept = endingEntry[(size_t) key];
        if (kept == 0)
        {
            // Reserved slots follow the ordinary bytes, one per kept ending event. There are at
            // most numEndingKeys of them, so maxBytes is never passed. kept stores the entry's
            // index + 1.
            put (samplePosition, data, size, (uint32_t) (ordinaryBytes + numEnding * endingEventBytes));
            ++numEnding;
            kept = (uint32_t) count;
            return true;
        }
        auto& e = entries[kept - 1];
        const auto order = nextOrder++;
        // An earlier repeat only uses up an order number. A later one moves the kept event to its
        // position, after everything already taken in there.
        if (samplePosition >= e.position)
        {
            e.position = samplePosition;
            e.order = order;
            inOrder = false;
        }
        return true;
    }

    countDropped (1);
    return false;
}

void HostEventInbox::countDropped (int numEvents) noexcept
{
    if (numEvents > 0)
        dropped.fetch_add ((uint64_t) numEvents, std::memory_order_relaxed);
}

void HostEventInbox::sortIfNeeded() noexcept
{
    if (inOrder || inPieces())
        return;
    // std::sort is not stable, so the order field breaks ties between equal positions.
    std::sort (entries.get(), entries.get() + count, [] (const Entry& a, const Entry& b)
    {
        return a.position != b.position ? a.position < b.position : a.order < b.order;
    });
    inOrder = true;
    lastPosition = count > 0 ? entries[(size_t) count - 1].position : noPosition;

    // The kept note-offs and all-notes-offs have moved with the rest.
    if (numEnding > 0)
        for (int i = 0; i < count; ++i)
            if (const auto& e = entries[(size_t) i]; e.offset >= (uint32_t) ordinaryBytes)
                endingEntry[(size_t) endingKey (bytes.get() + e.offset, e.size)] = (uint32_t) i + 1;
}

void HostEventInbox::appendTo (juce::MidiBuffer& buffer, int bytesAvailable) noexcept
{
    // The framework's layout: the sample position (int32), the size (uint16), then the bytes.
    constexpr int header = (int) (sizeof (int32_t) + sizeof (uint16_t));
    // An empty buffer is written directly in its own layout. A buffer that already holds events
    // gets each one through addEvent instead.
    const bool empty = buffer.isEmpty();
    int left = bytesAvailable - buffer.data.size();
    int notAppended = 0;
    forEachInOrder ([&] (int position, const uint8_t* data, int size)
    {
        // The size must fit in 16 bits. For example, with 10 bytes left, a 3-byte event needs 9
        // and fits, and then nothing more does.
        if (size > 0xFFFF || header + size > left)
        {
            ++notAppended;
            return;
        }
        left -= header + size;
        if (! empty)
        {
            // Events the buffer held already: put in among them as the framework does.
            buffer.addEvent (data, size, position);
            return;
        }
        uint8_t head[header];
        juce::writeUnaligned<int32_t> (head, position);
        juce::writeUnaligned<uint16_t> (head + sizeof (int32_t), (uint16_t) size);
        buffer.data.addArray (static_cast<const uint8_t*> (head), header);
        buffer.data.addArray (data, size);
    });
    countDropped (notAppended);
}

void HostEventInbox::placeWithin (int numSamples) noexcept
{
    // Moving each position into the block keeps every pair that was in order in order.
    const int32_t last = (int32_t) std::max (numSamples, 1) - 1;
    for (int i = firstRead(), end = endOfRead(); i < end; ++i)
    {
        auto& position = entries[(size_t) i].position;
        position = std::clamp<int32_t> (position, 0, last);
    }
    if (count > 0 && ! inPieces())
        lastPosition = entries[(size_t) count - 1].position;
}

void HostEventInbox::clear() noexcept
{
    if (inPieces())
    {
        pieceBegin = pieceEnd;
        return;
    }
    if (numEnding > 0)
        std::memset (endingEntry.get(), 0, sizeof (uint32_t) * (size_t) numEndingKeys);
    count = numOrdinary = numEnding = bytesUsed = 0;
    nextOrder = 0;
    lastPosition = noPosition;
    inOrder = true;
}

void HostEventInbox::beginPiece (int firstSample, int numSamples, bool lastPiece) noexcept
{
    if (! inPieces())
    {
        // In sample order once, for the whole block: each piece then takes the next run of entries.
        sortIfNeeded();
        // pieceBegin starts at 0 for the first piece.
        pieceEnd = 0;
    }
    pieceBegin = pieceEnd;
    const auto pieceEndSample = (int64_t) firstSample + std::max (numSamples, 0);
    int end = pieceBegin;
    // The last piece takes every remaining entry, including those past its end. For example, piece
    // [64, 128) takes entries below 128 and shifts them down by 64.
    if (lastPiece)
        end = count;
    else
        while (end < count && entries[(size_t) end].position < pieceEndSample)
            ++end;
    // The pieces before took every entry placed before this one's start.
    if (firstSample > 0)
        for (int i = pieceBegin; i < end; ++i)
            entries[(size_t) i].position -= firstSample;
    pieceEnd = end;
}

void HostEventInbox::endPieces() noexcept
{
    // Reads cover the whole block again.
    pieceBegin = 0;
    pieceEnd = -1;
}
