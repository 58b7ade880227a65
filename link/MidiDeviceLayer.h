#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

#include "link/MidiInputPort.h"
#include "link/MidiOutputPort.h"

// The system's MIDI devices as the port controller sees them: the lists of inputs and outputs (name
// and identifier, in the system's order) and opening one by identifier. The platform's devices are
// one implementation; in-process virtual ports are another.
class MidiDeviceLayer
{
public:
    virtual ~MidiDeviceLayer() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getInputDevices() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getOutputDevices() = 0;

    // Null when the device is gone or cannot be opened. The callback's source argument is not
    // meaningful (null for devices that are not the framework's own).
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                                      juce::MidiInputCallback* callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;
};
