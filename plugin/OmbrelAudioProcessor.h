#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

#include "link/BlockTimeline.h"
#include "link/HostTransport.h"
#include "link/MidiClockGenerator.h"
#include "link/MidiCntrState.h"
#include "plugin/EntryLinks.h"
#include "plugin/HostCallGate.h"
#include "plugin/HostEventInbox.h"
#include "plugin/HostGestures.h"
#include "plugin/HostThruSender.h"
#include "ui/frame/EditorHost.h"

struct EditorSkin;

// The object the host creates for each plug-in instance. It owns the controller and through it
// everything else, passes audio through and runs the audio thread's MIDI work.
class OmbrelAudioProcessor : public juce::AudioProcessor,
                             public juce::ChangeListener,
                             public stateCable,
                             public juce::ChangeBroadcaster,
                             public EditorHost,
                             public juce::VSTCallbackHandler
{
public:
    OmbrelAudioProcessor();                                  // files in the user's data folder
    explicit OmbrelAudioProcessor (DataFolder folder);
    // Over the given MIDI devices, sends stamped and scheduled by the given clock (tests, benchmarks).
    OmbrelAudioProcessor (DataFolder folder, MidiDeviceLayer& devices, MillisecondClock& sendClock);

    // Begins, on threads of their own, what the next processor made in the user's folder would
    // otherwise do first on the host's thread: reading its bank files. The plug-in's entry point calls
    // this before the framework starts up, and endStartingAhead once the framework has made the
    // processor: the processor made on this thread in between takes the user's folder as it was
    // found here instead of looking for it again.
    static void beginStartingAhead();
    static void endStartingAhead() noexcept;
    ~OmbrelAudioProcessor() override;

    //==================================================================================================
    const juce::String getName() const override            { return "Zentrova VST"; }
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool acceptsMidi() const override                       { return true; }
    bool producesMidi() const override                      { return true; }
    bool isMidiEffect() const override                      { return false; }
    double getTailLengthSeconds() const override            { return 0.0; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override                         { return true; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    // Blocks of either precision do the same: the audio passes, the MIDI work is the same.
    bool supportsDoublePrecisionProcessing() const override { return true; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    // Bypassed, the host's events go back to the host as they came, as the framework does for any
    // plug-in; of them only what ends a sound reaches the keyboard (and the editor), so that a note
    // sounding when the host bypassed the plug-in still ends.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;

    //==================================================================================================
    int getNumPrograms() override                           { return 64; }
    int getCurrentProgram() override                        { return currentProgram.load(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    // Writes an arrangement's fields into the parameter values (the record becomes the current one),
    // then applies them as the keyboard's live state.
    void applyArrangement (const ArrangementRecord& record);

    //==================================================================================================
    // Host parameters: the legacy indexed interface over the controller's parameter table.
    using juce::AudioProcessor::getParameterName;
    using juce::AudioProcessor::getParameterText;
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    const juce::String getParameterText (int index) override;
    float getParameter (int index) override;
    void setParameter (int index, float newValue) override;
    // Whether the host is offered the entry to automate: not those a host write alone changes nothing of.
    bool isParameterAutomatable (int index) const override;


    // The host's write of a raw value, and an edit told to the host as the editor's automation; what
    // each does by send kind is the parameter link's (link/ParameterRules).
    void applyHostParameterChange (int index, int raw);
    void setRawParameterNotifyingHost (int index, int raw);

    // Host change gestures, one open at a time per parameter, and the editor's hold of the host's
    // writes: HostGestures says when each ends and what it holds.
    static constexpr uint32_t gestureQuietMs = HostGestures::quietMs;
    using GestureSource = ParameterLink::GestureSource;
    void beginParameterGesture (int index, GestureSource source = GestureSource::elsewhere);
    // While the editor's pick or gesture on a parameter waits to reach the host or is open, and until
    // the host has heard its end, the host's writes of that parameter are its own lane's older values:
    // they reach neither the keyboard nor the pages. Wait-free, from any thread.
    bool isHeldForEditor (int index) const noexcept;
    // The editor's pointer went down or up; letting go ends the editor's gestures (message thread).
    void setEditorPointerDown (bool down);
    void setParameterFromUi (int index, int raw) override;
    void setKeyboardMode (int mode) override;
    void sendArrangementToKeyboard();

    //==================================================================================================
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    int cableMessage (int messageId, int value, int extra) override;

    void updateRateCode (int rate);
    // The block's host events: those the plug-in's entry took in, and those in the buffer (a host that
    // hands over a buffer of its own), together in sample order; at one sample, those taken in first.
    // The thru goes where processBlock placed the block on the send clock. With soundEndsOnly
    // (bypassed) only what ends a sound goes on, and the events stay where they are.
    void handleHostMidi (juce::MidiBuffer& hostMidi, int numSamples, bool soundEndsOnly = false);

    static int rateIndexFor (int rate) noexcept;
    static bool passesHostThruFilter (const uint8_t* data, int size) noexcept;

    // The host's events of the block, as the VST 2 entry takes them in, and the count of those dropped
    // (too long for the framework to carry, past what a block holds, or past what the way to the
    // keyboard takes at once), which is logged.
    HostEventInbox& getHostEvents() noexcept                { return hostEvents; }
    uint64_t getNumDroppedHostEvents() const noexcept      { return hostEvents.numDropped(); }
    static constexpr int droppedEventsLogMs = 1000;

    // The VST 2 entry's calls (EntryLinks), and the count of dropped events.
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                           void* ptr, float opt) override;

    MidiCntrState& getController() noexcept                 { return controller; }
    juce::AudioProcessor& getAudioProcessor() noexcept override { return *this; }
    EditorSkin& getSkin() noexcept override;
    ParameterView& getParameters() noexcept override        { return controller.getParameterLink(); }
    ObjectChoice& getObjects() noexcept override            { return controller.getObjectChoice(); }
    KeyboardConnection& getConnection() noexcept override   { return controller.getConnection(); }
    LinkSettings& getLinkSettings() noexcept override       { return controller; }
    NotePlayer& getNotePlayer() noexcept override           { return controller; }
    EditorSession& getSession() noexcept override           { return controller.getSession(); }
    Transfers& getTransfers() noexcept override             { return controller.getTransfers(); }
    ArrangementSlots& getArrangements() noexcept override   { return controller.getArrangements(); }
    EditorFeed& getFeed() noexcept override                 { return controller; }

    // The editor's size, kept for the next editor; the VST 2 entry reads it on a host's thread.
    std::atomic<int> editorWidth { 1028 }, editorHeight { 730 };

private:
    // The live arrangement under the current program's name; the current record only when asked.
    ArrangementRecord liveRecord (bool makeCurrent);

    template <typename Sample>
    void processAnyBlock (juce::AudioBuffer<Sample>&, juce::MidiBuffer&);
    template <typename Sample>
    void processAnyBlockBypassed (juce::AudioBuffer<Sample>&, juce::MidiBuffer&);
    void readTransport();
    void sendBlockSelections();
    void runClock (int numSamples);
    void moveHostBoundQueue (juce::MidiBuffer& hostMidi, int numSamples);

    HostTransport lastPosInfo;
    MidiCntrState controller;
    std::unique_ptr<EditorSkin> skin;
    int numParameters = 0;
    // Set by host threads (program select, rename), read by whichever thread asks for the program chunk.
    std::atomic<int> currentProgram { 0 };

    // What the gestures ask of the host's side: the framework's begin and end, the gate's counts.
    struct GestureHost : HostGestures::Host
    {
        explicit GestureHost (OmbrelAudioProcessor& p) : owner (p) {}
        void beginGesture (int index) override;
        void endGesture (int index) override;
        uint32_t gestureEndsTold (int index) const noexcept override    { return owner.hostCalls.gestureEndsTold (index); }
        uint32_t gestureEndsHeard (int index) const noexcept override   { return owner.hostCalls.gestureEndsPassed (index); }
        OmbrelAudioProcessor& owner;
    };
    GestureHost gestureHost { *this };
    HostGestures hostGestures { gestureHost, controller.getParameterTable().size() };

    // What the parameter link asks of the host's side: gestures and reports.
    struct LinkHost : ParameterLink::HostSide
    {
        explicit LinkHost (OmbrelAudioProcessor& p) : owner (p) {}
        void beginGesture (int index, GestureSource source) override;
        void reportToHost (int index, float normalised) override;
        OmbrelAudioProcessor& owner;
    };
    LinkHost linkHost { *this };

    // Sends what the host's writes of program and multi halves selected outside its blocks, once it
    // has been quiet for a tick (message thread; runs from the first preparation on).
    static constexpr int hostSelectionTickMs = 10;
    struct SelectionTimer : juce::Timer
    {
        explicit SelectionTimer (OmbrelAudioProcessor& p) : owner (p) {}
        void timerCallback() override    { owner.controller.getParameterLink().sendHostSelectionsOnceQuiet(); }
        OmbrelAudioProcessor& owner;
    };
    SelectionTimer selectionTimer { *this };

    HostEventInbox hostEvents;
    // Where the blocks lie on the send clock, and the host's notes on their way to the keyboard: the
    // audio thread's (but for the end of the notes still sounding when the host stops or closes).
    BlockTimeline blockTimeline;
    bool blockTimed = false;
    HostThruSender hostThru;
    void endHostNotes() noexcept;
    // The last the host hears of the instance: what waits, then the ends of the gestures still open.
    // Called by the entry as the host closes it, before any lock of the entry's, and by the
    // destructor (then a step that does nothing more).
    void endTalkWithHost();
    // The editor's events of the block, handed over together (audio thread).
    void translateHostBytes (const uint8_t* data, int size) noexcept;
    void postEditorEvent (uint32_t code) noexcept;
    void postEditorEvents() noexcept;
    std::array<uint32_t, 256> editorEventsOfBlock {};
    size_t numEditorEvents = 0;
    // Tells the log of events dropped since it last looked (message thread).
    struct DroppedEventsLog : juce::Timer
    {
        explicit DroppedEventsLog (const HostEventInbox& e) : events (e) {}
        void timerCallback() override;
        const HostEventInbox& events;
        uint64_t logged = 0;
    };
    DroppedEventsLog droppedEventsLog { hostEvents };
    // Which thread calls the host for this instance; the VST 2 entry drives it.
    HostCallGate hostCalls;
    // What the VST 2 entry reaches of this instance: its host callback, the gate, the inbox.
    EntryLinks::Instance entryLinks { hostCalls, hostEvents };

    // The audio thread's alone.
    MidiClockGenerator clockGenerator;
    juce::MidiBuffer clockBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OmbrelAudioProcessor)
};
