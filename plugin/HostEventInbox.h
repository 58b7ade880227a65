#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

// The host's MIDI events of one block, as the plug-in's entry takes them from the host's lists, for
// the block to read in sample order. Storage for a whole block is allocated with the instance: taking
// an event in copies its bytes and costs the same however many the block already holds, reading sorts
// only what the host handed over out of order (no allocation, no lock), so a block of any number of
// events costs in proportion to them. Events at one sample keep the order they were taken in, across
// every list of the block.
//
// A block holds up to maxEvents events and maxBytes of their bytes, far more than hosts send. Past
// that, ordinary events are dropped and counted; a note-off and an all-notes-off are still kept, in
// room set aside for one of each per note or channel. A repeat of one kept there takes its place,
// at the later of the two: what ends a note comes where the host's last such event for it came, so
// every note the host leaves off ends off.
class HostEventInbox
{
public:
    static constexpr int maxEvents = 1 << 17;
    static constexpr int maxBytes = 1 << 20;
    static constexpr int numEndingKeys = 16 * 128 + 16;   // a note-off per note and channel, then an all-notes-off per channel
    static constexpr int endingEventBytes = 3;

    HostEventInbox();

    // Takes one event in (the host's thread that hands over its events); false when it is dropped,
    // which is counted.
    bool add (int samplePosition, const uint8_t* bytes, int size) noexcept;
    // Counts events the caller could not take in.
    void countDropped (int numEvents) noexcept;

    bool isEmpty() const noexcept                   { return count == 0; }
    int size() const noexcept                       { return count; }

    // Calls visit (samplePosition, bytes, size) for each event held, by sample position, events at one
    // position in the order taken in. The bytes stay valid until clear().
    template <typename Visit>
    void forEachInOrder (Visit&& visit) noexcept
    {
        sortIfNeeded();
        for (int i = firstRead(), end = endOfRead(); i < end; ++i)
        {
            const auto& e = entries[(size_t) i];
            visit ((int) e.position, bytes.get() + e.offset, (int) e.size);
        }
    }

    // Appends the events held, in order, to the end of a buffer in the framework's own layout, as many
    // as fit in what is left of bytesAvailable (its storage reserved beforehand); the rest are dropped
    // and counted. Linear in the events: the framework's own insert walks every event held.
    void appendTo (juce::MidiBuffer& buffer, int bytesAvailable) noexcept;

    // Brings the events held into a block of numSamples: those before it to its first sample, those
    // past it to its last. Events brought to one sample are then read in the order they were taken in
    // among those there: a note-off the host lists after its note-on stays after it, wherever it was placed.
    void placeWithin (int numSamples) noexcept;

    // Empties the block; its storage stays. Within pieces, empties the piece in hand.
    void clear() noexcept;

    // A block the entry hands the framework in pieces (HostBlockPieces): from here until endPieces,
    // what reads the inbox sees only the events of the piece [firstSample, firstSample + numSamples),
    // at positions from the piece's start: those placed before the block fall in the first piece,
    // those past it in the last, and events at one sample stay in one piece, in the order taken in.
    // Pieces come in order, back to back; taking events in waits until endPieces.
    void beginPiece (int firstSample, int numSamples, bool lastPiece) noexcept;
    void endPieces() noexcept;

    // Events dropped since the instance began: any thread.
    uint64_t numDropped() const noexcept            { return dropped.load (std::memory_order_relaxed); }

    // The key of a note-off (or a note-on of velocity 0) or of an all-notes-off: its note and channel,
    // or numEndingKeys - 16 + its channel; -1 for anything else.
    static int endingKey (const uint8_t* bytes, int size) noexcept;

private:
    struct Entry
    {
        int32_t position;
        uint32_t order;
        uint32_t offset;
        int32_t size;
    };
    void sortIfNeeded() noexcept;
    bool inPieces() const noexcept          { return pieceEnd >= 0; }
    int firstRead() const noexcept          { return inPieces() ? pieceBegin : 0; }
    int endOfRead() const noexcept          { return inPieces() ? pieceEnd : count; }
    void put (int samplePosition, const uint8_t* data, int size, uint32_t offset) noexcept;

    static constexpr int ordinaryEvents = maxEvents - numEndingKeys;
    static constexpr int ordinaryBytes = maxBytes - numEndingKeys * endingEventBytes;

    std::unique_ptr<Entry[]> entries;
    std::unique_ptr<uint8_t[]> bytes;
    // Where each ending key's event is kept once the ordinary room is full: its entry + 1, 0 for none.
    std::unique_ptr<uint32_t[]> endingEntry;

    int count = 0, numOrdinary = 0, numEnding = 0;
    int bytesUsed = 0;
    uint32_t nextOrder = 0;
    static constexpr int32_t noPosition = std::numeric_limits<int32_t>::min();
    int32_t lastPosition = noPosition;
    bool inOrder = true;
    // The entries of the piece in hand; pieceEnd < 0 outside pieces.
    int pieceBegin = 0, pieceEnd = -1;
    std::atomic<uint64_t> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (HostEventInbox)
};
