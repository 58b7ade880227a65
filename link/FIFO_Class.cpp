/*
 * Buffers the keyboard's status replies under a lock for the transfer engine, broadcasting a
 * change after each stored reply and each reset so that listeners handle both on the message
 * thread.
 */
#include "link/FIFO_Class.h"

void FIFO_Class::storeStatusReply (const uint8_t* message, size_t size)
{
    {
        const juce::ScopedLock sl (replyLock);
        // replyBlock keeps a copy of the latest reply even after its queue entry has been taken.
        replyBlock.assign (message, message + size);
        // A record nobody reads (no transfer running) must not grow without end: the oldest goes.
        if (pendingReplies.size() >= maxPendingReplies)
            pendingReplies.pop_front();
        pendingReplies.push_back (replyBlock);
        transferState = stateReplyStored;
        // Counts every reply ever stored, dropped ones included, so takeReply can number the one
        // it hands out.
        ++storedReplies;
    }
    // The change message goes out after the lock is released.
    sendChangeMessage();
}

void FIFO_Class::resetTransferState()
{
    transferActive = false;
    expectedSize = 0;
    {
        const juce::ScopedLock sl (replyLock);
        transferState = stateReset;
        ++transferEnds;
    }
    sendChangeMessage();
}

void FIFO_Class::armTransfer (int typeCode, int firstId, int lastId, int mode)
{
    transferActive = true;
    transferId = firstId;
    transferTypeCode = typeCode;
    transferOffset = 0;
    transferFirstId = firstId;
    transferLastId = lastId;
    transferMode = mode;

    const juce::ScopedLock sl (replyLock);
    // Replies left from before arming are discarded so the new transfer starts on an empty queue;
    // storedReplies is not reset.
    pendingReplies.clear();
}

bool FIFO_Class::takeReply (std::vector<uint8_t>& reply, uint32_t* number)
{
    const juce::ScopedLock sl (replyLock);
    if (pendingReplies.empty())
        return false;
    // The queue holds the newest replies stored, in order.
    if (number != nullptr)
        *number = storedReplies.load() - (uint32_t) pendingReplies.size() + 1;
    reply = std::move (pendingReplies.front());
    pendingReplies.pop_front();
    return true;
}

size_t FIFO_Class::getPendingReplyCount() const
{
    const juce::ScopedLock sl (replyLock);
    return pendingReplies.size();
}

std::vector<uint8_t> FIFO_Class::getReplyBlock() const
{
    const juce::ScopedLock sl (replyLock);
    return replyBlock;
}
