#pragma once

#include "link/MidiDeviceLayer.h"

// The platform's MIDI devices through the framework's MidiInput and MidiOutput. The framework's
// classes are final, so each opened device is wrapped; timed output goes through our own delivery
// queue (QueuedMidiOutput), which hands each message to MidiOutput::sendMessageNow at its time.
class JuceMidiDeviceLayer : public MidiDeviceLayer
{
public:
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override;
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                              juce::MidiInputCallback* callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;

    // The one instance the plug-in uses; it holds no state.
    static JuceMidiDeviceLayer& shared();

    // Loads what the system's MIDI library reads once for the process before its first device list
    // (ALSA's configuration files), so that the start-up's list does not wait for it. Any thread;
    // opens no device and holds no state of ours.
    static void loadSystemConfiguration();
};
