#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "link/ChannelListTables.h"
#include "link/EditorResources.h"
#include "link/EventQueue.h"
#include "link/FIFO_Class.h"
#include "link/HandlerComp.h"
#include "link/HostBoundQueue.h"
#include "link/KeyboardTransactions.h"
#include "link/MIDI_OUTListener.h"
#include "link/MIDI_PORTS_Control.h"
#include "link/MidiDeviceLayer.h"
#include "link/MidiEventCode.h"
#include "link/OutputDelayTable.h"
#include "link/ParameterLink.h"
#include "store/PortFile.h"
#include "store/PlugBank.h"
#include "link/SysexAssembler.h"
#include "link/stateCable.h"
#include "link/stateListener.h"
#include "store/DataFileGuard.h"
#include "model/ObjectNameSource.h"
#include "model/ParameterTable.h"
#include "model/RV8Class.h"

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
    static constexpr int watchIntervalMs = 10;

    MidiCntrState();                                   // the platform's MIDI devices
    explicit MidiCntrState (MidiDeviceLayer& devices);
    ~MidiCntrState() override;

    //==================================================================================================
    // Event queues and state listeners. Posting, from any thread, is a wait-free write and a flag;
    // the listeners are called on the message thread, which looks at the flag while any are registered.
    void postEvent (uint32_t code);
    void postParameterEvent (int parameterIndex, int value);
    void postControllerEvent (int channel, int controller, int value);
    void postProgramChangeEvent (int channel, int program);
    void postRawEvent (int kind, int channel, int data1, int data2);

    void addStateListener (stateListener* listener);
    void removeStateListener (stateListener* listener);

    std::vector<uint32_t> drainMidiEvents()       { return midiEvents.drain(); }
    void drainMidiEventsInto (std::vector<uint32_t>& out) { midiEvents.drainInto (out); }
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

    // Stops the keyboard's input; the first step of shutting down.
    void closeInput();

    juce::String getModelName() const;
    void setModelName (const juce::String& name);
    bool isDeviceMatch() const noexcept            { return deviceMatch.load(); }
    void setDeviceMatch (bool match) noexcept      { deviceMatch = match; }

    // The output delay of a sample-rate code, in milliseconds (0 for a code outside the table).
    // Read on the audio thread, set on the message thread.
    int getOutputDelay (int rateIdx) const noexcept;

    //==================================================================================================
    // Host-bound MIDI queue: messages for the host's MIDI output, stamped with the millisecond
    // counter when queued; entries older than 500 ms give way. The audio thread empties it.
    static constexpr uint32_t hostQueueLifetimeMs = HostBoundQueue::lifetimeMs;
    HostBoundQueue hostBound;
    void queueForHost (const juce::MidiMessage& message);
    void queueForHostAt (const juce::MidiMessage& message, uint32_t nowMs);
    void queuePitchBendForHost (int channel, int value);
    void queueModWheelForHost (int channel, int value);

    //==================================================================================================
    // juce::MidiInputCallback
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override  { ++sysexActivity; }

    // Changes whenever a piece of a system-exclusive message arrives from the keyboard: a transfer
    // waiting for a long reply knows the reply is still coming.
    uint32_t getSysexActivity() const noexcept     { return sysexActivity.load(); }

    // Every complete system-exclusive message from the keyboard, F0 to F7.
    void handleSysex (std::vector<uint8_t> message)          { transactions.handleSysex (message); }
    void parseIdentityReply (std::vector<uint8_t> reply)     { transactions.parseIdentityReply (std::move (reply)); }

    // Set while a transfer window or the write dialog runs a transfer: the keyboard's status replies
    // then go to the transfer record.
    std::atomic<bool> transferRouting { false };
    KeyboardTransactions transactions { *this };

    // Whole-message exchanges with the keyboard (the work is transactions').
    void refreshChannelProgramsFromReply()                    { transactions.refreshChannelProgramsFromReply(); }
    bool requestObject (int kind, int id)                     { return transactions.requestObject (kind, id); }
    bool writeObjectToKeyboard (int id, int channel, const juce::String& /*name, not sent*/)
                                                              { return transactions.writeObjectToKeyboard (id, channel); }
    bool sendEditObject (int channel)                         { return transactions.sendEditObject (channel); }
    bool sendObjectRename (int command, int id, int a1, const juce::String& name)
                                                              { return transactions.sendObjectRename (command, id, a1, name); }
    bool sendChannelSelect (int value)                        { return transactions.sendChannelSelect (value); }
    bool sendSysexMessage (const std::vector<uint8_t>& block) { return transactions.sendSysexMessage (block); }
    bool sendAddressedEdit (int selector, int a1, int channel, int a2, int a3, int a4, int a5, int value)
                                                              { return transactions.sendAddressedEdit (selector, a1, channel, a2, a3, a4, a5, value); }
    bool sendAddressedCommand (int channel, int part, int value) { return transactions.sendAddressedCommand (channel, part, value); }
    bool sendPitchBend (int channel, int value, bool alsoToHost) { return transactions.sendPitchBend (channel, value, alsoToHost); }
    bool sendNoteOff (int channel, int note)                  { return transactions.sendNoteOff (channel, note); }
    bool sendNoteOn (int channel, int note, int velocity)     { return transactions.sendNoteOn (channel, note, velocity); }
    void loadStoredObjectIntoEdit (int id)                    { transactions.loadStoredObjectIntoEdit (id); }

    // MIDI_OUTListener
    void openDevice (int deviceKind, int deviceIndex) override;
    void stringMessage (const juce::String&) override {}

    //==================================================================================================
    // Ports to the keyboard and the port file (message thread)
    MIDI_PORTS_Control& getPorts() noexcept        { return *ports; }
    bool hasPorts() const noexcept                 { return ports != nullptr; }   // from the end of start-up
    const PortNameList& getPortNames() const noexcept { return portNames; }

    void accessPortFile (int mode);                // 0 load, 1 save
    void readPortFile();
    void writePortFile();
    int findInputDevice (const juce::String& name);
    int findOutputDevice (const juce::String& name);
    void selectInputPort (int n);                  // 0 "NONE", k the k-th device
    void selectOutputPort (int n);
    // The port of that name in the system's current list ("NONE" or an absent name: no port open).
    void selectInputPortByName (const juce::String& name)   { selectPortByName (true, name); }
    void selectOutputPortByName (const juce::String& name)  { selectPortByName (false, name); }
    // Set when a chosen port name differs from what the port file holds; cleared when it is written.
    bool isPortChoiceUnsaved() const noexcept      { return portChoiceUnsaved; }

    // Writes the settings list to the settings file now.
    void saveSettingsFile();
    void reopenSavedPorts();
    // Opens the named ports again (after a scan that tried others) and keeps the names as they
    // were, so the port file keeps the user's choice even when a device is missing right now.
    void restorePorts (const juce::String& inputName, const juce::String& outputName);

    // Diagnostics and tests: sees every message from the keyboard port, on the MIDI input thread,
    // before it is handled.
    void setIncomingMidiTap (std::function<void (const juce::MidiMessage&)> tap);

    //==================================================================================================
    juce::CriticalSection& getLock() noexcept      { return lock; }
    HandlerComp& getHandlerComp() noexcept         { return handlerComp; }

    //==================================================================================================
    // Parameter table, values and send kinds (the work is parameterLink's).
    void buildParameterTable()                                          { parameterTable.build(); }
    void sendParameter (int index, int value, int delayMs, double rate) { parameterLink.sendParameter (index, value, delayMs, rate); }
    void sendParameterDelayed (int index, int value)                    { parameterLink.sendParameterDelayed (index, value); }
    void applyParameterValue (int index, int value, bool notifyHost, bool postEvent)
                                                                        { parameterLink.applyParameterValue (index, value, notifyHost, postEvent); }
    void selectChannelObject (int programId, int channel)               { parameterLink.selectChannelObject (programId, channel); }
    void setChannelProgram (int index, int programId, bool queueHalves, bool postEvent)
                                                                        { parameterLink.setChannelProgram (index, programId, queueHalves, postEvent); }
    void setChannelObjectId (int channel, int id, int kind)             { parameterLink.setChannelObjectId (channel, id, kind); }
    void setCurrentNumber (int multiId, bool queueHalves, bool postEvent) { parameterLink.setCurrentNumber (multiId, queueHalves, postEvent); }
    void queueHostParameter (int index, int value)                      { parameterLink.queueHostParameter (index, value); }
    void applyLatencySettings()                                         { parameterLink.applyLatencySettings(); }
    int getCurrentMultiId() const                                       { return parameterLink.getCurrentMultiId(); }
    int getChannelProgramId (int channel) const                         { return parameterLink.getChannelProgramId (channel); }
    juce::String getParameterName (int index) const                     { return parameterLink.parameterName (index); }
    juce::String getParameterShortName (int index) const                { return parameterLink.parameterShortName (index); }
    juce::String getParameterValueText (int index, int value) const     { return parameterLink.valueText (index, value); }

    // Where object-name value texts read names: the object model's banks, under their guard.
    const ObjectNameSource* objectNames = &rv8;

    ParameterTable parameterTable;
    ParameterLink parameterLink { *this };

    std::vector<stateCable*> stateCables;
    HandlerComp handlerComp;

    // The editor's skin holders, handed over by the processor right after construction.
    void setEditorResources (std::unique_ptr<EditorResources> resources)   { editorResources = std::move (resources); }
    EditorResources* getEditorResources() const noexcept                   { return editorResources.get(); }
    std::unique_ptr<EditorResources> editorResources;

    EventQueue<uint32_t> midiEvents;
    EventQueue<uint64_t> parameterEvents;

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 0 };

    std::atomic<int> bufferRangeCode { 0 };
    OutputDelayTable delayTable;
    // The editor's latency edit: the delay of one rate index and its settings entry (11 + index).
    void setOutputDelay (int rateIdx, int ms);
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

    // The object model; its program, multi and effect-chain banks are loaded at start-up.
    RV8Class rv8;
    // The record of the one object transfer; the model's dispatch hands it the status replies.
    FIFO_Class transferRecord;
    // Per channel, the controllers its program assigns, by sub-system.
    ChannelListTables channelLists;

    // Channel refresh: the program edit's tables from its image and from the three effect chains'
    // control segments, then the channel's controller lists.
    void loadChannelObjects (int channel, int insertChainId, int aux1ChainId, int aux2ChainId);
    void refreshChannelLayers (int channel);
    void loadStoreFiles();
    void saveStoreFiles();

    // Per bank (program, multi, effect chain): its change count when it was read from its file, or
    // notFromFile (built-in records, or a file that was not used).
    static constexpr uint64_t notFromFile = ~uint64_t (0);
    std::array<uint64_t, 3> bankAsLoaded { notFromFile, notFromFile, notFromFile };

    std::atomic<int> playingMode { 1 };

    // The 64 arrangements the host keeps in its project.
    PlugBank plugBank;

    // Every read and write of this instance's data-folder files: one found unreadable is never
    // written over.
    DataFileGuard dataFiles;

    // Editor state that outlives one editor window (message thread only).
    bool keyboardShown = false;
    int keyboardOctave = 3;
    int fixedVelocity = 100;
    uint8_t hostModChannel = 255;
    int selectedMulti = 0;

    void recordPage (int pageCode)           { previousPage = currentPage; currentPage = pageCode; }

    // Parameter table reads for the editor: 0 outside the table.
    int getParameterCount() const noexcept           { return parameterTable.size(); }
    int getParameterGroup (int index) const noexcept { return parameterTable.group (index); }
    int getParameterValue (int index) const noexcept { return parameterTable.value (index); }

    SysexAssembler sysexAssembly;

    // Which notes sound, written by the audio thread (host notes) and the MIDI input thread (the
    // keyboard's), read by the editor.
    std::array<std::atomic<uint8_t>, 128> noteTable {};
    void clearNoteTable() noexcept;

private:
    MidiDeviceLayer& deviceLayer;
    std::unique_ptr<MIDI_PORTS_Control> ports;
    PortNameList portNames;
    void selectPort (bool isInput, int n);
    void selectPortByName (bool isInput, const juce::String& name);
    bool portChoiceUnsaved = false;

    juce::SpinLock incomingTapLock;
    std::shared_ptr<std::function<void (const juce::MidiMessage&)>> incomingTap;

    void runStartup();
    void applyLinkFlags();

    mutable juce::SpinLock modelNameLock;
    juce::String modelName;
    std::atomic<bool> deviceMatch { false };
    std::atomic<bool> inputPaused { false };
    std::atomic<uint32_t> sysexActivity { 0 };

    juce::CriticalSection lock;
    std::vector<stateListener*> listeners;

    // Set by every post; the message thread's watcher calls the listeners when it finds it set.
    std::atomic<bool> eventsWaiting { false };
    struct EventWatcher : juce::Timer
    {
        explicit EventWatcher (MidiCntrState& c) : owner (c) {}
        void timerCallback() override;
        MidiCntrState& owner;
    };
    EventWatcher eventWatcher { *this };
    void eventsPosted() noexcept    { eventsWaiting.store (true, std::memory_order_release); }

    void callListeners();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCntrState)
};
