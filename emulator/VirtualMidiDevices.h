#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "link/MidiDeviceLayer.h"

// One message as a virtual output put it on the wire: its bytes, the time stamp it was sent with and
// when it went out (both on the high-resolution millisecond counter).
struct DeliveredMidi
{
    std::vector<uint8_t> bytes;
    double stampMs = 0.0;
    double deliveredMs = 0.0;
};

// A stand-in for the platform's MIDI devices: in-process virtual ports with real threads. Tests add,
// remove, rename and break devices by name; an opened input has a thread that delivers what its
// device sends to the callback; an opened output delivers each message at its stamp on its own
// thread, records it and hands it to the device's receiver (the emulated keyboard, say).
//
// Removing a device takes it off the lists; ports already open on it stay open and carry nothing,
// as an unplugged cable would.
class VirtualMidiDevices : public MidiDeviceLayer
{
public:
    using Receiver = std::function<void (const DeliveredMidi&)>;

    VirtualMidiDevices();
    ~VirtualMidiDevices() override;

    // Each returns the new device's identifier.
    juce::String addInput (const juce::String& name);
    juce::String addOutput (const juce::String& name);
    void remove (const juce::String& identifier);
    void rename (const juce::String& identifier, const juce::String& newName);
    void setFailOnOpen (const juce::String& identifier, bool shouldFail);

    // The device behind an input sends a message to every port open on it.
    void sendFromInput (const juce::String& identifier, const juce::MidiMessage& message);

    // Called on the output's delivery thread for each message the device receives.
    void setReceiver (const juce::String& outputIdentifier, Receiver receiver);

    // Outputs record what they deliver unless told not to (long runs such as benchmarks).
    void setRecording (const juce::String& outputIdentifier, bool shouldRecord);
    std::vector<DeliveredMidi> delivered (const juce::String& outputIdentifier) const;
    void clearDelivered (const juce::String& outputIdentifier);
    // Waits (bounded) until the output has delivered at least count messages since the last clear.
    bool waitForDelivered (const juce::String& outputIdentifier, size_t count, int timeoutMs) const;

    int numOpenPorts (const juce::String& identifier) const;

    // Stalls the first port open on the output, delivery and hand-over alike, while the lock lives.
    std::unique_lock<std::mutex> holdDelivery (const juce::String& outputIdentifier);

    // Optional wire-speed model: every port takes msPerByte for each byte it carries, one message
    // after the other, as a MIDI cable does (31250 baud: 0.32 ms a byte); long system-exclusive
    // messages reach an input in pieces as their bytes come in. 0 (the default) delivers at once.
    static constexpr double midiCableMsPerByte = 0.32;
    void setWireSpeed (double msPerByte);

    // MidiDeviceLayer
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override;
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

    struct Device;

private:
    juce::String add (const juce::String& name, bool isInput);
    std::shared_ptr<Device> find (const juce::String& identifier) const;
    juce::Array<juce::MidiDeviceInfo> list (bool inputs) const;

    mutable std::mutex devicesLock;
    std::vector<std::shared_ptr<Device>> deviceList;
    int nextId = 1;
    double wireMsPerByte = 0.0;
    const juce::String idPrefix;
};
