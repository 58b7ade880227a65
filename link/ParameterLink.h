#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "link/ParameterRules.h"
#include "link/ParameterSend.h"
#include "link/RequestedSelection.h"
#include "link/roles/ObjectChoice.h"
#include "link/roles/ParameterView.h"

class KeyboardPort;
class ObjectNameSource;
class ParameterTable;
class RV8Class;

// The controller's side of the keyboard's parameters: stores values, turns a value into the message
// its send kind demands, refills a channel's row when a program is selected there, takes the
// keyboard's own changes into the values and queues each of them once for the host. The editor reads
// the parameters through it.
class ParameterLink final : public ParameterView
{
public:
    using HostPair = std::pair<int, int>;   // (parameter index, raw value)

    // What the link tells the controller around it (from any thread that changes a value), and asks of it.
    class Events
    {
    public:
        virtual ~Events() = default;
        virtual void postEvent (uint32_t code) = 0;                         // for the editor
        virtual void postParameterEvent (int index, int value) = 0;         // for the editor
        virtual void hostPairsQueued() = 0;                                 // takeHostPairs has work
        // A channel's program or chains changed: the channel's tables are to be reloaded.
        virtual void loadChannelObjects (int channel, int insertChainId, int aux1ChainId, int aux2ChainId) = 0;
        // What a send at the output delay is stamped with: the delay of the host's rate, and the rate.
        virtual int getCurrentOutputDelay() const = 0;
        virtual double getSampleRate() const = 0;
    };

    // Where a host change gesture starts: an edit on a page (it ends when the pointer lets go) or
    // anything else (it ends once the parameter is quiet).
    enum class GestureSource { elsewhere, editor };

    // What only the host's side (the processor) can do for the link.
    class HostSide
    {
    public:
        virtual ~HostSide() = default;
        // Opens the host's change gesture of the parameter (one open at a time).
        virtual void beginGesture (int index, GestureSource source) = 0;
        // Tells the host that the parameter now has the value (as automation it records).
        virtual void reportToHost (int index, float normalised) = 0;
    };

    // The values live in the table, program images in the model (which also names objects); sends go
    // to the port, news to the events.
    ParameterLink (ParameterTable& table, RV8Class& model, KeyboardPort& port, Events& events);

    //==================================================================================================
    // Sending, from any thread (the audio thread included): the value's send is handed to the ports
    // without building anything or waiting; the ports' send thread builds it with buildForSending.
    void sendParameter (int index, int value, int delayMs, double sampleRate);

    // Builds what a send of the value is and shows it to onSend.
    ParameterSend buildForSending (int index, int value, int delayMs, double sampleRate);

    // What sendParameter would send, without sending it.
    static ParameterSend buildSend (const ParameterTable& table, int index, int value, int delayMs, double sampleRate);

    // Called with every send before it leaves, on the ports' send thread (tests and monitors).
    // Set it before the link is in use.
    std::function<void (const ParameterSend&)> onSend;

    // sendParameter with the output delay of the host's rate and the rate.
    void sendParameterDelayed (int index, int value);

    //==================================================================================================
    // Changes by where they come from; what each does by the kind of entry is ParameterRules'.
    //
    // The host's write of a raw value, or of a normalised one as the host holds it (any thread). A
    // program or multi it selects through a half waits for sendHostSelections.
    void hostWrite (int index, int raw);
    void hostWriteNormalised (int index, float normalised);
    // The programs and the multi the host's writes of their halves have selected since they were
    // last sent: each goes once, from both halves as they are stored now, so that a block that wrote
    // one half sends the whole number, and one that wrote both never sends what lies between. From
    // the host's block (audio thread) or its timer, without waiting or allocating. The block's call
    // stamps them where the block starts on the send clock, so that they keep their place among the
    // block's events however far ahead of the clock the host runs; the timer's call stamps them now,
    // and sends only once no half was written since its previous call (a host that writes outside blocks).
    void sendHostSelections (double blockStartMs) noexcept;
    void sendHostSelectionsOnceQuiet() noexcept;
    // A program change of the host's own MIDI that went through to the keyboard (bank select LSB *
    // 128 + program, as the keyboard numbers them): the channel's program and its halves now say what
    // the keyboard plays. A host reads the halves back and passes on only a value that differs from
    // them, so halves left on the program before would swallow its lane's next write of that program.
    // Its image and tables follow as a select's do. Audio thread, without waiting or allocating.
    void hostProgramChangePassedOn (int channel, int bank, int program) noexcept;

    // Whether a program or multi picked in the editor (asHalves) is still waiting to be reported
    // through this half: the host hears of it only then.
    bool isEditorPickWaiting (int index) const noexcept;
    // An edit made on a page (message thread): stored, sent and told to the host as its rule says.
    void editorWrite (int index, int raw, HostSide& host);
    // Tells the host of an edit as the editor's automation: the editor's gesture, the host's write,
    // then the report.
    void reportEditorEdit (int index, int raw, HostSide& host);
    // The host's pairs that are waiting (message thread): applied through the host's write as one
    // step under the selection lock, then told to the host with no lock held.
    void reportQueuedToHost (HostSide& host);

    // A whole selection (an arrangement from the host) applied as one step against the host's pairs
    // and the requested selections. The step must not call the host: a host may call back into the
    // plug-in from its callbacks and wait there for the message thread, which may be waiting here.
    template <typename Step>
    void applyAsOneSelection (Step&& step)
    {
        const juce::ScopedLock sl (selectionLock);
        step();
    }

    // The keyboard's mode: 1 program, 2 multi (any thread).
    int getPlayingMode() const noexcept override            { return playingMode.load(); }
    void setPlayingMode (int mode) noexcept                 { playingMode = mode; }

    //==================================================================================================
    // Values
    void selectChannelObject (int programId, int channel);
    // A program gone from the bank (message thread): the channels that play it lose its image, and
    // their pages hear of it.
    void programRemoved (int programId);
    // What a value applied here also does: queue it for the host (a program or multi as its two
    // halves), and post the event the pages show.
    struct ApplyOptions
    {
        bool queueForHost = false;
        bool postEvent = false;
    };
    void applyParameterValue (int index, int value, ApplyOptions options);
    void setCurrentNumber (int multiId, ApplyOptions options);

    // A channel's program or the current multi that changed elsewhere (the host's automation, an
    // arrangement): asked for from any thread without waiting or allocating, made here on the message
    // thread by completeRequestedSelections, which copies the images, reloads the channel's tables or
    // the current multi, and only then posts the event the pages listen to; the number itself is the
    // asker's to store (the host's halves hold it). The latest request of a channel or of the multi
    // wins, and one the host's newer write of the halves overtook before it was made makes nothing.
    // The controller's watcher completes them while it runs (while a listener, the editor, is there);
    // one asked for before waits for its first tick.
    void requestChannelProgram (int channel, int programId) noexcept;
    void requestCurrentMulti (int multiId) noexcept;
    void completeRequestedSelections();

    // A program picked on a page for a channel: the local images at once, then the host hears of it,
    // as the two halves it automates, or as the event the pages show. A multi picked
    // on a page: the host hears of it the same way, then the local images follow.
    void chooseProgram (int channel, int programId, ObjectChoice::Report report);
    void chooseMulti (int multiId, ObjectChoice::Report report);

    // Sets a channel's row entries 0..10 from a program's common block (133 bytes from image offset
    // 25; bytes past the end read as 0).
    void refillRowFromCommonBlock (int channel, const uint8_t* block, size_t size);

    int getCurrentMultiId() const;
    int getChannelProgramId (int channel) const;
    // The program last selected on the channel here (-1 before the first), and what the keyboard last
    // sent on it: bank select (controller 32) and program change.
    int getSelectedProgram (int channel) const;
    int getDeviceBankSelect (int channel) const;
    int getDeviceProgram (int channel) const;

    // Whether a program change from the keyboard reaches the host as automation of the channel's
    // program (on) or as a selection made here (off).
    void setProgramChangeWithAutomation (bool on) noexcept   { programChangeWithAutomation = on; }
    bool isProgramChangeWithAutomation() const noexcept      { return programChangeWithAutomation.load(); }

    //==================================================================================================
    // The host's pairs: appended from any thread, taken whole by the processor on the message thread.
    // A program or multi half still waiting takes a newer selection's value in its place, so a report
    // made late never carries a selection that a later one has already replaced.
    std::vector<HostPair> takeHostPairs();

    //==================================================================================================
    // Changes made on the keyboard (MIDI input thread).
    void handleControllerMessage (const juce::MidiMessage& message);
    void handleIncomingProgramChange (const juce::MidiMessage& message);

    //==================================================================================================
    // The table's layout and values as the pages read them: 0 outside the table.
    int getParameterCount() const noexcept override;
    bool hasParameter (int index) const noexcept override;
    int getParameterGroup (int index) const noexcept override;
    int getParameterChannel (int index) const noexcept override;
    int getParameterIndexInGroup (int index) const noexcept override;
    int getParameterSendKind (int index) const noexcept override;
    int getParameterMinimum (int index) const noexcept override;
    int getParameterMaximum (int index) const noexcept override;
    int getParameterValue (int index) const noexcept override;

    // Whether the host is offered the entry to automate (ParameterRules); false outside the table.
    bool isOfferedForAutomation (int index) const noexcept;

    // Texts for the host and the pages: names from the name lists, values by display code.
    juce::String getParameterName (int index) const;
    juce::String getParameterShortName (int index) const override;
    juce::String getParameterValueText (int index, int value) const override;
    // The text of the stored value as the host shows it.
    juce::String hostValueText (int index) const;

private:
    int storedOrOne (int index) const;

    static std::vector<uint8_t> buildParameterAddress (const ParameterTable& table, int channel, int index, int value);
    void setChannelProgram (int index, int programId, ApplyOptions options);
    void setChannelObjectId (int channel, int id, ParameterRules::Chain changed);
    // A selection made here and now (the editor's): a request still waiting for the message thread
    // is older, so it is dropped and never completed over this one.
    void selectProgramHere (int programId, int channel);
    // The channel's edit, row and tables from the bank's image of the program; with its number and
    // halves, or without them.
    void loadChannelProgram (int programId, int channel);
    void loadChannelImage (int programId, int channel);
    // Requests as of the writes of the selection counted before its value was read.
    void requestChannelProgram (int channel, int programId, RequestedSelection::Generation asOf) noexcept;
    void requestCurrentMulti (int multiId, RequestedSelection::Generation asOf) noexcept;
    // The request a selection half's write overtakes.
    RequestedSelection& requestOf (int index) noexcept;
    bool makeMultiCurrentHere (int multiId);
    void queueHostParameter (int index, int value);
    // The host setter: what a write selects is marked in selections, to be sent by sendSelections.
    void applyHostWrite (int index, int raw, std::atomic<uint32_t>& selections);
    // A value reported from here, through the host setter as the host will hear it; what it selects goes at once.
    void applyHostWriteHere (int index, int raw);
    // Sends what the selections name, stamped at atMs on the send clock, or now without it.
    void sendSelections (uint32_t selections, std::optional<double> atMs = {});
    int storeChannelProgram (int channel);
    int storeCurrentMulti();
    void sendChannelProgram (int channel, std::optional<double> atMs);
    void sendCurrentMulti (std::optional<double> atMs);
    void sendSelectionValue (int index, int value, std::optional<double> atMs);
    uint32_t selectionOf (int index) const noexcept;
    void storeControllerValue (int channel, int controller, int value);

    ParameterTable& table;
    RV8Class& model;
    KeyboardPort& port;
    Events& events;
    const ObjectNameSource* objectNames;

    std::atomic<bool> programChangeWithAutomation { false };
    std::atomic<int> playingMode { 1 };
    // Per channel: the program selected here, the keyboard's bank select and program change, and the
    // last program number the keyboard's pair spelt.
    std::array<std::atomic<int>, 16> selectedProgram {}, deviceBankSelect {}, deviceProgram {},
                                     lastDeviceProgramNumber {};
    // Requested selections waiting for the message thread.
    std::array<RequestedSelection, 16> requestedProgram;
    RequestedSelection requestedMulti;

    // Selections written by the host and not yet sent: a bit per channel's program, and the multi's.
    static constexpr uint32_t multiSelection = 1u << 16;   // after the 16 channels
    std::atomic<uint32_t> hostSelections { 0 };
    std::atomic<uint32_t> hostSelectionWrites { 0 };
    uint32_t selectionWritesSeen = 0;   // the timer's
    // Selections picked in the editor whose halves the host has not yet been told of (message thread).
    std::atomic<uint32_t> editorPicks { 0 };

    juce::SpinLock hostPairsLock;
    std::vector<HostPair> hostPairs;
    std::vector<int> waitingPair;   // per selection half: its place in hostPairs, or -1
    // Held by whoever applies a whole selection or the host's pairs and requested selections on the
    // message thread, so that neither sees the other half done. Never held while the host is called.
    juce::CriticalSection selectionLock;

    JUCE_DECLARE_NON_COPYABLE (ParameterLink)
};
