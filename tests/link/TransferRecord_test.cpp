/*
 * Checks FIFO_Class as a transfer record. Status replies stored before the message thread runs
 * queue up in arrival order, and a change listener drains them on that thread; arming and
 * resetting a transfer each rewrite only their own fields. StateListener registers in its
 * constructor and unregisters in its destructor, so it must not outlive the record it watches.
 * Each callback logs the transfer state and empties the reply queue.
 */
#include <gtest/gtest.h>

#include "link/FIFO_Class.h"
#include "support/TestSupport.h"

namespace
{
    using Bytes = std::vector<uint8_t>;

    struct StateListener : juce::ChangeListener
    {
        explicit StateListener (FIFO_Class& r) : record (r) { record.addChangeListener (this); }
        ~StateListener() override { record.removeChangeListener (this); }
        // The loop drains every queued reply, because juce change broadcasts coalesce and one
        // callback may stand for several stores; taking one reply per call would leave the rest
        // behind.
        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            ++calls;
            states.push_back (record.getTransferState());
            Bytes reply;
            while (record.takeReply (reply))
                replies.push_back (reply);
        }
        FIFO_Class& record;
        int calls = 0;
        std::vector<int> states;
        std::vector<Bytes> replies;
    };
}

TEST (TransferRecord, RepliesQueueInOrderAndLastOneIsKept)
{
    FIFO_Class record;
    EXPECT_EQ (record.getTransferState(), 0);
    StateListener listener (record);

    // An acknowledgement and a stray message arrive before the message thread runs: the reply
    // the engine waits for is not overwritten, all three arrive in order.
    const Bytes a { 0x07, 0x46, 0x01, 0x00, 0x5A, 1, 0xF7 }, b { 0x07, 0x46, 0x01, 0x00, 0x5A, 2, 0xF7 },
                c { 0x07, 0x46, 0x01, 0x00, 0x5A, 3, 0xF7 };
    record.storeStatusReply (a);
    record.storeStatusReply (b);
    record.storeStatusReply (c);
    // The state changes as soon as a reply is stored. getReplyBlock holds only the newest reply,
    // while the queue keeps all three.
    EXPECT_EQ (record.getTransferState(), 2012);
    EXPECT_EQ (record.getReplyBlock(), c);
    EXPECT_EQ (record.getPendingReplyCount(), 3u);

    // The listener only runs once the message loop is pumped. If pumpUntil gives up, the queued
    // replies were never taken, so the checks after it are meaningless.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return listener.calls > 0; }));
    EXPECT_EQ (listener.replies, (std::vector<Bytes> { a, b, c }));
    EXPECT_EQ (record.getPendingReplyCount(), 0u);

    // A record nobody reads stays bounded, keeping the newest.
    for (size_t i = 0; i < FIFO_Class::maxPendingReplies + 10; ++i)
        record.storeStatusReply (Bytes { (uint8_t) (i & 0x7F) });
    // With maxPendingReplies + 10 stores and no reader, the count stops at the bound rather than
    // growing.
    EXPECT_EQ (record.getPendingReplyCount(), FIFO_Class::maxPendingReplies);
}

TEST (TransferRecord, ArmAndResetTouchOnlyTheirFields)
{
    FIFO_Class record;
    record.storeStatusReply (Bytes { 1 });
    // Arming sets both the current id and the first id to 5, and the last id to 9. It also drops
    // the one reply stored just above.
    record.armTransfer (138, 5, 9, FIFO_Class::modeRange);
    EXPECT_TRUE (record.transferActive);
    EXPECT_EQ (record.transferId, 5);
    EXPECT_EQ (record.transferFirstId, 5);
    EXPECT_EQ (record.transferLastId, 9);
    EXPECT_EQ (record.transferTypeCode, 138);
    EXPECT_EQ (record.transferMode, 786);
    EXPECT_EQ (record.getPendingReplyCount(), 0u);     // replies from before the request are stale

    // These fields are set by hand so the reset can be seen to clear expectedSize and the active
    // flag while leaving the ids, offset and mode alone. Each reset also counts one transfer end.
    record.transferId = 7;
    record.expectedSize = 400;
    record.transferOffset = 64;
    record.resetTransferState();
    EXPECT_FALSE (record.transferActive);
    EXPECT_EQ (record.expectedSize, 0);
    EXPECT_EQ (record.getTransferState(), 13);
    EXPECT_EQ (record.transferMode, 786);
    EXPECT_EQ (record.transferId, 7);
    EXPECT_EQ (record.transferFirstId, 5);
    EXPECT_EQ (record.transferLastId, 9);
    EXPECT_EQ (record.transferOffset, 64);
    EXPECT_EQ (record.getTransferEndCount(), 1u);
}
