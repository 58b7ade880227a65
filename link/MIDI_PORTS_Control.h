#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "link/KeyboardPort.h"
#include "link/MidiDeviceLayer.h"
#include "link/MidiDeviceListEntry.h"
#include "link/MillisecondClock.h"

// The plug-in's own MIDI input and output to the keyboard: the lists of the system's devices, the
// one open input and the one open output, and every send to the keyboard.
//
// Threads: opening, closing and rebuilding run on the message thread (under `lock`). Sends come from
// the audio, host-parameter, MIDI input and message threads; they take the open output as a
// reference-counted snapshot under a spin lock held only for the copy, so a send never meets an
// output that is being opened or closed, and closing never waits while holding anything a send needs.
// Every send returns whether the output took it (false while no output is open).
class MIDI_PORTS_Control : public juce::Timer,
                           public KeyboardPort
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

    void rebuildDeviceList (bool isInput);
    void closeDevice (bool isInput, int index);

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

    // A whole message, F0 to F7. Up to 256 bytes it is queued as one message; a longer one goes in
    // pieces of at most 256 bytes, back to back, behind everything sent before it. False for bytes
    // that are not one system-exclusive message (nothing is sent).
    bool sendSysex (juce::MemoryBlock message) override;
    bool sendSysexPayload (juce::MemoryBlock payload) override;

    // Per-channel program select through the 100 ms window (channel 0..15).
    void queueChannelValue (uint8_t channel, uint8_t high, uint8_t low) override;

    // The window's timer. The framework's timers may fire early by up to a tick of their thread, so
    // this checks that the window has really run its 100 ms since the last (re)start before ending it.
    void timerCallback() override;

    // The end of the window: every marked channel's stored value goes out and the marks clear.
    void endWindow();

    // Channel 1..16; 0 or below goes out as channel 1, above 16 sends nothing.
    bool sendNoteOn (int channel, int note, uint8_t velocity) override;
    bool sendNoteOff (int channel, int note) override;
    bool sendPitchBend (int channel, int value) override;
    bool sendModWheel (int channel, int value);

    // The names of a device list, in its order.
    static juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices);

private:
    std::shared_ptr<MidiOutputPort> currentOutput() const;
    void setCurrentOutput (std::shared_ptr<MidiOutputPort> output);
    bool sendChannelMessage (int kind, int channel, int data1, int data2);
    bool sendChannelValueNow (int channel, uint8_t high, uint8_t low);
    juce::ReferenceCountedArray<MidiDeviceListEntry>& entries (bool isInput) { return isInput ? inputEntries : outputEntries; }

    MidiDeviceLayer& devices;
    MillisecondClock& clock;

    std::atomic<int> outputIndex { -1 }, inputIndex { -1 };
    const int thirdIndex = -1;

    juce::ReferenceCountedArray<MidiDeviceListEntry> inputEntries, outputEntries;
    juce::StringArray inputNames, outputNames;
    std::atomic<bool> inputOpen { false }, outputOpen { false };

    // Guards the entry lists, the name lists and opening and closing.
    juce::CriticalSection lock;

    const uint32_t deviceNumber = 0;

    // The window's tables and state. Held while a window value is sent, so that values of one
    // channel leave in the order they were decided on.
    std::mutex pendingLock;
    std::array<uint8_t, 16> pendingHigh {}, pendingLow {}, pendingFlag {};
    bool windowRunning = false;
    double windowStartedAt = 0.0;
    void startWindow();

    mutable juce::SpinLock outputLock;
    std::shared_ptr<MidiOutputPort> output;

    JUCE_DECLARE_NON_COPYABLE (MIDI_PORTS_Control)
};
