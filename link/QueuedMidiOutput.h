#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "link/MidiOutputPort.h"

// The delivery side shared by every output of the device layer: messages scheduled by time stamp
// (then by order of sending) and a thread that hands each to the wire once its time has come. Unlike
// the framework's own output thread it keeps messages that are late instead of dropping them, and it
// can carry pieces of a system-exclusive message, which a MidiBuffer cannot hold.
//
// Messages whose time has come wait for the wire in stamp order. A parameter value handed over with
// sendLatestValue takes the place of an earlier value for the same target that still waits there, so
// automation faster than the wire never backs up: the wire carries the latest value of each target,
// and everything else keeps its order.
//
// A subclass supplies the wire and must call close() in its own destructor.
class QueuedMidiOutput : public MidiOutputPort
{
public:
    QueuedMidiOutput();
    ~QueuedMidiOutput() override;

    void useClock (MillisecondClock& clock) override;
    size_t numWaiting() const override;

    void startBackgroundThread() override;
    void stopBackgroundThread() override;
    bool sendBlockOfMessages (const juce::MidiBuffer& block, double millisecondCounterToStartAt,
                              double samplesPerSecond) override;
    bool sendMessagesTogether (std::vector<juce::MidiMessage> messages, double millisecondCounter) override;
    bool sendLatestValue (std::vector<juce::MidiMessage> messages, double millisecondCounter) override;
    bool sendStampedMessages (const std::vector<StampedMessage>& messages) override;
    void clearAllPendingMessages() override;
    void close() override;

    // Groups handed over and not yet written.
    size_t numPending() const;
    bool isBackgroundThreadRunning() const;

    // Holds the queue's lock for as long as the returned lock lives: delivery and every hand-over to
    // this output stall meanwhile (diagnostics and tests of a stalled device).
    std::unique_lock<std::mutex> holdDelivery() { return std::unique_lock<std::mutex> (queueLock); }

    // What a group of messages sets on the keyboard, as far as later values may replace it: a
    // controller (channel and number) or an address sequence (channel and address); 0 for anything else.
    static uint64_t targetOf (const std::vector<juce::MidiMessage>& messages) noexcept;

protected:
    // Called on one thread at a time.
    virtual void writeToWire (const juce::MidiMessage& message, double stampMs) = 0;
    virtual void closeDevice() {}

private:
    struct Key
    {
        double stamp;
        uint64_t order;
        // The rest of a group a stop cut short: it goes before everything else, whatever its stamp,
        // so that nothing slips in between the pieces of one message on the wire.
        bool resumed = false;
        bool operator< (const Key& other) const noexcept
        {
            if (resumed != other.resumed)
                return resumed;
            return stamp < other.stamp || (stamp == other.stamp && order < other.order);
        }
    };
    using Group = std::vector<juce::MidiMessage>;
    // latestValue: a newer group for the same target replaces this one while it still waits.
    enum class Keep { every, latestValue };
    bool sendGroup (Group messages, double stamp, Keep keep);
    struct Entry
    {
        Group messages;
        uint64_t target = 0;
        bool latestValue = false;
    };
    using Queue = std::map<Key, Entry>;

    double now() const;
    bool queue (Group messages, double stamp, Keep keep);          // with queueLock held
    void moveDue (double time);                                      // with queueLock held
    void placeReady (Queue::node_type node);                         // with queueLock held
    Queue::node_type takeFirstReady();                               // with queueLock held
    void run();
    void joinThread();

    std::atomic<MillisecondClock*> clock;

    mutable std::mutex queueLock;
    std::condition_variable wake;
    Queue pending;   // not yet due
    Queue ready;     // due, waiting for the wire
    std::unordered_map<uint64_t, Queue::iterator> latest;   // target -> its value in ready a newer one replaces
    size_t waitingMessages = 0;
    uint64_t nextOrder = 0;
    bool threadShouldExit = false, threadRunning = false, closed = false;
    bool writing = false;   // the delivery thread has a message on the wire
    std::atomic<bool> stopWriting { false };   // threadShouldExit, for the thread while it writes

    // The wire is written by the delivery thread, and by close() only once that thread has ended.
    std::mutex controlLock;   // start, stop and close, one at a time
    std::thread thread;
};
