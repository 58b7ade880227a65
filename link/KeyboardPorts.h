#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>

#include "link/MIDI_OUTListener.h"
#include "link/MIDI_PORTS_Control.h"
#include "link/MidiDeviceLayer.h"
#include "link/roles/KeyboardConnection.h"
#include "store/DataFileGuard.h"
#include "store/DataFolder.h"
#include "store/PortFile.h"

// The ports to the keyboard, the port file that keeps the user's choice, and who answers on them.
// Message thread, except the identity reads (any thread).
class KeyboardPorts final : public KeyboardConnection,
                            public MIDI_OUTListener
{
public:
    using EventPoster = std::function<void (uint32_t code)>;

    // Nothing opens before reopenSavedPorts. input hears every message of the input port; a poll
    // posts its event through post. A folder without a port file starts on portForNewProfile
    // (input and output of that name) when one is given, otherwise on no ports.
    KeyboardPorts (MidiDeviceLayer& devices, MillisecondClock& sendClock, const DataFolder& folder,
                   DataFileGuard& dataFiles, juce::String portForNewProfile, juce::MidiInputCallback& input,
                   MIDI_PORTS_Control::ParameterSendBuilder sendBuilder, EventPoster post);

    // The start-up's step: the ports made, the port file read, the saved ports opened.
    void reopenSavedPorts();
    // Stops the keyboard's input; the first step of shutting down.
    void closeInput();
    // Both ports close; nothing reaches the input callback afterwards.
    void closePorts()                               { ports.reset(); }

    MIDI_PORTS_Control& getPorts() noexcept         { return *ports; }
    bool hasPorts() const noexcept override         { return ports != nullptr; }   // from the end of start-up
    const PortNameList& getPortNames() const noexcept { return portNames; }

    void accessPortFile (int mode) override;              // 0 load, 1 save
    void writePortFile();
    void selectInputPort (int n) override;                // 0 "NONE", k the k-th device
    void selectOutputPort (int n) override;
    // The port of that name in the system's current list ("NONE" or an absent name: no port open).
    void selectInputPortByName (const juce::String& name) override  { selectPortByName (MIDI_PORTS_Control::Side::input, name); }
    void selectOutputPortByName (const juce::String& name) override { selectPortByName (MIDI_PORTS_Control::Side::output, name); }
    // Set when a chosen port name differs from what the port file holds; cleared when it is written.
    bool isPortChoiceUnsaved() const noexcept       { return portChoiceUnsaved; }
    // Opens the named ports again (after a scan that tried others) and keeps the names as they
    // were, so the port file keeps the user's choice even when a device is missing right now.
    void restorePorts (const juce::String& inputName, const juce::String& outputName) override;

    juce::Array<juce::MidiDeviceInfo> getSystemInputs() override;
    juce::Array<juce::MidiDeviceInfo> getSystemOutputs() override;
    juce::String getChosenInputName() const override               { return portNames[0]; }
    juce::String getChosenOutputName() const override              { return portNames[1]; }
    int getThirdPortIndex() const override;
    bool isInputOpen() const override;
    bool isOutputOpen() const override;

    // MIDI_OUTListener: an input opens with the controller's input callback.
    void openDevice (int deviceKind, int deviceIndex) override;
    void stringMessage (const juce::String&) override {}

    // Keyboard poll: the identity request; the answer sets the match flag and the model name.
    void pollKeyboard() override;
    juce::String getModelName() const override;
    void setModelName (const juce::String& name);
    bool isDeviceMatch() const noexcept override   { return deviceMatch.load(); }
    void setDeviceMatch (bool match) noexcept override { deviceMatch = match; }

private:
    void readPortFile();
    int findInputDevice (const juce::String& name);
    int findOutputDevice (const juce::String& name);
    void selectPort (MIDI_PORTS_Control::Side side, int n);
    void selectPortByName (MIDI_PORTS_Control::Side side, const juce::String& name);

    MidiDeviceLayer& deviceLayer;
    MillisecondClock& sendClock;
    const DataFolder& dataFolder;
    DataFileGuard& dataFiles;
    const juce::String newProfilePort;
    juce::MidiInputCallback& inputCallback;
    const MIDI_PORTS_Control::ParameterSendBuilder parameterSendBuilder;
    const EventPoster postEvent;

    std::unique_ptr<MIDI_PORTS_Control> ports;
    PortNameList portNames;
    bool portChoiceUnsaved = false;

    mutable juce::SpinLock modelNameLock;
    juce::String modelName;
    std::atomic<bool> deviceMatch { false };
};
