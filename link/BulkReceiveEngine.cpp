#include "link/BulkReceiveEngine.h"
#include "link/roles/ReceiveTarget.h"
#include "model/RV8Class.h"

namespace
{
    constexpr int algorithmTypeCode = 149;
    constexpr int effectChainTypeCode = 156;
    constexpr int checkIntervalMs = 100;
}

BulkReceiveEngine::Link BulkReceiveEngine::linkOf (ReceiveTarget& target, MillisecondClock& clock)
{
    return target.receiveLink (clock);
}

BulkReceiveEngine::BulkReceiveEngine (ReceiveTarget& target, MillisecondClock& clock, int timeout)
    : BulkReceiveEngine (linkOf (target, clock), timeout)
{
}

BulkReceiveEngine::BulkReceiveEngine (Link l, int timeout) : link (std::move (l)), timeoutMs (timeout)
{
    link.record.addChangeListener (this);
}

BulkReceiveEngine::~BulkReceiveEngine()
{
    onProgress = nullptr;
    onObject = nullptr;
    onFinished = nullptr;
    cancel();
    link.record.removeChangeListener (this);
    stopRouting();
}

bool BulkReceiveEngine::isReceivableType (int typeCode) noexcept
{
    switch (typeCode)
    {
        case 103: case 112: case 133: case 138: case 149: case 155: case 156: case 158: case 163: case 164: case 168:
            return true;
        default:
            return false;
    }
}

int BulkReceiveEngine::lastIdOf (int typeCode) noexcept
{
    return typeCode == effectChainTypeCode ? 8192 : 8191;
}

bool BulkReceiveEngine::startRange (int typeCode, int first, int last)
{
    return start (typeCode, first, last, FIFO_Class::modeRange);
}

bool BulkReceiveEngine::startSingle (int typeCode, int objectId)
{
    return start (typeCode, objectId, objectId, FIFO_Class::modeSingle);
}

bool BulkReceiveEngine::start (int typeCode, int first, int last, int m)
{
    if (isRunning() || ! isReceivableType (typeCode) || first < 1 || last < first || last > lastIdOf (typeCode))
        return false;
    if (! link.record.claim (this))
        return false;
    holdsRecord = true;

    // Replies that came in between transfers answer earlier requests: they go, and so do those requests.
    retireWaitingReplies();
    transfer = link.record.outstanding.beginTransfer();

    // Armed and routed before the first request leaves, so the quickest reply finds its way.
    mode = m;
    link.record.armTransfer (typeCode, first, last, m);
    link.routing = true;

    progress = {};
    progress.typeCode = typeCode;
    progress.first = first;
    progress.last = last;
    progress.status = Status::running;
    outcomes.clear();
    silentObjects = 0;

    startTimer (checkIntervalMs);
    requestInfo (first);
    return true;
}

void BulkReceiveEngine::cancel()
{
    if (! isRunning())
        return;
    phase = Phase::none;
    progress.status = Status::cancelled;
    stopTimer();
    retireWaitingReplies();
    link.record.resetTransferState();
    stopRouting();
    saveBank();
    notifyProgress();
}

void BulkReceiveEngine::retireWaitingReplies()
{
    std::vector<uint8_t> reply;
    uint32_t number = 0;
    while (link.record.takeReply (reply, &number))
        if (const auto parsed = TransferMessages::parse (reply.data(), reply.size()))
            link.record.outstanding.answer (*parsed, transfer, nullptr, number);
}

void BulkReceiveEngine::saveBank()
{
    if (link.saveBank)
        progress.unsaved = ! link.saveBank (progress.typeCode);
}

void BulkReceiveEngine::stopRouting()
{
    if (! holdsRecord)
        return;
    holdsRecord = false;
    link.routing = false;
    link.record.release (this);
}

//======================================================================================================
void BulkReceiveEngine::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &link.record)
        return;

    // Change messages coalesce: take every reply that waits, whatever the record's state code says.
    // Only the transfer's own replies tell that the keyboard answers; of those, only the answer to
    // the request outstanding is taken. A reply still waiting here after one of them led to the next
    // request came before that request went out: its number tells so.
    std::vector<uint8_t> reply;
    uint32_t number = 0;
    while (holdsRecord && isRunning() && link.record.takeReply (reply, &number))
    {
        const auto parsed = TransferMessages::parse (reply.data(), reply.size());
        if (! parsed)
            continue;
        const bool awaiting = phase == Phase::awaitingInfo || phase == Phase::awaitingBlock;
        const auto answer = link.record.outstanding.answer (*parsed, transfer, awaiting ? &asked : nullptr, number);
        using Answer = OutstandingRequests::Answer;
        if (answer == Answer::current || answer == Answer::currentOrCopy || answer == Answer::earlierOfThisTransfer)
            heardFromKeyboard();
        const bool sinceAsked = awaiting && number > repliesBeforeAsked;
        if (answer == Answer::current)
            handleReply (*parsed);
        else if (answer == Answer::currentOrCopy)
            sendRequest();   // it may be the refusal before it, come twice: the answer to the same request asked again tells
        else if (phase == Phase::settling && ! awaitsEarlierTransfer())
            sendRequest();
        else if (sinceAsked && parsed->subCode == TransferMessages::refusal && ! parsed->hasObject)
            unclearRefusal = true;   // it could be ours as well as another's: the object waits on for one that is clear
        else if (sinceAsked && answer != Answer::unasked && answersTheQuestionAsked (*parsed))
        {
            // The answer to our question paid an earlier transfer's request for the same, which still
            // owed it. Either that one's answer came late and ours follows, or it was lost and this
            // was ours: asked again at once, the keyboard answers both ways without a time-out.
            heardFromKeyboard();
            sendRequest();
        }
    }
}

void BulkReceiveEngine::handleReply (const TransferMessages::Reply& reply)
{
    switch (reply.subCode)
    {
        case TransferMessages::objectInfo: handleInfo (reply);    break;
        case TransferMessages::dataBlock:  handleBlock (reply);   break;
        case TransferMessages::refusal:    handleRefusal (reply); break;
        default:                           break;   // acknowledgements and the unknown change nothing
    }
}

bool BulkReceiveEngine::answersCurrent (const TransferMessages::Reply& reply) const noexcept
{
    return reply.typeCode == progress.typeCode && reply.objectId == progress.objectId;
}

bool BulkReceiveEngine::answersTheQuestionAsked (const TransferMessages::Reply& reply) const noexcept
{
    if (phase == Phase::awaitingInfo)
        return OutstandingRequests::canAnswer (reply, asked);
    return phase == Phase::awaitingBlock && reply.subCode == TransferMessages::dataBlock
        && OutstandingRequests::canAnswer (reply, asked) && reply.blockLength == asked.length;
}

void BulkReceiveEngine::handleInfo (const TransferMessages::Reply& reply)
{
    if (phase != Phase::awaitingInfo || ! answersCurrent (reply))
        return;   // stale, doubled or for another object

    nameBlock = reply.nameBlock;
    progress.name = juce::String (juce::CharPointer_ASCII ((const char*) nameBlock.data()), nameBlock.size());
    expectedSize = reply.sizeOrOffset;
    assembled.clear();
    progress.received = 0;
    progress.expected = expectedSize;

    if (expectedSize == 0)
    {
        // Nothing to fetch: a request for no bytes would never be answered.
        if (mode == FIFO_Class::modeSingle)
        {
            endObject (Result::failed, "empty");
            return;
        }
        if (auto* bank = link.model.getBank (progress.typeCode))
            bank->store.removeObject (progress.objectId);
        endObject (Result::empty, "empty");
        return;
    }
    requestBlock();
}

void BulkReceiveEngine::handleBlock (const TransferMessages::Reply& reply)
{
    if (phase != Phase::awaitingBlock || ! answersCurrent (reply) || reply.sizeOrOffset != (int) assembled.size())
        return;   // a stale or doubled block: each offset is taken once, in order

    if (reply.blockLength <= 0 || reply.data.empty())
    {
        endObject (Result::failed, "empty block");
        return;
    }
    if (reply.blockLength > requestedLength)
    {
        endObject (Result::failed, "block too long");
        return;
    }
    if ((int) reply.data.size() < reply.blockLength)
    {
        endObject (Result::failed, "block too short");
        return;
    }

    assembled.insert (assembled.end(), reply.data.begin(), reply.data.begin() + reply.blockLength);
    link.record.transferLength = reply.blockLength;
    progress.received = (int) assembled.size();

    if ((int) assembled.size() == expectedSize)
        storeObject();
    else
        requestBlock();
}

void BulkReceiveEngine::handleRefusal (const TransferMessages::Reply& reply)
{
    // A refusal that names another object is stale; a bare one comes here only when it can answer
    // nothing but the request outstanding.
    if (phase == Phase::none || (reply.hasObject && ! answersCurrent (reply)))
        return;

    // A refused number is gone from the keyboard: in a range its local copy goes too. A refused
    // read-back, or a refused block of an object the keyboard has just described, fails instead.
    if (phase == Phase::awaitingInfo && mode == FIFO_Class::modeRange)
    {
        if (auto* bank = link.model.getBank (progress.typeCode))
            bank->store.removeObject (progress.objectId);
        endObject (Result::absent, "refused");
        return;
    }
    endObject (Result::failed, "refused");
}

//======================================================================================================
void BulkReceiveEngine::requestInfo (int objectId)
{
    if (objectId > progress.last)
    {
        finish();
        return;
    }
    link.record.transferId = objectId;
    link.record.transferTypeCode = progress.typeCode;
    progress.objectId = objectId;
    progress.name.clear();
    progress.received = progress.expected = 0;
    expectedSize = 0;
    nameBlock.clear();
    assembled.clear();

    asked = { OutstandingRequests::Kind::info, progress.typeCode, objectId };
    request = TransferMessages::objectInfoRequest (progress.typeCode, objectId);
    retried = false;
    heard = false;
    unclearRefusal = false;
    askWhenFree();
}

void BulkReceiveEngine::requestBlock()
{
    const int offset = (int) assembled.size();
    asked = { OutstandingRequests::Kind::block, progress.typeCode, progress.objectId, offset,
              juce::jmin (TransferMessages::maxBlockLength, expectedSize - offset) };
    link.record.expectedSize = expectedSize;
    link.record.transferOffset = offset;
    retried = false;
    askWhenFree();
}

void BulkReceiveEngine::askWhenFree()
{
    if (awaitsEarlierTransfer())
    {
        phase = Phase::settling;
        notifyProgress();
        return;
    }
    sendRequest();
}

bool BulkReceiveEngine::awaitsEarlierTransfer()
{
    auto& outstanding = link.record.outstanding;
    const double now = link.clock.millisecondCounterHiRes();
    // Information: awaited as long as the engine awaits its own replies before it asks again.
    if (asked.kind == OutstandingRequests::Kind::info)
        return outstanding.earlierAskedAfter (asked, transfer, now - timeoutMs);

    // A block: an earlier transfer's late block of this object would read like the answer if it were
    // asked in the same form, however late it comes. A form of its own tells them apart (the blocks
    // after it follow from where this one ends; one that starts earlier fetches a few bytes again).
    const int offset = (int) assembled.size();
    const OutstandingRequests::Request wanted { asked.kind, asked.typeCode, asked.objectId, offset,
                                                juce::jmin (TransferMessages::maxBlockLength, expectedSize - offset) };
    const auto own = outstanding.formOfItsOwn (wanted, transfer, expectedSize, now - formHeldMs());
    if (own.length == 0)
        return true;
    asked = own;
    requestedLength = own.length;
    assembled.resize ((size_t) own.offset);
    progress.received = own.offset;
    link.record.transferOffset = own.offset;
    request = TransferMessages::transferRequest (progress.typeCode, progress.objectId, own.offset, own.length);
    return false;
}

void BulkReceiveEngine::sendRequest()
{
    phase = asked.kind == OutstandingRequests::Kind::info ? Phase::awaitingInfo : Phase::awaitingBlock;
    waitStartMs = link.clock.millisecondCounterHiRes();
    firstSentMs = waitStartMs;
    lastActivity = link.activity ? link.activity() : 0;
    notifyProgress();
    ++requestsSent;
    repliesBeforeAsked = link.record.getStoredCount();
    // Without an output nothing can arrive: the transfer ends at once instead of timing out on
    // every number of the range.
    if (! link.send (request))
    {
        endObject (Result::failed, "not sent", Then::endTransfer);
        return;
    }
    link.record.outstanding.asked (asked, transfer, waitStartMs, repliesBeforeAsked);
}

void BulkReceiveEngine::checkTimeout()
{
    if (! isRunning() || phase == Phase::none)
        return;
    if (phase == Phase::settling)
    {
        if (! awaitsEarlierTransfer())
            sendRequest();
        return;
    }

    const double now = link.clock.millisecondCounterHiRes();
    const uint32_t activity = link.activity ? link.activity() : 0;
    if (activity != lastActivity)
    {
        lastActivity = activity;
        waitStartMs = now;
    }
    const bool quietTooLong = now - waitStartMs >= timeoutMs;
    const bool waitedTooLong = now - firstSentMs >= (double) timeoutMs * longestWaitInTimeouts;
    if (! quietTooLong && ! waitedTooLong)
        return;

    if (! retried)
    {
        retried = true;
        sendRequest();
        return;
    }
    // Nothing waits for it any more; should it come still, it pays its debt and tells that the
    // keyboard answers. A question whose answers may have gone to older requests is settled: its
    // own answers may have been those, and a bare refusal that follows belongs to the next one.
    link.record.outstanding.giveUp (asked, transfer);
    if (unclearRefusal)
        link.record.outstanding.settle (asked, transfer);
    if (! heard)
        ++silentObjects;
    const bool silentTooLong = silentObjects >= silentObjectsToStop;
    // A refusal that could have been its own or an earlier request's takes nothing away: the local
    // copy stays, and the user is told the keyboard's answer was not clear.
    const juce::String reason = unclearRefusal ? "unclear refusal" : "no answer";
    if (silentTooLong)
        endObject (Result::failed, reason, Then::endTransfer, Status::noAnswer);
    else
        endObject (Result::failed, reason);
}

void BulkReceiveEngine::storeObject()
{
    juce::MemoryBlock image;
    if (progress.typeCode != algorithmTypeCode)
        image.append (nameBlock.data(), nameBlock.size());
    image.append (assembled.data(), assembled.size());

    auto* bank = link.model.getBank (progress.typeCode);
    const bool stored = bank != nullptr && bank->store.replaceObject (progress.objectId, image);
    endObject (stored ? Result::stored : Result::failed, stored ? juce::String() : juce::String ("not stored"));
}

void BulkReceiveEngine::endObject (Result result, const juce::String& reason, Then then, Status ending)
{
    phase = Phase::none;
    ObjectOutcome outcome { progress.typeCode, progress.objectId, result, reason };
    outcomes.push_back (outcome);
    switch (result)
    {
        case Result::stored: ++progress.stored; break;
        case Result::absent: ++progress.absent; break;
        case Result::empty:  ++progress.empty; break;
        case Result::failed: ++progress.failed; break;
    }
    // What showed the copy that went shows it gone before anyone hears of the outcome.
    if ((result == Result::absent || result == Result::empty) && link.removed)
        link.removed (progress.typeCode, progress.objectId);
    if (onObject)
        onObject (outcome);

    if (mode == FIFO_Class::modeSingle || then == Then::endTransfer)
        finish (ending);
    else
        requestInfo (progress.objectId + 1);
}

void BulkReceiveEngine::finish (Status ending)
{
    phase = Phase::none;
    progress.status = ending;
    stopTimer();
    link.record.resetTransferState();
    link.record.transferId = 0;
    link.record.outstanding.giveUpAll (transfer);
    stopRouting();
    saveBank();
    notifyProgress();
    if (onFinished)
        onFinished();
}

void BulkReceiveEngine::notifyProgress()
{
    if (onProgress)
        onProgress();
}

//======================================================================================================
juce::String BulkReceiveEngine::describe (const Progress& p)
{
    if (p.name.isEmpty())
        return "Checking...  ID#: " + juce::String (p.objectId);
    return "Receiving ID#: " + juce::String (p.objectId) + " " + p.name;
}

juce::String BulkReceiveEngine::describe (const ObjectOutcome& o)
{
    const auto id = "ID " + juce::String (o.objectId);
    switch (o.result)
    {
        case Result::stored: return id + " stored";
        case Result::absent: return id + " " + (o.reason.isEmpty() ? juce::String ("refused") : o.reason);
        case Result::empty:  return id + " empty";
        case Result::failed: return id + ": " + (o.reason.isEmpty() ? juce::String ("failed") : o.reason);
    }
    return id;
}

juce::String BulkReceiveEngine::describeSaving (const Progress& p)
{
    return p.unsaved ? juce::String ("The bank file could not be written") : juce::String();
}

juce::String BulkReceiveEngine::summary (const Progress& p)
{
    const auto counts = juce::String (p.stored) + " stored, " + juce::String (p.absent) + " refused, "
                      + juce::String (p.empty) + " empty, " + juce::String (p.failed) + " failed";
    switch (p.status)
    {
        case Status::finished:  return "Done: " + counts;
        case Status::cancelled: return "Cancelled: " + counts;
        case Status::noAnswer:  return "The keyboard does not answer: " + counts;
        case Status::running:   return describe (p);
        case Status::idle:      break;
    }
    return {};
}
