#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

#include "link/MidiDeviceLayer.h"

// One system MIDI device in the port controller's lists, with the input or output opened on it.
// Shared by reference count: a rebuilt list takes over the entries of devices still present, with
// whatever they hold open. Destroying an entry closes what it holds.
class MidiDeviceListEntry : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MidiDeviceListEntry>;

    explicit MidiDeviceListEntry (juce::MidiDeviceInfo info) : deviceInfo (std::move (info)) {}

    ~MidiDeviceListEntry() override
    {
        input.reset();
        // A sender may still hold the output for the length of one send; close it here regardless,
        // so the device and its thread end on this thread and never on the sender's.
        if (output != nullptr)
            output->close();
    }

    juce::MidiDeviceInfo deviceInfo;
    std::unique_ptr<MidiInputPort> input;
    std::shared_ptr<MidiOutputPort> output;
};
