#include "link/OutstandingRequests.h"

#include <algorithm>
#include <vector>

void OutstandingRequests::asked (const Request& request, int transfer, double sentMs, uint32_t repliesBefore)
{
    if (entries.size() >= maxOutstanding)
        entries.pop_front();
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
    std::vector<size_t> candidates;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].repliesBefore < replyNumber && canAnswer (reply, entries[i].request))
            candidates.push_back (i);

    // A block of the length one request asked for answers that one, not another at the same offset.
    if (reply.subCode == TransferMessages::dataBlock)
    {
        std::vector<size_t> sameLength;
        for (auto i : candidates)
            if (entries[i].request.length == reply.blockLength)
                sameLength.push_back (i);
        if (! sameLength.empty())
            candidates = std::move (sameLength);
    }

    // Requests given up on hold back no answer that is awaited; a reply that names what it answers
    // and can be theirs alone is theirs. A bare refusal names nothing: it may be a given-up request's
    // as well as any other's, so all stay in line and it goes to the oldest; taken for the request
    // outstanding only when that is all it could answer.
    const bool bareRefusal = ! reply.hasObject && reply.subCode == TransferMessages::refusal;
    if (! bareRefusal)
    {
        const auto given = std::stable_partition (candidates.begin(), candidates.end(), [this] (size_t i) { return entries[i].awaited; });
        if (given != candidates.begin())
            candidates.erase (given, candidates.end());
    }
    if (candidates.empty())
        return Answer::unasked;

    const bool onlyCurrent = current != nullptr
        && std::all_of (candidates.begin(), candidates.end(), [&] (size_t i)
                        { return entries[i].awaited && entries[i].transfer == transfer && entries[i].request == *current; });

    // The oldest it can answer: the requests outstanding now were sent after every other.
    const auto taken = entries[candidates.front()];
    entries.erase (entries.begin() + (long) candidates.front());
    if (onlyCurrent)
        return Answer::current;
    return taken.transfer == transfer ? Answer::earlierOfThisTransfer : Answer::earlierTransfer;
}

int OutstandingRequests::lengthOfItsOwn (const Request& wanted, int transfer) const
{
    auto taken = [&] (int length)
    {
        return std::any_of (entries.begin(), entries.end(), [&] (const Entry& e)
        {
            return e.transfer != transfer && e.request.kind == Kind::block && e.request.typeCode == wanted.typeCode
                && e.request.objectId == wanted.objectId && e.request.offset == wanted.offset && e.request.length == length;
        });
    };
    int length = wanted.length;
    while (length > 0 && taken (length))
        --length;
    return length;
}

bool OutstandingRequests::earlierAskedAfter (const Request& request, int transfer, double ms) const
{
    return std::any_of (entries.begin(), entries.end(), [&] (const Entry& e)
    {
        return e.transfer != transfer && e.awaited && e.request == request && e.sentMs > ms;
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

void OutstandingRequests::forgetOlderThan (double ms)
{
    entries.erase (std::remove_if (entries.begin(), entries.end(), [ms] (const Entry& e) { return e.sentMs < ms; }), entries.end());
}
