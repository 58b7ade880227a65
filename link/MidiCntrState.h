#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "link/ChannelListTables.h"
#include "link/EventQueue.h"
#include "link/FIFO_Class.h"
#include "link/HandlerComp.h"
#include "link/HostBoundQueue.h"
#include "link/KeyboardPort.h"
#include "link/KeyboardTransactions.h"
#include "link/MIDI_PORTS_Control.h"
#include "link/MidiDeviceLayer.h"
#include "link/MidiEventCode.h"
#include "link/OutputDelayTable.h"
#include "link/ObjectSelection.h"
#include "link/ParameterLink.h"
#include "store/DataFolder.h"
#include "store/PortFile.h"
#include "store/SettingsStore.h"
#include "store/PlugBank.h"
#include "link/SysexAssembler.h"
#include "link/stateCable.h"
#include "link/stateListener.h"
#include "store/DataFileGuard.h"
#include "model/ObjectNameSource.h"
#include "model/ParameterTable.h"
#include "model/RV8Class.h"
#include "link/ArrangementBank.h"
#include "link/EditorSessionState.h"
#include "link/KeyboardPorts.h"
#include "link/KeyboardTransfers.h"
#include "link/roles/EditorFeed.h"
#include "link/roles/KeyboardConnection.h"
#include "link/roles/LinkSettings.h"
#include "link/roles/NotePlayer.h"

// The central controller of the keyboard link. The processor holds exactly one; it owns the object
// model, the parameter values, the editor's event queues and all state that the host, the MIDI input
// and the editor share, and composes the parts that keep a role's state of their own (the ports, the
// transfers, the arrangements, the editor's session). The editor reaches it only through roles: the
// ones it implements and the parts it hands out.
class MidiCntrState final : public juce::MidiInputCallback,
                      public juce::Timer,
                      private ParameterLink::Events,
                      private KeyboardTransactions::Events,
                      public LinkSettings,
                      public NotePlayer,
                      public EditorFeed
{
public:
    static constexpr int numChannels = 16;
    static constexpr int settingsExtraEntries = SettingsStore::extraEntries;
    static constexpr int watchIntervalMs = 10;

    // The platform's MIDI devices, or the given ones; files in the given data folder (the user's by
    // default). A folder without a port file starts on portForNewProfile (input and output of that
    // name) when one is given, otherwise on no ports.
    explicit MidiCntrState (DataFolder folder = DataFolder::forCurrentUser());
    explicit MidiCntrState (MidiDeviceLayer& devices, DataFolder folder = DataFolder::forCurrentUser(),
                            juce::String portForNewProfile = {});
    // The same with the clock that stamps and schedules every send to the keyboard (tests).
    MidiCntrState (MidiDeviceLayer& devices, DataFolder folder, MillisecondClock& sendClock,
                   juce::String portForNewProfile = {});
    ~MidiCntrState() override;

    // Begins reading the folder's bank files on a thread of their own, for the controller about to
    // start on this folder (see ReadAhead), and then, where the folder has a port file, loading the
    // system's MIDI configuration, which the start-up's device list needs. The plug-in's entry point
    // calls this before the framework makes the processor.
    static void readBankFilesAhead (const DataFolder& folder);

    //==================================================================================================
    // Event queues and state listeners. Posting, from any thread, is a wait-free write and a flag;
    // the listeners are called on the message thread, which looks at the flag while any are registered.
    void postEvent (uint32_t code) override;
    void postParameterEvent (int parameterIndex, int value) override;
    void postPackedParameterEvent (uint64_t packed);   // an event of any kind, as packed
    void postControllerEvent (int channel, int controller, int value);
    void postProgramChangeEvent (int channel, int program);
    void postRawEvent (int kind, int channel, int data1, int data2);
    void postEvents (const uint32_t* codes, size_t count);   // a run of codes, claimed together

    void addStateListener (stateListener* listener) override;
    void removeStateListener (stateListener* listener) override;

    std::vector<uint32_t> drainMidiEvents()       { return midiEvents.drain(); }
    void drainMidiEventsInto (std::vector<uint32_t>& out) { midiEvents.drainInto (out); }
    std::vector<uint64_t> drainParameterEvents()  { return parameterEvents.drain(); }
    // True while an event posted is still queued or its listeners have not yet been called.
    bool hasUndeliveredEvents() const noexcept
    {
        return eventsWaiting.load (std::memory_order_acquire) || midiEvents.size() > 0 || parameterEvents.size() > 0;
    }

    void addStateCable (stateCable* cable);
    void removeStateCable (stateCable* cable);

    //==================================================================================================
    // Input pause
    void pauseInput (int milliseconds);
    void timerCallback() override;
    bool isInputPaused() const noexcept            { return inputPaused.load(); }

    void clearNoteState();

    // The output delay of a sample-rate code, in milliseconds (0 for a code outside the table).
    // Read on the audio thread, set on the message thread.
    int getOutputDelay (int rateIdx) const noexcept;

    //==================================================================================================
    // Host-bound MIDI queue: messages for the host's MIDI output, stamped with the millisecond
    // counter when queued; entries older than 500 ms give way. The audio thread empties it.
    HostBoundQueue& getHostBoundQueue() noexcept   { return hostBound; }
    // Channels 0..15 (below 0 is the first); above 15 nothing is queued.
    void queuePitchBendForHost (int channel, int value) override;
    void queueModWheelForHost (int channel, int value) override;

    //==================================================================================================
    // juce::MidiInputCallback
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override  { ++sysexActivity; }

    // The editor's sends to the keyboard (the work is transactions').
    bool sendChannelSelect (int channel) override             { return transactions.sendChannelSelect (channel); }
    bool sendPitchBend (int channel, int value, bool alsoToHost) override { return transactions.sendPitchBend (channel, value, alsoToHost); }
    bool sendNoteOff (int channel, int note) override         { return transactions.sendNoteOff (channel, note); }
    bool sendNoteOn (int channel, int note, int velocity) override { return transactions.sendNoteOn (channel, note, velocity); }

    //==================================================================================================
    // The ports to the keyboard, the port file and who answers on them (message thread).
    KeyboardPorts& getConnection() noexcept        { return connection; }

    // Writes the settings list to the settings file now.
    void saveSettingsFile() override;

    // Diagnostics and tests: sees every message from the keyboard port, on the MIDI input thread,
    // before it is handled.
    void setIncomingMidiTap (std::function<void (const juce::MidiMessage&)> tap);

    //==================================================================================================
    juce::CriticalSection& getLock() noexcept      { return lock; }
    HandlerComp& getHandlerComp() noexcept         { return handlerComp; }

    //==================================================================================================
    // Parameter table, values and send kinds: the parameter link holds them and is the editor's view of
    // them; the object selection is the editor's reading and choosing of programs and multis.
    // The output delays from the settings (the six rates' entries, then the USER buffer range's; delay
    // entries of another layout are put back to the defaults first), each kept within 0..1000 ms.
    void applyLatencySettings();
    int getBufferRangeCode() const noexcept override                    { return bufferRangeCode; }
    void setDelayTable (const std::vector<int>& delays)                 { delayTable.assign (delays); }
    // The editor's latency edit: the delay of one rate index (0..5) and its settings entry.
    void setOutputDelay (int rateIdx, int ms) override;

    ParameterTable& getParameterTable() noexcept                        { return parameterTable; }
    const ParameterTable& getParameterTable() const noexcept            { return parameterTable; }
    ParameterLink& getParameterLink() noexcept                          { return parameterLink; }
    const ParameterLink& getParameterLink() const noexcept              { return parameterLink; }
    ObjectChoice& getObjectChoice() noexcept                            { return objectSelection; }
    KeyboardTransactions& getTransactions() noexcept                    { return transactions; }

    // The object model; its program, multi and effect-chain banks are loaded at start-up.
    RV8Class& getObjectModel() noexcept                 { return rv8; }
    // The one object transfer with the keyboard, its record and its routing.
    KeyboardTransfers& getTransfers() noexcept          { return transfers; }
    // Per channel, the controllers its program assigns, by sub-system.
    ChannelListTables& getChannelLists() noexcept       { return channelLists; }
    // The 64 arrangements the host keeps in its project.
    ArrangementBank& getArrangements() noexcept         { return arrangements; }
    // Editor state that outlives one editor window (message thread only).
    EditorSessionState& getSession() noexcept           { return session; }
    // The settings file's entries (message thread).
    juce::StringArray& getSettings() noexcept           { return settingsStore.entries(); }
    const DataFolder& getDataFolder() const noexcept    { return dataFolder; }
    // Every read and write of the data folder's files goes through it, but a bank file's merges,
    // which read the file afresh under its update lock each time: one found unreadable is never
    // written over.
    DataFileGuard& getDataFiles() noexcept              { return dataFiles; }
    uint8_t getSettingsReset() const noexcept           { return settingsStore.getReset(); }

    // Channel refresh: the program edit's tables from its image and from the three effect chains'
    // control segments, then the channel's controller lists.
    void loadChannelObjects (int channel, int insertChainId, int aux1ChainId, int aux2ChainId) override;

    //==================================================================================================
    // The host's audio settings and the rate the output delays are chosen by (any thread).
    double getSampleRate() const override               { return sampleRate.load(); }
    void setSampleRate (double rate) noexcept           { sampleRate = rate; }
    int getBlockSize() const noexcept                   { return blockSize.load(); }
    void setBlockSize (int size) noexcept               { blockSize = size; }
    int getRateIndex() const noexcept override          { return rateIndex.load(); }
    void setRateIndex (int index) noexcept              { rateIndex = index; }

    // The link flags from the settings (any thread).
    bool isClockOn() const noexcept override            { return clockOn.load(); }
    void setClockOn (bool on) noexcept                  { clockOn = on; }
    bool isThruHostToPort() const noexcept override     { return thruHostToPort.load(); }
    void setThruHostToPort (bool on) noexcept           { thruHostToPort = on; }
    bool isThruPortToHost() const noexcept override     { return thruPortToHost.load(); }
    void setThruPortToHost (bool on) noexcept           { thruPortToHost = on; }
    bool isProgramChangeWithAutomation() const noexcept override { return parameterLink.isProgramChangeWithAutomation(); }
    void setProgramChangeWithAutomation (bool on) noexcept { parameterLink.setProgramChangeWithAutomation (on); }

    // The keyboard's mode: 1 program, 2 multi (any thread).
    int getPlayingMode() const override                 { return parameterLink.getPlayingMode(); }

    // The host's own bank selects and program changes per channel, as its MIDI brought them (audio thread).
    struct HostProgramRows
    {
        std::array<std::atomic<int>, 16> bankSelectLsb {}, bankSelectMsb {}, program {};
    };
    HostProgramRows& getHostProgramRows() noexcept      { return hostRows; }

    // Notes the keyboard or the host holds down (1) by note number.
    // Written by the audio thread (host notes) and the MIDI input thread (the keyboard's).
    std::array<std::atomic<uint8_t>, 128>& getNoteTable() noexcept   { return noteTable; }
    void clearNoteTable() noexcept;


    //==================================================================================================
    // The editor's playing, on the channel, octave and velocity its session keeps.
    int getMidiChannel() const noexcept override        { return session.getMidiChannel(); }
    int getKeyboardOctave() const noexcept override     { return session.getKeyboardOctave(); }
    void setKeyboardOctave (int octave) noexcept override { session.setKeyboardOctave (octave); }
    int getFixedVelocity() const noexcept override      { return session.getFixedVelocity(); }
    void setFixedVelocity (int velocity) noexcept override { session.setFixedVelocity (velocity); }
    int getHostModChannel() const noexcept override     { return session.getHostModChannel(); }

    //==================================================================================================
    // The rest of the editor's roles (see link/roles).
    std::vector<int> getOutputDelays() const override              { return delayTable.toVector(); }


    void sendModWheel (int channel, int value) override;
    void setOption (Option option, bool on) override;
    void takeEditorEvents (std::vector<uint32_t>& midiEvents, std::vector<uint64_t>& parameterEvents) override;

private:
    void buildParameterTable()                          { parameterTable.build(); }
    // A message for the host's MIDI output, stamped now.
    void queueForHost (const juce::MidiMessage& message);

    // ParameterLink::Events and KeyboardTransactions::Events
    void hostPairsQueued() override                     { handlerComp.sendChangeMessage(); }
    int getCurrentOutputDelay() const override          { return getOutputDelay (rateIndex.load()); }
    void keyboardIdentified (const std::optional<juce::String>& name, bool match) override;

    // Sends to the keyboard go to the port controller once start-up has made it; before, nothing leaves.
    struct PortsWhenOpen : KeyboardPort
    {
        explicit PortsWhenOpen (MidiCntrState& c) : controller (c) {}
        bool sendNow (const juce::MidiBuffer& b) override                    { return has() && ports().sendNow (b); }
        bool sendAtHiResTime (const juce::MidiBuffer& b, int d, double r) override { return has() && ports().sendAtHiResTime (b, d, r); }
        bool sendSysex (juce::MemoryBlock m) override                        { return has() && ports().sendSysex (std::move (m)); }
        bool sendSysexPayload (juce::MemoryBlock p) override                 { return has() && ports().sendSysexPayload (std::move (p)); }
        bool queueChannelValue (uint8_t c, uint8_t h, uint8_t l) override    { return has() && ports().queueChannelValue (c, h, l); }
        // Before the ports exist the send is still built (and shown to onSend), but nothing leaves.
        bool queueParameterSend (int i, int v, int d, double r) override
        {
            if (has())
                return ports().queueParameterSend (i, v, d, r);
            controller.parameterLink.buildForSending (i, v, d, r);
            return false;
        }
        bool queueParameterSendAt (int i, int v, int d, double r, double at) override
        {
            if (has())
                return ports().queueParameterSendAt (i, v, d, r, at);
            controller.parameterLink.buildForSending (i, v, d, r);
            return false;
        }
        bool sendNoteOn (int c, int n, uint8_t v) override                   { return has() && ports().sendNoteOn (c, n, v); }
        bool sendNoteOff (int c, int n) override                             { return has() && ports().sendNoteOff (c, n); }
        bool sendPitchBend (int c, int v) override                           { return has() && ports().sendPitchBend (c, v); }
        uint8_t getDeviceByte() const noexcept override                      { return has() ? controller.connection.getPorts().getDeviceByte() : 0; }
        bool has() const noexcept                                            { return controller.connection.hasPorts(); }
        MIDI_PORTS_Control& ports()                                          { return controller.connection.getPorts(); }
        MidiCntrState& controller;
    };

    std::vector<stateCable*> stateCables;
    HandlerComp handlerComp;

    EventQueue<uint32_t> midiEvents;
    EventQueue<uint64_t> parameterEvents;

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 0 };

    std::atomic<int> bufferRangeCode { 0 };
    OutputDelayTable delayTable;
    std::atomic<int> rateIndex { 0 };


    std::atomic<bool> clockOn { false }, thruHostToPort { false }, thruPortToHost { false };

    SettingsStore settingsStore;
    EditorSessionState session { settingsStore };

    HostProgramRows hostRows;

    RV8Class rv8;
    KeyboardTransfers transfers { rv8, [this] (const std::vector<uint8_t>& m) { return transactions.sendSysexMessage (m); },
                                  [this] { return sysexActivity.load(); },
                                  [this] (int typeCode, int id) { if (typeCode == ObjectTypeCode::program) parameterLink.programRemoved (id); },
                                  [this] (int typeCode) { return saveBankFile (typeCode); } };
    ChannelListTables channelLists;

    // How long a bank file's write waits for another instance's write of the same file.
    static constexpr int bankLockWaitMs = 5000;

    // Every read and write of this instance's data-folder files: one found unreadable is never
    // written over.
    DataFileGuard dataFiles;

    SysexAssembler sysexAssembly;

    HostBoundQueue hostBound;

    // Which notes sound, written by the audio thread (host notes) and the MIDI input thread (the
    // keyboard's), read by the editor.
    std::array<std::atomic<uint8_t>, 128> noteTable {};

    const DataFolder dataFolder;
    KeyboardPorts connection;
    PortsWhenOpen portSender { *this };

    ParameterTable parameterTable;
    ArrangementBank arrangements { parameterTable, dataFolder };
    ParameterLink parameterLink { parameterTable, rv8, portSender, *this };
    KeyboardTransactions transactions { rv8, transfers.getRecord(), transfers.getRoutingFlag(), parameterTable, parameterLink, portSender, *this };
    ObjectSelection objectSelection { rv8, parameterLink, transactions };

    juce::SpinLock incomingTapLock;
    std::shared_ptr<std::function<void (const juce::MidiMessage&)>> incomingTap;

    void runStartup();
    void refreshChannelLayers (int channel);
    void loadStoreFiles();
    void saveStoreFiles();
    // The bank of a kind to its file, when objects were received or refused since it was loaded or
    // last written (a transfer has ended); true when nothing of it is left unwritten. Message thread.
    bool saveBankFile (int typeCode);
    // What the bank of storedBanks[i] received or refused since, into its file as the file is now,
    // after the objects kept beside it; failed, saying why, when that could not be done (those
    // objects are written again later). Message thread, or side by side with the others at shutdown.
    juce::Result writeBankFile (size_t i);
    void applyLinkFlags();

    std::atomic<bool> inputPaused { false };
    // Changes whenever a piece of a system-exclusive message arrives from the keyboard: a transfer
    // waiting for a long reply knows the reply is still coming.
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
