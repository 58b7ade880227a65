#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

#include "link/FIFO_Class.h"
#include "link/MillisecondClock.h"
#include "link/TransferMessages.h"

class ReceiveTarget;
class RV8Class;

// Receives objects from the keyboard into the object model's banks: a range of numbers of one kind,
// or one object (the read-back after a write). For each number it asks for the object's size and
// name, fetches the data in blocks of at most 2048 bytes and stores the object; a refused number
// is removed from the local bank.
//
// A reply is taken only when it answers the request outstanding: its kind, object and offset must
// match (a block longer than asked fails the object), and it must pay that request or an earlier
// attempt at it: the keyboard answers in order, so a reply that can answer an older request still
// owed (one asked again after a time-out, given up, or left by a cancelled or finished transfer) pays
// that one, however late it comes, and a block is asked in a form no earlier transfer's request has
// (see OutstandingRequests). So a stale, doubled or mislabelled reply stores nothing. A refusal that
// names no object takes a local copy away only when the oldest request it can answer is the one
// outstanding; one that pays an older request takes nothing: the object waits on for a clear answer
// and, when none comes, fails as "unclear refusal" with its local copy kept. One that follows a
// refusal naming nothing of another number may be that one come twice: it takes nothing either, and
// the number is asked again at once. What is not checked is
// the block's bytes: the check byte of a data reply is not read, so a block damaged on the line
// behind an intact header is stored as it came. A reply that does not come within the time-out is
// asked for once more; then the object fails,
// its local copy stays and the range goes on. The wait restarts whenever anything arrives from the
// keyboard, so a slow line never times out a reply that is still coming; but only the transfer's
// own replies count as the keyboard answering: when a few objects in a row got none, the keyboard
// is not there (or not listening) and the range ends by itself instead of waiting out every number.
//
// When a transfer ends (finished or cancelled) the bank it changed is written to its file, so what
// was received outlives a host that never closes the plug-in; the window is told when that fails.
//
// Message thread only. It arms the transfer record and routes the keyboard's status replies to it
// before it sends anything, and stops routing when it ends, is cancelled or goes away. Time comes
// from an injectable clock; a timer checks the wait, and tests may call checkTimeout themselves.
class BulkReceiveEngine : private juce::ChangeListener,
                          private juce::Timer
{
public:
    // What the engine needs of the controller; tests may wire their own.
    struct Link
    {
        FIFO_Class& record;
        std::atomic<bool>& routing;
        RV8Class& model;
        std::function<bool (const std::vector<uint8_t>&)> send;   // a build-form message
        std::function<uint32_t()> activity;                       // changes whenever the keyboard sends
        MillisecondClock& clock;
        // After a local copy went (refused or empty), on the engine's thread; may be empty.
        std::function<void (int typeCode, int objectId)> removed = {};
        // Writes the bank of a kind to its file when it changed; false when that failed. None: the
        // banks stay in memory only.
        std::function<bool (int typeCode)> saveBank = {};
    };

    static Link linkOf (ReceiveTarget& target, MillisecondClock& clock = MillisecondClock::system());

    // absent: refused, so its local copy went; empty: described with no bytes, the keyboard holds
    // none, so its local copy went too.
    enum class Result { stored, absent, empty, failed };

    struct ObjectOutcome
    {
        int typeCode = 0, objectId = 0;
        Result result = Result::failed;
        juce::String reason;   // for failures: what went wrong, in a few words
    };

    // noAnswer: the range ended by itself because the keyboard did not answer.
    enum class Status { idle, running, finished, cancelled, noAnswer };

    struct Progress
    {
        int typeCode = 0, first = 0, last = 0;
        int objectId = 0;              // the number in transfer
        juce::String name;             // empty until its size and name have arrived
        int received = 0, expected = 0;
        int stored = 0, absent = 0, empty = 0, failed = 0;
        Status status = Status::idle;
        bool unsaved = false;          // at the end: the bank could not be written to its file
    };

    std::function<void()> onProgress;
    std::function<void (const ObjectOutcome&)> onObject;
    // Runs once when the range ends (not on cancel). The engine never deletes anything itself; an
    // owner that wants to go away in here must defer that.
    std::function<void()> onFinished;

    static constexpr int defaultTimeoutMs = 3000;
    // Objects in a row without a reply to this transfer that end a range.
    static constexpr int silentObjectsToStop = 3;
    // However busy the line, one reply is never awaited longer than this many time-outs; one that
    // comes later still pays its request's debt.
    static constexpr int longestWaitInTimeouts = 10;

    explicit BulkReceiveEngine (Link link, int timeoutMs = defaultTimeoutMs);
    explicit BulkReceiveEngine (ReceiveTarget& target, MillisecondClock& clock = MillisecondClock::system(),
                                int timeoutMs = defaultTimeoutMs);
    ~BulkReceiveEngine() override;

    // Both refuse (false) while another transfer holds the record or the kind has no bank.
    bool startRange (int typeCode, int first, int last);
    bool startSingle (int typeCode, int objectId);

    // Stops at once: nothing more is sent or stored, the record is reset and routing stops.
    void cancel();

    // Re-asks or gives up on a reply that is late; the engine's own timer calls it.
    void checkTimeout();

    const Progress& getProgress() const noexcept    { return progress; }
    const std::vector<ObjectOutcome>& getOutcomes() const noexcept { return outcomes; }
    bool isRunning() const noexcept                 { return progress.status == Status::running; }
    int getRequestsSent() const noexcept            { return requestsSent; }

    // The status line texts.
    static juce::String describe (const Progress& progress);
    static juce::String describe (const ObjectOutcome& outcome);
    static juce::String summary (const Progress& progress);
    // Empty unless the bank could not be written at the end; what was received stays in the bank
    // and is written again when the plug-in closes.
    static juce::String describeSaving (const Progress& progress);

    // A kind the engine can store, and the number range its bank holds.
    static bool isReceivableType (int typeCode) noexcept;
    static int lastIdOf (int typeCode) noexcept;

private:
    // settling: an earlier transfer's request for the same information, or for a block in every
    // form ours could take, may still be answered; its reply would read like ours, so ours waits
    // (information until that one is in or has had a time-out; a block with no form free at all
    // until one is: a debt holds its form for formHeldMs at most, then a block in that form pays
    // the oldest debt in it first, and ours is asked again at once whenever that was another's).
    enum class Phase { none, settling, awaitingInfo, awaitingBlock };

    // However busy the line, no reply is awaited longer than this: a debt older than that no
    // longer keeps another transfer from asking in its form.
    double formHeldMs() const noexcept  { return (double) timeoutMs * longestWaitInTimeouts; }

    bool start (int typeCode, int first, int last, int mode);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override  { checkTimeout(); }

    void handleReply (const TransferMessages::Reply& reply);
    void handleInfo (const TransferMessages::Reply& reply);
    void handleBlock (const TransferMessages::Reply& reply);
    void handleRefusal (const TransferMessages::Reply& reply);
    bool answersCurrent (const TransferMessages::Reply& reply) const noexcept;
    // Whether the reply answers the very question outstanding (a block: in its form), whichever
    // request it paid.
    bool answersTheQuestionAsked (const TransferMessages::Reply& reply) const noexcept;

    void requestInfo (int objectId);
    void requestBlock();
    // For a block that may go, fixes the form it is asked in.
    bool awaitsEarlierTransfer();
    // Sends the request, or waits while an earlier transfer's answer could pass for its own.
    void askWhenFree();
    void sendRequest();
    void storeObject();
    // What follows an object's end in a range: the next object, or the end of the whole transfer.
    enum class Then { nextObject, endTransfer };
    void endObject (Result result, const juce::String& reason = {}, Then then = Then::nextObject, Status ending = Status::finished);
    void finish (Status ending = Status::finished);
    void heardFromKeyboard() noexcept   { heard = true; silentObjects = 0; }
    // Matches the replies waiting in the record to what was asked, taking none of them.
    void retireWaitingReplies();
    void saveBank();
    void stopRouting();
    void notifyProgress();

    Link link;
    const int timeoutMs;
    bool holdsRecord = false;
    int mode = 0;
    Phase phase = Phase::none;
    std::vector<uint8_t> request;       // the request outstanding, sent again once on a time-out
    OutstandingRequests::Request asked; // what it asks for
    int transfer = 0;                   // this transfer's number among the record's
    int requestedLength = 0;
    bool retried = false;
    int requestsSent = 0;
    double waitStartMs = 0.0, firstSentMs = 0.0;
    uint32_t lastActivity = 0;
    bool heard = false;        // a reply to this transfer came since the object's first request
    // A refusal naming no object came that could be the answer to the request outstanding as well
    // as to another one; it took nothing away.
    bool unclearRefusal = false;
    uint32_t repliesBeforeAsked = 0;   // replies the record had stored when the request went out
    int silentObjects = 0;     // objects in a row that timed out with no reply of this transfer
    int expectedSize = 0;
    std::vector<uint8_t> nameBlock, assembled;
    Progress progress;
    std::vector<ObjectOutcome> outcomes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BulkReceiveEngine)
};
