#pragma once

#include "link/ZeroedSlots.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// The hand-off from every sender (the audio thread, host parameter threads, the MIDI input thread,
// the message thread) to the port controller's send thread: records of plain bytes with a time stamp,
// in fixed storage allocated once. Writing a record claims as many slots as it needs with one
// compare-and-swap and never waits or allocates; when the queue is full the new record is dropped and
// counted. Records leave in the order their slots were claimed, so what one thread sends keeps its order.
// One reader only: the send thread.
//
// Some of the slots are set aside for messages that end a sound (MidiBytes::endsSound): every claim,
// a run's too, leaves them free for those, so a flood of anything else cannot take them and a
// note-off still finds room behind it.
class OutputSendQueue
{
public:
    enum class Kind : uint8_t
    {
        message,        // one MIDI message, bytes as they go out
        parameter,      // a host parameter change to build into messages on the send thread
        channelValue,   // a per-channel program select for the 100 ms window
        endWindow       // ends the window now
    };

    struct Header
    {
        Kind kind;
        uint8_t flags;
        uint16_t reserved;
        uint32_t length;     // payload bytes
        double stamp;        // milliseconds on the high-resolution counter
    };

    static constexpr size_t slotBytes = 24;
    static constexpr size_t firstSlotPayload = slotBytes - sizeof (Header);
    static constexpr size_t defaultCapacity = 16384;   // slots: over a second of dense MIDI
    static constexpr size_t defaultReserve = 4096;     // for endings: more than a note-off per note and channel

    explicit OutputSendQueue (size_t capacityInSlots = defaultCapacity, size_t reservedForEndings = 0);

    // False when the record does not fit (it is dropped and counted), or when it is a message and
    // messages are not being accepted. A record fits when, claimed, it leaves leaveFree slots free
    // besides the reserve; a message that ends a sound may use the reserve.
    bool push (Kind kind, double stamp, const void* payload, size_t length, uint8_t flags = 0,
               size_t leaveFree = 0) noexcept;

    // A writer that hands over a run of messages at once (the audio thread's block) claims them with one
    // compare-and-swap: it looks where the next claim starts and how many slots are free from there,
    // admits message by message what goes (under the rule push keeps), claims the run at the position
    // it saw, and writes the records into it in order. The claim fails when another writer claimed
    // meanwhile (look again and admit again) or when messages are not being accepted.
    class Run
    {
    public:
        // Whether a message goes in the run, leaving leaveFree slots free besides the reserve; counted
        // in when it does. The reserve is open to it only when it ends a sound and the writer lets it
        // (mayUseReserve: not a repeated note-off, which ends nothing).
        bool admit (const uint8_t* message, size_t length, size_t leaveFree, bool mayUseReserve = true) noexcept;

        bool isAccepting() const noexcept   { return accepting; }
        size_t slots() const noexcept       { return taken; }
        uint64_t start() const noexcept     { return position; }

    private:
        friend class OutputSendQueue;
        uint64_t position = 0;
        size_t freeSlots = 0;   // never more than are free: the reader may have freed more since
        size_t reserve = 0, capacity = 0, taken = 0;
        bool accepting = false;
    };
    Run beginRun() const noexcept;
    bool claim (const Run& run) noexcept;
    // Writes one record into claimed slots from position on; returns the slots it used.
    size_t writeClaimed (uint64_t position, Kind kind, double stamp, const void* payload, size_t length,
                         uint8_t flags = 0) noexcept;
    void countDropped (uint64_t count) noexcept { dropped.fetch_add (count, std::memory_order_relaxed); }

    // The reader's side: takes the oldest complete record, copying its payload into the reader's buffer.
    bool pop (Header& header, std::vector<uint8_t>& payload);

    static size_t slotsFor (size_t length) noexcept
    {
        return length <= firstSlotPayload ? 1 : 1 + (length - firstSlotPayload + slotBytes - 1) / slotBytes;
    }

    size_t capacity() const noexcept            { return numSlots; }

    // Slots free now besides the reserve (any thread; the reader may free more meanwhile).
    size_t roomBesidesReserve() const noexcept
    {
        const auto read = readPosition();   // first: the claimed position read after it is never behind it
        const auto used = (size_t) (claimedPosition() - read);
        return used + numReserved < numSlots ? numSlots - numReserved - used : 0;
    }
    uint64_t numDropped() const noexcept        { return dropped.load (std::memory_order_relaxed); }

    // Whether messages are taken (while an output is open). Switched with the same atomic that claims
    // positions, so a message is either refused or claimed before the switch: once it is off, waiting
    // for the claimed position to be read covers every message that was taken.
    void setAcceptingMessages (bool accept) noexcept
    {
        if (accept)
            tail.fetch_and (~closedBit, std::memory_order_acq_rel);
        else
            tail.fetch_or (closedBit, std::memory_order_acq_rel);
    }

    // Positions claimed and positions read: a writer waits for what it wrote by waiting until the read
    // position passes the claimed one it saw.
    uint64_t claimedPosition() const noexcept   { return tail.load (std::memory_order_acquire) & ~closedBit; }
    uint64_t readPosition() const noexcept      { return head.load (std::memory_order_acquire); }
    bool isEmpty() const noexcept               { return readPosition() == claimedPosition(); }

private:
    // turn: the slot's sequence number less its index, so fresh zeroed storage is ready (ZeroedSlots).
    struct Slot
    {
        std::atomic<uint64_t> turn;
        uint8_t bytes[slotBytes];
    };
    uint64_t sequenceOf (size_t index) const noexcept        { return slots[index].turn.load (std::memory_order_acquire) + index; }
    void setSequence (size_t index, uint64_t seq) noexcept    { slots[index].turn.store (seq - index, std::memory_order_release); }

    static constexpr uint64_t closedBit = 1ull << 63;
    const size_t numSlots, mask, numReserved;
    ZeroedSlots<Slot> slots;
    alignas (64) std::atomic<uint64_t> tail { closedBit };
    alignas (64) std::atomic<uint64_t> head { 0 };
    std::atomic<uint64_t> dropped { 0 };
};
