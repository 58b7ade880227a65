#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "link/TransferMessages.h"

// The bulk transfer requests the keyboard has not answered yet, of every transfer on the record,
// oldest first. The keyboard answers each request once, but a reply carries no more than what it
// answers (the kind, the object and, for a block, its offset and length) and a bare refusal not even
// that: a late answer to a request of a cancelled transfer, or to a request that was asked again after
// a time-out, reads like the answer to the request outstanding now. So each reply is matched here to
// the oldest request it can answer, and only a reply that can answer nothing but the request
// outstanding is taken for it; one that could be another's answers that other (the keyboard answers
// in order). A reply never answers a request asked after it arrived: replies are numbered as the
// record stores them, and each request keeps how many had been stored when it went out. A request
// whose replies would read the same as those of an earlier transfer's request is not sent as it is:
// a block is asked with a length of its own, or waits while no length is free until that earlier
// request is answered or forgotten; an object's information (which has no other form) is asked once
// the earlier request is answered or has waited a time-out; after that its replies are told apart by
// their order alone.
//
// A request given up on (no answer after it was asked again, or left over when its transfer
// finished) is no longer awaited: a reply that names what it answers is not taken for it while
// another that it could answer is awaited, so a lost answer holds back none of the requests after
// it. Its late answer is still told apart where the reply says whose it is, and counts as the
// keyboard answering. A bare refusal says nothing of whose it is: it could be a given-up request's
// too, so it answers the oldest it could answer, given up or not, and is taken for the request
// outstanding only when nothing else asked before it arrived could be its question. A cancelled
// transfer gives up nothing: what it asked is on its way.
//
// Message thread only, like the transfer fields of the record that holds it.
class OutstandingRequests
{
public:
    enum class Kind { info, block };

    struct Request
    {
        Kind kind = Kind::info;
        int typeCode = 0, objectId = 0;
        int offset = 0, length = 0;        // blocks only
        bool operator== (const Request&) const = default;
    };

    // What a reply answers: the request outstanding, an earlier request of the same transfer, a
    // request of an earlier transfer, or nothing that was asked.
    enum class Answer { current, earlierOfThisTransfer, earlierTransfer, unasked };

    // No reply comes later than a transfer's longest wait (see forgetOlderThan); a keyboard that
    // loses replies cannot grow the list without end either: past this many the oldest goes.
    static constexpr size_t maxOutstanding = 64;

    // A number for a new transfer; every request it records carries it.
    int beginTransfer() noexcept  { return ++lastTransfer; }

    // repliesBefore: how many replies the record had stored when the request went out.
    void asked (const Request& request, int transfer, double sentMs, uint32_t repliesBefore);

    // Matches the reply to the oldest request it can answer and retires that request. current: the
    // request outstanding for the transfer, or null when it awaits none. replyNumber: where the reply
    // came among those the record stored (the first is 1); it answers nothing asked after it came.
    // Acknowledgements and replies of other sub-codes answer no request and retire nothing.
    Answer answer (const TransferMessages::Reply& reply, int transfer, const Request* current, uint32_t replyNumber);

    // The longest block, at most wanted.length, that no earlier transfer's unanswered request for the
    // same object and offset asked for (given up or not), so that their late replies cannot be taken
    // for its answer; wanted.length when none collides, 0 when every shorter length is taken too: then
    // the block must wait until those are answered or forgotten.
    int lengthOfItsOwn (const Request& wanted, int transfer) const;

    // Whether an earlier transfer awaits the answer to the same request, asked after the time.
    bool earlierAskedAfter (const Request& request, int transfer, double ms) const;

    // The transfer gave up on the request, or on all it left unanswered when it finished.
    void giveUp (const Request& request, int transfer);
    void giveUpAll (int transfer);

    // Requests sent before the time are forgotten: whatever still comes for them answers nothing.
    void forgetOlderThan (double ms);

    size_t size() const noexcept  { return entries.size(); }

private:
    struct Entry
    {
        Request request;
        int transfer = 0;
        double sentMs = 0.0;
        uint32_t repliesBefore = 0;
        bool awaited = true;
    };

    static bool canAnswer (const TransferMessages::Reply& reply, const Request& request) noexcept;

    std::deque<Entry> entries;
    int lastTransfer = 0;
};
