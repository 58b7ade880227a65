#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/BlockTimeline.h"
#include "link/KeyboardPort.h"
#include "link/MidiDeviceLayer.h"
#include "link/MidiDeviceListEntry.h"
#include "link/MillisecondClock.h"
#include "link/OutputSendQueue.h"
#include "link/ParameterSend.h"

// The plug-in's own MIDI input and output to the keyboard: the lists of the system's devices, the
// one open input and the one open output, and every send to the keyboard.
//
// Threads: opening, closing and rebuilding run on the message thread (under `lock`). Sends come from
// the audio, host-parameter, MIDI input and message threads. A send only stamps its messages and
// writes them into a queue of fixed size (no allocation, no lock, no system call); the controller's
// send thread takes them from there in order and hands them to the open output, builds the messages
// of host parameter changes and runs the program-select window. So no sender ever waits for a device,
// and only the send thread and the message thread ever hold a reference to an output.
// Every send returns whether it was taken: false while no output is open, or when the queue is full
// (the newest is dropped and counted, never waited for). The program-select window's values and its
// end are taken while no output is open too: the window keeps its tables then, only nothing leaves.
class MIDI_PORTS_Control : public KeyboardPort
{
public:
    static constexpr size_t longSysexPiece = 256;
    static constexpr int windowMs = 100;

    explicit MIDI_PORTS_Control (MidiDeviceLayer& devices, MillisecondClock& clock = MillisecondClock::system());
    ~MIDI_PORTS_Control() override;

    //==================================================================================================
    // Devices and ports
    juce::Array<juce::MidiDeviceInfo> getSystemInputs()   { return devices.getInputDevices(); }
    juce::Array<juce::MidiDeviceInfo> getSystemOutputs()  { return devices.getOutputDevices(); }

    enum class Side { input, output };
    void rebuildDeviceList (Side side);
    void closeDevice (Side side, int index);

    // The two halves of the controller's openDevice: index into the entry list; -1 and closed when
    // the index is outside it or the device will not open.
    bool openInput (int index, juce::MidiInputCallback* callback);
    bool openOutput (int index);

    int getInputIndex() const noexcept    { return inputIndex.load(); }
    int getOutputIndex() const noexcept   { return outputIndex.load(); }
    int getThirdIndex() const noexcept    { return thirdIndex; }
    bool isInputOpen() const noexcept     { return inputOpen.load(); }
    bool isOutputOpen() const noexcept    { return outputOpen.load(); }
    juce::StringArray getInputNames() const;
    juce::StringArray getOutputNames() const;
    int getNumEntries (bool isInput) const;

    uint8_t getDeviceByte() const noexcept override { return (uint8_t) (deviceNumber & 0xFF); }

    //==================================================================================================
    // Sends
    bool sendNow (const juce::MidiBuffer& block) override;
    bool sendAtHiResTime (const juce::MidiBuffer& block, int delayMs, double samplesPerSecond) override;
    bool sendMessageDelayed (const juce::MidiMessage& message, int samplePosition, int delayMs, double samplesPerSecond);
    // The audio thread's block at its place on the block timeline, delayMs later; as sendAtHiResTime,
    // never before what either handed over earlier.
    bool sendOnTimeline (const juce::MidiBuffer& block, const BlockTimeline& timeline, int delayMs);

    // Slots of the send queue free now, besides those it sets aside for messages that end a sound.
    size_t sendRoom() const noexcept          { return sendQueue.roomBesidesReserve(); }

    // The send queue itself, for a writer that hands over a block's messages with one claim (the
    // audio thread's host thru).
    OutputSendQueue& getSendQueue() noexcept  { return sendQueue; }

    // The one clock every send is stamped with and the open output schedules by: the high-resolution
    // millisecond counter (the 32-bit millisecond counter wraps after 49.7 days).
    double sendClockNow()               { return clock.millisecondCounterHiRes(); }

    // A whole message, F0 to F7. Up to 256 bytes it is queued as one message; a longer one goes in
    // pieces of at most 256 bytes, back to back, behind everything sent before it. False for bytes
    // that are not one system-exclusive message (nothing is sent).
    bool sendSysex (juce::MemoryBlock message) override;
    bool sendSysexPayload (juce::MemoryBlock payload) override;

    // Per-channel program select through the 100 ms window (channel 0..15; false for any other).
    bool queueChannelValue (uint8_t channel, uint8_t high, uint8_t low) override;

    // The end of the window: every marked channel's stored value goes out and the marks clear.
    // The send thread ends it by itself once it has run its 100 ms.
    bool endWindow();

    // A host parameter change, handed over as it is; the send thread builds its messages with the
    // builder (set once, before the controller is in use) and sends them as the send kind demands,
    // stamped with the time of this call.
    using ParameterSendBuilder = std::function<ParameterSend (int index, int value, int delayMs, double sampleRate)>;
    void setParameterSendBuilder (ParameterSendBuilder builder);
    bool queueParameterSend (int index, int value, int delayMs, double sampleRate) override;
    bool queueParameterSendAt (int index, int value, int delayMs, double sampleRate, double stampMs) override;

    // Waits (bounded) until the send thread has handed on everything written before this call; false
    // on time-out. Message thread and tests.
    bool waitUntilHandedOn (int timeoutMs = 2000);

    uint64_t getNumDropped() const noexcept   { return sendQueue.numDropped(); }

    // Messages the open output holds and has not yet put on the wire.
    size_t numWaitingForWire() const;
    bool isWindowRunning() const noexcept     { return windowRunning.load(); }

    // Channels 0..15; below 0 goes out on channel 0, above 15 sends nothing.
    bool sendNoteOn (int channel, int note, uint8_t velocity) override;
    bool sendNoteOff (int channel, int note) override;
    bool sendPitchBend (int channel, int value) override;
    bool sendModWheel (int channel, int value);

private:
    std::shared_ptr<MidiOutputPort> currentOutput() const;
    void setCurrentOutput (std::shared_ptr<MidiOutputPort> output);
    bool sendChannelMessage (int kind, int channel, int data1, int data2);
    bool sendBlockStamped (const juce::MidiBuffer& block, double start, double samplesPerSecond);
    bool sendAfterLastTimed (const juce::MidiBuffer& block, double start, double msPerSample);
    bool pushMessage (const uint8_t* bytes, size_t size, double stamp);
    void wakeSendThread();
    void stopTakingMessages();

    // The send thread and what only it touches.
    void runSendThread();
    void handleRecord (const OutputSendQueue::Header& header, const std::vector<uint8_t>& payload);
    void deliver (const uint8_t* bytes, size_t size, double stamp);
    void flushBatch();
    void routeParameterSend (const ParameterSend& send, double requestedAt);
    void windowValue (int channel, uint8_t high, uint8_t low, double requestedAt);
    void sendChannelValueNow (int channel, uint8_t high, uint8_t low, double stamp);
    // A selection's stamp: never before the one asked for before it.
    double selectionStamp (double requested) noexcept;
    // The window's end at stamp, where it ended on the send clock.
    void endWindowNow (double stamp);
    juce::ReferenceCountedArray<MidiDeviceListEntry>& entries (bool isInput) { return isInput ? inputEntries : outputEntries; }

    MidiDeviceLayer& devices;
    MillisecondClock& clock;

    std::atomic<int> outputIndex { -1 }, inputIndex { -1 };
    const int thirdIndex = -1;

    juce::ReferenceCountedArray<MidiDeviceListEntry> inputEntries, outputEntries;
    juce::StringArray inputNames, outputNames;
    std::atomic<bool> inputOpen { false }, outputOpen { false };
    // The latest stamp given by sendAtHiResTime and sendOnTimeline; only their one caller (the audio
    // thread) touches it.
    std::atomic<double> lastTimedStamp { 0.0 };

    // Guards the entry lists, the name lists and opening and closing.
    juce::CriticalSection lock;

    const uint32_t deviceNumber = 0;

    // The window's tables and state: the send thread's alone.
    std::array<uint8_t, 16> pendingHigh {}, pendingLow {}, pendingFlag {};
    std::atomic<bool> windowRunning { false };
    double windowStartedAt = 0.0;
    // The latest stamp a selection (a channel's program, the multi) went with: the send thread's alone.
    double lastSelectionStamp = 0.0;

    // The open output: set on the message thread, read by the send thread.
    mutable std::mutex outputLock;
    std::shared_ptr<MidiOutputPort> output;

    OutputSendQueue sendQueue { OutputSendQueue::defaultCapacity, OutputSendQueue::defaultReserve };
    ParameterSendBuilder buildParameterSend;
    std::vector<uint8_t> recordPayload;     // the send thread's
    std::vector<MidiOutputPort::StampedMessage> batch;   // the send thread's

    std::mutex wakeLock;
    std::condition_variable wakeSignal, handedOnSignal;
    std::atomic<bool> sendThreadShouldExit { false };
    std::atomic<uint64_t> handedOnPosition { 0 };   // records before it are handled in full
    std::thread sendThread;

    JUCE_DECLARE_NON_COPYABLE (MIDI_PORTS_Control)
};
