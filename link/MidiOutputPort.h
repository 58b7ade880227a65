#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <utility>
#include <vector>

// An opened MIDI output of the device layer. Messages handed to it with a time stamp (milliseconds on
// the high-resolution counter) go out on its delivery thread in stamp order; messages of equal stamp
// go in the order they were handed over. Every call may come from any thread.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    // Delivery thread. Stopping keeps what is queued; it goes out after the next start.
    virtual void startBackgroundThread() = 0;
    virtual void stopBackgroundThread() = 0;

    // Queues the block: an event at sample position p goes out at start + p * 1000 / samplesPerSecond.
    // False when the output is closed (nothing queued).
    virtual bool sendBlockOfMessages (const juce::MidiBuffer& block, double millisecondCounterToStartAt,
                                      double samplesPerSecond) = 0;

    // Queues messages that must go out back to back, in this order, at one stamp; nothing sent at
    // another time comes between them (the pieces of a long system-exclusive message).
    virtual bool sendMessagesTogether (std::vector<juce::MidiMessage> messages, double millisecondCounter) = 0;

    // Queues messages each with its own stamp, as if handed over one by one in this order.
    using StampedMessage = std::pair<double, juce::MidiMessage>;
    virtual bool sendStampedMessages (const std::vector<StampedMessage>& messages) = 0;

    // Sends on the caller's thread, past anything queued.
    virtual bool sendMessageNow (const juce::MidiMessage& message) = 0;

    // Drops everything queued.
    virtual void clearAllPendingMessages() = 0;

    // Delivers what is already due, drops the rest, stops the thread and closes the device. Later
    // sends are refused. Destruction closes too.
    virtual void close() = 0;
};
