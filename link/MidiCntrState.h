#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "link/EventQueue.h"
#include "link/HandlerComp.h"
#include "link/MIDI_OUTListener.h"
#include "link/MIDI_PORTS_Control.h"
#include "link/MidiDeviceLayer.h"
#include "link/MidiEventCode.h"
#include "link/PortFile.h"
#include "link/stateCable.h"
#include "link/stateListener.h"
#include "ui/frame/FeelAndLook.h"
#include "ui/frame/StsResor.h"

// The central controller of the keyboard link. The processor holds exactly one; it owns the object
// model, the parameter values, the ports, the editor's event queues and all state that the host,
// the MIDI input and the editor share.
class MidiCntrState : public juce::MidiInputCallback,
                      public juce::Timer,
                      public MIDI_OUTListener
{
public:
    static constexpr int numChannels = 16;
    static constexpr int settingsExtraEntries = 32;

    MidiCntrState();                                   // the platform's MIDI devices
    explicit MidiCntrState (MidiDeviceLayer& devices);
    ~MidiCntrState() override;

    //==================================================================================================
    // Event queues and state listeners
    void postEvent (uint32_t code);
    void postParameterEvent (int parameterIndex, int value);
    void postControllerEvent (int channel, int controller, int value);
    void postProgramChangeEvent (int channel, int program);
    void postRawEvent (int kind, int channel, int data1, int data2);

    void addStateListener (stateListener* listener);
    void removeStateListener (stateListener* listener);

    std::vector<uint32_t> drainMidiEvents()       { return midiEvents.drain(); }
    std::vector<uint64_t> drainParameterEvents()  { return parameterEvents.drain(); }

    void addStateCable (stateCable* cable);
    void removeStateCable (stateCable* cable);

    //==================================================================================================
    // Keyboard poll and input pause
    void pollKeyboard();
    void pauseInput (int milliseconds);
    void timerCallback() override;
    bool isInputPaused() const noexcept            { return inputPaused.load(); }

    void clearNoteState();

    juce::String getModelName() const;
    void setModelName (const juce::String& name);
    bool isDeviceMatch() const noexcept            { return deviceMatch.load(); }

    int getOutputDelay (int rateIdx) const;

    //==================================================================================================
    // juce::MidiInputCallback
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    // MIDI_OUTListener
    void openDevice (int deviceKind, int deviceIndex) override;
    void stringMessage (const juce::String&) override {}

    //==================================================================================================
    // Ports to the keyboard and the port file (message thread)
    MIDI_PORTS_Control& getPorts() noexcept        { return *ports; }
    const PortNameList& getPortNames() const noexcept { return portNames; }

    void accessPortFile (int mode);                // 0 load, 1 save
    void readPortFile();
    void writePortFile();
    int findInputDevice (const juce::String& name);
    int findOutputDevice (const juce::String& name);
    void selectInputPort (int n);                  // 0 "NONE", k the k-th device
    void selectOutputPort (int n);
    void reopenSavedPorts();

    // Diagnostics and tests: sees every message from the keyboard port, on the MIDI input thread,
    // before it is handled.
    void setIncomingMidiTap (std::function<void (const juce::MidiMessage&)> tap);

    //==================================================================================================
    juce::CriticalSection& getLock() noexcept      { return lock; }
    HandlerComp& getHandlerComp() noexcept         { return handlerComp; }

    // To-host (index, raw value) pairs waiting for the processor's change callback.
    std::vector<int> toHostValues, toHostIndexes;

    std::vector<stateCable*> stateCables;
    HandlerComp handlerComp;
    StsResor resor;

    EventQueue<uint32_t> midiEvents;
    EventQueue<uint64_t> parameterEvents;

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 0 };

    int bufferRangeCode = 0;
    std::vector<int> delayTable;
    std::atomic<int> rateIndex { 0 };

    uint8_t aboutShown = 0;
    uint8_t settingsReset = 0;

    std::atomic<bool> clockOn { false }, thruHostToPort { false }, thruPortToHost { false },
                      programChangeWithAutomation { false };
    int midiChannel = 0;

    juce::StringArray settings;

    int currentPage = 0, previousPage = 0;

    // Per-channel rows.
    std::array<std::atomic<int>, numChannels> deviceBankSelect {}, deviceProgram {},
                                              hostBankSelectLsb {}, hostProgram {},
                                              lastDeviceProgramNumber {}, hostBankSelectMsb {},
                                              currentObject {};

    std::atomic<int> playingMode { 1 };

    FeelAndLook feelAndLook;

    juce::MidiBuffer hostMidiQueue;
    std::array<uint8_t, 128> noteTable {};

private:
    MidiDeviceLayer& deviceLayer;
    std::unique_ptr<MIDI_PORTS_Control> ports;
    PortNameList portNames;

    juce::SpinLock incomingTapLock;
    std::shared_ptr<std::function<void (const juce::MidiMessage&)>> incomingTap;

    void runStartup();
    void applyLinkFlags();

    mutable juce::SpinLock modelNameLock;
    juce::String modelName;
    std::atomic<bool> deviceMatch { false };
    std::atomic<bool> inputPaused { false };

    juce::CriticalSection lock;
    std::vector<stateListener*> listeners;

    void callListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCntrState)
};
