#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "link/MidiOutputPort.h"

// The delivery side shared by every output of the device layer: a queue ordered by time stamp (then
// by order of sending) and a thread that hands each entry to the wire at its time. Unlike the
// framework's own output thread it keeps messages that are late instead of dropping them, and it can
// carry pieces of a system-exclusive message, which a MidiBuffer cannot hold.
//
// A subclass supplies the wire and must call close() in its own destructor.
class QueuedMidiOutput : public MidiOutputPort
{
public:
    QueuedMidiOutput() = default;
    ~QueuedMidiOutput() override;

    void startBackgroundThread() override;
    void stopBackgroundThread() override;
    bool sendBlockOfMessages (const juce::MidiBuffer& block, double millisecondCounterToStartAt,
                              double samplesPerSecond) override;
    bool sendMessagesTogether (std::vector<juce::MidiMessage> messages, double millisecondCounter) override;
    bool sendStampedMessages (const std::vector<StampedMessage>& messages) override;
    bool sendMessageNow (const juce::MidiMessage& message) override;
    void clearAllPendingMessages() override;
    void close() override;

    size_t numPending() const;
    bool isBackgroundThreadRunning() const;

    // Holds the queue's lock for as long as the returned lock lives: delivery and every hand-over to
    // this output stall meanwhile (diagnostics and tests of a stalled device).
    std::unique_lock<std::mutex> holdDelivery() { return std::unique_lock<std::mutex> (queueLock); }

protected:
    // Called on one thread at a time.
    virtual void writeToWire (const juce::MidiMessage& message, double stampMs) = 0;
    virtual void closeDevice() {}

private:
    struct Key
    {
        double stamp;
        uint64_t order;
        bool operator< (const Key& other) const noexcept
        {
            return stamp < other.stamp || (stamp == other.stamp && order < other.order);
        }
    };
    using Group = std::vector<juce::MidiMessage>;

    void run();
    void writeGroup (const Group& group, double stamp);
    void joinThread();

    mutable std::mutex queueLock;
    std::condition_variable wake;
    std::map<Key, Group> pending;
    uint64_t nextOrder = 0;
    bool threadShouldExit = false, threadRunning = false, closed = false;

    std::mutex controlLock;   // start, stop and close, one at a time
    std::thread thread;

    std::mutex wireLock;
};
