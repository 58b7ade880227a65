#include "link/OutstandingRequests.h"

#include <algorithm>
#include <optional>
#include <vector>

void OutstandingRequests::asked (const Request& request, int transfer, double sentMs, uint32_t repliesBefore)
{
    // Full: a request whose answer is not coming goes first, else the oldest.
    if (entries.size() >= maxOutstanding)
    {
        const auto dead = std::find_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.dead; });
        entries.erase (dead != entries.end() ? dead : entries.begin());
    }
    entries.push_back ({ request, transfer, sentMs, repliesBefore });
}

bool OutstandingRequests::canAnswer (const TransferMessages::Reply& reply, const Request& request) noexcept
{
    const bool sameObject = reply.typeCode == request.typeCode && reply.objectId == request.objectId;
    switch (reply.subCode)
    {
        case TransferMessages::objectInfo: return request.kind == Kind::info && sameObject;
        case TransferMessages::dataBlock:  return request.kind == Kind::block && sameObject && reply.sizeOrOffset == request.offset;
        case TransferMessages::refusal:    return ! reply.hasObject || sameObject;
        default:                           return false;
    }
}

OutstandingRequests::Answer OutstandingRequests::answer (const TransferMessages::Reply& reply, int transfer, const Request* current,
                                                        uint32_t replyNumber)
{
    // What was asked after the reply came is not its question, however it reads.
    const bool bareRefusal = ! reply.hasObject && reply.subCode == TransferMessages::refusal;
    const auto oldest = [&] (auto&& also) -> std::optional<size_t>
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].repliesBefore < replyNumber && canAnswer (reply, entries[i].request) && also (entries[i]))
                return i;
        return std::nullopt;
    };
    // A block in the very form a request asked for is that request's, the oldest of them: two
    // transfers ask in the same form only once the older one's answer is too late to be coming.
    // Otherwise the keyboard answers in order: the oldest debt the reply can answer is paid,
    // given up or not. A refusal that names nothing is not taken for a settled attempt, nor for a
    // request whose answer is not coming; a named reply that only such a request can have asked is
    // its answer all the same, come out of order.
    std::optional<size_t> paid;
    if (reply.subCode == TransferMessages::dataBlock)
        paid = oldest ([&] (const Entry& e) { return e.request.length == reply.blockLength; });
    if (! paid)
        paid = oldest ([&] (const Entry& e) { return ! e.dead && ! (bareRefusal && e.settled); });
    if (! paid && ! bareRefusal)
        paid = oldest ([] (const Entry&) { return true; });
    if (! paid)
        return Answer::unasked;

    // In order, the answers to what was asked before it would have come first: they are not coming.
    // Such a request stays known as dead, so that no later transfer asks a block in its form.
    const auto taken = entries[*paid];
    if (! taken.dead)
        for (size_t i = 0; i < *paid; ++i)
            entries[i].dead = true;
    entries.erase (entries.begin() + (long) *paid);

    // A refusal naming nothing that follows one paying another question may be its copy.
    const auto sameQuestion = [&] (const Question& q) { return q.transfer == taken.transfer && q.request == taken.request; };
    const bool mayBeACopy = bareRefusal && lastPaidByBareRefusal && ! sameQuestion (*lastPaidByBareRefusal);
    lastPaidByBareRefusal.reset();
    if (bareRefusal)
        lastPaidByBareRefusal = Question { taken.request, taken.transfer };

    if (! taken.dead && current != nullptr && taken.transfer == transfer && taken.request == *current)
    {
        if (mayBeACopy)
            return Answer::currentOrCopy;
        settle (*current, transfer);
        return Answer::current;
    }
    return taken.transfer == transfer ? Answer::earlierOfThisTransfer : Answer::earlierTransfer;
}

bool OutstandingRequests::taken (const Request& form, int transfer, double heldSinceMs) const
{
    return std::any_of (entries.begin(), entries.end(), [&] (const Entry& e)
    {
        return e.transfer != transfer && e.sentMs >= heldSinceMs && e.request.kind == Kind::block && e.request.typeCode == form.typeCode
            && e.request.objectId == form.objectId && e.request.offset == form.offset && e.request.length == form.length;
    });
}

OutstandingRequests::Request OutstandingRequests::formOfItsOwn (const Request& wanted, int transfer, int objectSize,
                                                                double heldSinceMs)
{
    // A dead block asked that long ago is forgotten: in order its answer is not coming, and none
    // comes that late out of order. Kept, it would take the answer to the next request in its form.
    std::erase_if (entries, [&] (const Entry& e) { return e.dead && e.request.kind == Kind::block && e.sentMs < heldSinceMs; });

    // The longest free block at the wanted offset; else one that starts a little earlier and still
    // reaches past it, so every block asked brings at least one new byte. Only debts can take a form
    // (at most maxOutstanding of them), so a free one is found within a few steps.
    for (int offset = wanted.offset; offset >= 0 && wanted.offset - offset < TransferMessages::maxBlockLength; --offset)
    {
        Request form = wanted;
        form.offset = offset;
        const int longest = std::min (TransferMessages::maxBlockLength, objectSize - offset);
        for (form.length = offset == wanted.offset ? std::min (wanted.length, longest) : longest;
             form.length > wanted.offset - offset; --form.length)
            if (! taken (form, transfer, heldSinceMs))
                return form;
    }
    Request none = wanted;
    none.length = 0;
    return none;
}

bool OutstandingRequests::earlierAskedAfter (const Request& request, int transfer, double ms) const
{
    return std::any_of (entries.begin(), entries.end(), [&] (const Entry& e)
    {
        return e.transfer != transfer && e.awaited && ! e.dead && ! e.settled && e.request == request && e.sentMs > ms;
    });
}

void OutstandingRequests::giveUp (const Request& request, int transfer)
{
    for (auto& e : entries)
        if (e.transfer == transfer && e.request == request)
            e.awaited = false;
}

void OutstandingRequests::giveUpAll (int transfer)
{
    for (auto& e : entries)
        if (e.transfer == transfer)
            e.awaited = false;
}

void OutstandingRequests::settle (const Request& request, int transfer)
{
    for (auto& e : entries)
        if (e.transfer == transfer && e.request == request)
            e.settled = true;
}
