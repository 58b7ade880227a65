#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "link/TransferMessages.h"

// The bulk transfer requests the keyboard has not answered yet, of every transfer on the record,
// oldest first. The keyboard answers each request once and in order, but a reply carries no more
// than what it answers (the kind, the object and, for a block, its offset and length) and a bare
// refusal not even that: a late answer to a request of a cancelled transfer, or to a request that
// was asked again after a time-out, reads like the answer to the request outstanding now. So every
// request stays here as a debt until a reply pays it, however late that comes: a request given up
// on still owes its answer. Each reply pays the oldest debt it can answer, and is the answer to the
// request outstanding only when that debt asks the same question (the request itself or an earlier
// attempt at it in the same transfer). A reply never answers a request asked after it arrived:
// replies are numbered as the record stores them, and each request keeps how many had been stored
// when it went out. A block is asked in a form no earlier transfer's debt has (see formOfItsOwn), so
// their late answers cannot pass for its own; an object's information has one form only, and its
// late answers are told apart by their order. So are those of a block whose every form is another's
// debt: it is asked once those debts are too old for their answers to be coming still, and a block
// in that form pays the oldest debt in it first.
//
// The keyboard answers in order, so when a reply pays a request, the requests asked before it that
// are still unpaid will get no answer: they are dead, and a refusal that names nothing is never taken
// for them (so lost answers hold back no number after them). Their blocks' forms stay taken for other
// transfers all the same. Once one attempt at a question has been answered, its other attempts are
// settled: a named answer that still comes for them pays them, but a bare refusal is not taken for
// them, so a missed reply costs the one time-out that asked again and not one for every number after
// it. For the same reason a question that ends without a clear answer, because the refusals that came
// could as well have answered older requests, is settled too.
//
// A reply may come twice. A named one tells what it answers; a refusal that names nothing, coming
// after one that paid another question, may be that one's copy: it is the answer to the request
// outstanding only once that was asked again (see Answer::currentOrCopy).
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
    // request of an earlier transfer, or nothing that was asked. currentOrCopy: a refusal naming
    // nothing that reads as the answer to the request outstanding but may be the copy of the refusal
    // before it, which paid another question; it settles nothing, and the request asked again has
    // the answer that tells.
    enum class Answer { current, currentOrCopy, earlierOfThisTransfer, earlierTransfer, unasked };

    // A bound on memory only: a keyboard that loses replies cannot grow the list without end; past
    // this many a dead request goes, else the oldest.
    static constexpr size_t maxOutstanding = 256;

    // A number for a new transfer; every request it records carries it.
    int beginTransfer() noexcept  { return ++lastTransfer; }

    // repliesBefore: how many replies the record had stored when the request went out.
    void asked (const Request& request, int transfer, double sentMs, uint32_t repliesBefore);

    // Pays the oldest debt the reply can answer. current: the request outstanding for the transfer, or
    // null when it awaits none; the reply is its answer when the debt it paid asks the same question,
    // and the other attempts at it are then settled. replyNumber: where the reply came among those the
    // record stored (the first is 1); it answers nothing asked after it came. Acknowledgements and
    // replies of other sub-codes answer no request and pay nothing.
    Answer answer (const TransferMessages::Reply& reply, int transfer, const Request* current, uint32_t replyNumber);

    // Whether the reply reads like an answer to the request.
    static bool canAnswer (const TransferMessages::Reply& reply, const Request& request) noexcept;

    // The block to ask for in place of wanted (offset up to wanted.offset, its length up to what is
    // left of the object from there, objectSize bytes in all), in a form no other transfer's debt
    // asked after heldSinceMs has: the wanted block when none collides, else a shorter one, else one
    // that starts earlier (the bytes from there are fetched again). Length 0 when every form is
    // taken. A debt asked before heldSinceMs holds its form no longer (no answer comes that late),
    // so an object too small for another form is not kept from being received again; such a debt
    // that is dead is forgotten, one that is not still takes its answer first.
    Request formOfItsOwn (const Request& wanted, int transfer, int objectSize, double heldSinceMs);

    // Whether an earlier transfer awaits the answer to the same request, asked after the time.
    bool earlierAskedAfter (const Request& request, int transfer, double ms) const;

    // The transfer gave up on the request, or on all it left unanswered when it finished: it is no
    // longer awaited, but still owes its answer.
    void giveUp (const Request& request, int transfer);
    void giveUpAll (int transfer);

    // The attempts at the request no longer wait for a bare refusal (see above).
    void settle (const Request& request, int transfer);

    size_t size() const noexcept  { return entries.size(); }

private:
    struct Entry
    {
        Request request;
        int transfer = 0;
        double sentMs = 0.0;
        uint32_t repliesBefore = 0;
        bool awaited = true;
        bool settled = false;
        bool dead = false;   // a request asked after it has been answered: its own answer is not coming
    };

    bool taken (const Request& form, int transfer, double heldSinceMs) const;

    std::deque<Entry> entries;
    int lastTransfer = 0;
    // The question the last reply that paid a debt answered, while that reply was a refusal naming
    // nothing: a copy of it may still come.
    struct Question { Request request; int transfer = 0; };
    std::optional<Question> lastPaidByBareRefusal;
};
