#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// One whole message as the emulated keyboard received it, decoded where its format is known.
struct ReceivedMidi
{
    enum class Kind
    {
        identityRequest,
        channelValue,        // framed 20 ch hi lo: channel, value = hi * 128 + lo
        globalValue,         // framed 11 hi lo: value
        channelSelect,       // framed 40 v: value
        objectInfoRequest,   // framed 5A 20 00 type(lo hi) id(lo hi): data1 = type code, value = id
        framedSysex,         // any other framed message: payload
        otherSysex,
        noteOn, noteOff, controller, programChange, pitchBend, polyPressure, channelPressure,
        clock, start, continueClock, stop, songPosition,
        other
    };

    Kind kind = Kind::other;
    std::vector<uint8_t> bytes;
    double receivedMs = 0.0;

    int channel = -1;          // 0..15 for channel messages and channel values
    int data1 = 0, data2 = 0;  // the raw data bytes of channel messages
    int value = 0;             // decoded value (14-bit where the message carries one)
    std::vector<uint8_t> payload;   // between the frame header and F7, for framed messages

    static ReceivedMidi decode (std::vector<uint8_t> bytes, double receivedMs);
};

// A controller address sequence (controllers 110-114 carry the address, 118/119 the value + 8192).
struct ReceivedAddressSequence
{
    int channel = 0;
    int a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0;
    int value = 0;
};

// Everything the emulated keyboard received, in order. Written on the delivery thread of whichever
// output sends to it, read by tests on any thread.
class ReceivedMidiLog
{
public:
    using Kind = ReceivedMidi::Kind;

    void add (ReceivedMidi message);
    void clear();

    std::vector<ReceivedMidi> all() const;
    std::vector<ReceivedMidi> ofKind (Kind kind) const;
    size_t size() const;
    size_t count (Kind kind) const;

    // Sequences of controllers 110, 111, 112, 113, 114, 118, 119 on one channel, in order.
    std::vector<ReceivedAddressSequence> addressSequences() const  { return addressSequencesIn (all()); }
    static std::vector<ReceivedAddressSequence> addressSequencesIn (const std::vector<ReceivedMidi>& messages);

    // Waits (bounded) until the condition holds for the log; the condition must not call the log.
    bool waitUntil (const std::function<bool (const std::vector<ReceivedMidi>&)>& condition, int timeoutMs) const;
    bool waitForCount (Kind kind, size_t n, int timeoutMs) const;

private:
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<ReceivedMidi> messages;
};
