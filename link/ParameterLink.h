#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <utility>
#include <vector>

#include "link/ParameterSend.h"

class MidiCntrState;
class ParameterTable;

// The controller's side of the keyboard's parameters: stores values, turns a value into the message
// its send kind demands, refills a channel's row when a program is selected there, takes the
// keyboard's own changes into the values and queues each of them once for the host.
class ParameterLink
{
public:
    using HostPair = std::pair<int, int>;   // (parameter index, raw value)

    explicit ParameterLink (MidiCntrState& owner);

    //==================================================================================================
    // Sending, from any thread (the audio thread included): the value's send is handed to the ports
    // without building anything or waiting; the ports' send thread builds it with buildForSending.
    void sendParameter (int index, int value, int delayMs, double sampleRate);
    void sendParameterDelayed (int index, int value);

    // Builds what a send of the value is and shows it to onSend.
    ParameterSend buildForSending (int index, int value, int delayMs, double sampleRate);

    // What sendParameter would send, without sending it.
    static ParameterSend buildSend (const ParameterTable& table, int index, int value, int delayMs, double sampleRate);

    static std::vector<uint8_t> buildParameterAddress (const ParameterTable& table, int channel, int index, int value);

    // Called with every send before it leaves, on the ports' send thread (tests and monitors).
    // Set it before the link is in use.
    std::function<void (const ParameterSend&)> onSend;

    //==================================================================================================
    // Values
    void applyLatencySettings();
    void selectChannelObject (int programId, int channel);
    void setChannelProgram (int index, int programId, bool queueHalves, bool postEvent);
    void applyParameterValue (int index, int value, bool notifyHost, bool postEvent);
    void setChannelObjectId (int channel, int id, int kind);
    void setCurrentNumber (int multiId, bool queueHalves, bool postEvent);

    // Sets a channel's row entries 0..10 from a program's common block (133 bytes from image offset
    // 25; bytes past the end read as 0).
    void refillRowFromCommonBlock (int channel, const uint8_t* block, size_t size);

    int getCurrentMultiId() const;
    int getChannelProgramId (int channel) const;
    int getChannelInsertChainId (int channel) const;
    int getChannelAux1ChainId (int channel) const;
    int getChannelAux2ChainId (int channel) const;

    //==================================================================================================
    // The host's pairs: appended from any thread, taken whole by the processor on the message thread.
    void queueHostParameter (int index, int value);
    std::vector<HostPair> takeHostPairs();

    //==================================================================================================
    // Changes made on the keyboard (MIDI input thread).
    void handleControllerMessage (const juce::MidiMessage& message);
    void storeControllerValue (int channel, int controller, int value);
    void handleIncomingProgramChange (const juce::MidiMessage& message);
    void handleIncomingNote (const juce::MidiMessage& message);
    void postPitchBendEvent (const juce::MidiMessage& message);

    //==================================================================================================
    // Texts for the host and the pages: names from the name lists, values by display code.
    juce::String parameterName (int index) const;
    juce::String parameterShortName (int index) const;
    juce::String valueText (int index, int value) const;

private:
    int storedOrOne (int index) const;

    MidiCntrState& owner;

    juce::SpinLock hostPairsLock;
    std::vector<HostPair> hostPairs;

    JUCE_DECLARE_NON_COPYABLE (ParameterLink)
};
