#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <utility>
#include <vector>

class MillisecondClock;

// An opened MIDI output of the device layer. Messages handed to it with a time stamp (milliseconds on
// the high-resolution counter) go out on its delivery thread in stamp order; messages of equal stamp
// go in the order they were handed over. Every call may come from any thread.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    // The clock that stamps are read on: the sender's (the system's high-resolution counter unless
    // told otherwise). Set before the delivery thread starts.
    virtual void useClock (MillisecondClock& clock) = 0;

    // Messages handed over and not yet on the wire (scheduled for later or waiting for the wire).
    virtual size_t numWaiting() const = 0;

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

    // Like sendMessagesTogether for the messages of one parameter value (a controller, or an address
    // sequence with its value): once due, while an earlier value for the same target (channel and
    // controller, or channel and address) still waits for the wire, this one takes its place there
    // instead of queuing behind, so values faster than the wire replace each other and the wait stays
    // bounded. Messages of any other form are queued as sendMessagesTogether would.
    virtual bool sendLatestValue (std::vector<juce::MidiMessage> messages, double millisecondCounter) = 0;

    // Queues messages each with its own stamp, as if handed over one by one in this order.
    using StampedMessage = std::pair<double, juce::MidiMessage>;
    virtual bool sendStampedMessages (const std::vector<StampedMessage>& messages) = 0;

    // Drops everything queued.
    virtual void clearAllPendingMessages() = 0;

    // Delivers what is already due and what ends a sound, for at most closeBudgetMs of the wire's
    // time, drops the rest, stops the thread and closes the device: closing never waits long for a
    // busy wire. Later sends are refused. Destruction closes too.
    static constexpr double closeBudgetMs = 100.0;
    virtual void close() = 0;
};
