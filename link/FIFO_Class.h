#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <deque>
#include <vector>

#include "link/OutstandingRequests.h"

// The record of the one object transfer with the keyboard: what is fetched, where the fetch stands,
// the bytes assembled so far, and the keyboard's status replies.
//
// Replies are stored on the MIDI input thread and read on the message thread. They are kept in
// order in a small queue under a lock, so a reply that arrives before the message thread has read
// the previous one never replaces it; change messages coalesce, so a listener takes every waiting
// reply when it runs. Ends of transfers are counted, so a listener that wants the end sees it even
// when a late reply has changed the state code again before it ran.
class FIFO_Class : public juce::Component,
                   public juce::ChangeBroadcaster
{
public:
    enum TransferMode { modeRange = 786, modeSingle = 787 };
    enum TransferStateCode { stateReset = 13, stateReplyStored = 2012 };
    static constexpr size_t maxPendingReplies = 256;

    FIFO_Class() = default;
    ~FIFO_Class() override = default;

    // A received message without its leading F0 (F7 last): queued, kept as the last reply, state 2012.
    void storeStatusReply (const uint8_t* message, size_t size);
    void storeStatusReply (const std::vector<uint8_t>& message)  { storeStatusReply (message.data(), message.size()); }

    // Ends the transfer: not armed, nothing assembled, state 13. The range and mode stay.
    void resetTransferState();

    // Arms the record for a range (or one object); the caller sends the first request itself.
    // Replies still queued from before belong to an earlier exchange and are dropped.
    void armTransfer (int typeCode, int firstId, int lastId, int mode);

    // One transfer at a time: whoever runs one claims the record first and releases it at the end.
    bool claim (const void* holder) noexcept
    {
        const void* none = nullptr;
        return transferHolder.compare_exchange_strong (none, holder) || none == holder;
    }
    void release (const void* holder) noexcept
    {
        const void* expected = holder;
        transferHolder.compare_exchange_strong (expected, nullptr);
    }
    bool isClaimed() const noexcept  { return transferHolder.load() != nullptr; }

    // The oldest reply not yet taken; false when none waits. number: where it came among all the
    // replies stored (the first is 1), to be compared with getStoredCount() taken earlier.
    bool takeReply (std::vector<uint8_t>& reply, uint32_t* number = nullptr);
    size_t getPendingReplyCount() const;
    std::vector<uint8_t> getReplyBlock() const;
    int getTransferState() const noexcept          { return transferState.load(); }
    // How many times a transfer has ended; a listener compares it with the count it last saw.
    uint32_t getTransferEndCount() const noexcept  { return transferEnds.load(); }
    // How many replies have been stored since the record was made.
    uint32_t getStoredCount() const noexcept       { return storedReplies.load(); }

    // The transfer fields, driven by the bulk receive engine on the message thread.
    int transferLastId = 0;
    int transferFirstId = 0;
    int transferMode = 0;
    bool transferActive = false;
    int transferId = 0;
    int transferTypeCode = 0;
    int transferLength = 0;
    int transferOffset = 0;
    int expectedSize = 0;
    std::vector<uint8_t> assembledData;
    // The requests of every transfer on this record that the keyboard has not answered yet: whoever
    // runs the next transfer must not take their late replies for its own.
    OutstandingRequests outstanding;

private:
    mutable juce::CriticalSection replyLock;
    std::vector<uint8_t> replyBlock;
    std::deque<std::vector<uint8_t>> pendingReplies;
    std::atomic<int> transferState { 0 };
    std::atomic<uint32_t> transferEnds { 0 };
    std::atomic<uint32_t> storedReplies { 0 };
    std::atomic<const void*> transferHolder { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FIFO_Class)
};
