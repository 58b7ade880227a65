#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

class FIFO_Class;
class KeyboardPort;
class ParameterLink;
class ParameterTable;
class RV8Class;

// The controller's whole-message exchanges with the keyboard: recognising it from its identity
// reply, routing every complete system-exclusive message it sends, taking the channels' programs
// from its master report, asking it for one object and writing programs to it.
//
// Routing and identity run on the MIDI input thread; the senders on the message thread.
class KeyboardTransactions
{
public:
    // What the exchanges tell, and ask of, the controller around them.
    class Events
    {
    public:
        virtual ~Events() = default;
        virtual void postEvent (uint32_t code) = 0;                              // for the editor
        // An identity reply came: the model's name when it names one of ours, and whether it matches.
        virtual void keyboardIdentified (const std::optional<juce::String>& modelName, bool deviceMatch) = 0;
        virtual void queuePitchBendForHost (int channel, int value) = 0;
        virtual int getPlayingMode() const = 0;                                  // 1 program, 2 multi
        virtual double getSampleRate() const = 0;
    };

    // Objects go to and come from the model, status replies to the transfer record while
    // transferRouting is set; channel programs are selected through the link on the table's values.
    KeyboardTransactions (RV8Class& model, FIFO_Class& transferRecord, const std::atomic<bool>& transferRouting,
                          ParameterTable& table, ParameterLink& link, KeyboardPort& port, Events& events);

    // One complete message as gathered, F0 first; emptied afterwards.
    void handleSysex (std::vector<uint8_t>& message);

    void parseIdentityReply (std::vector<uint8_t> reply);

    // Takes each channel's program number from the master's program records (8 bytes a channel,
    // the number big-endian at bytes 2 and 3) and selects it where it differs from the stored one,
    // queueing both halves for the host. A record the block does not hold whole, or a number that
    // names no program (0, above 8191), leaves its channel alone.
    void refreshChannelPrograms (const std::vector<uint8_t>& programRecords);
    // The same from the master's part that carries the records (after a master reply for part 3).
    void refreshChannelProgramsFromReply();

    //==================================================================================================
    // Object requests. kind is the object command: 2 programs, 11 multis.
    static constexpr int transferModeSingle = 787;
    static int typeCodeForKind (int kind) noexcept;   // 0 for a kind that cannot be requested

    // Build form (bytes 0..3 stand for the frame): 5A 20 00, type code and id low 7 bits first, F7.
    static std::vector<uint8_t> buildObjectInfoRequest (int typeCode, int id);

    // Arms the transfer record for the one object and asks the keyboard for its size and name; the
    // transfer engine takes it from there. False (nothing armed, nothing sent) for another kind or an
    // id outside 1..8191.
    bool requestObject (int kind, int id);

    //==================================================================================================
    // Writes. Each returns whether the port took every message.

    // A build-form block (bytes 0..3 stand for the frame) framed and sent.
    bool sendSysexMessage (const std::vector<uint8_t>& block);

    // Program id of the program bank into the channel's edit on the keyboard: the virtual parameter
    // area (part 4), the assignment block (part 5), the common block with the name (part 0). A
    // program the bank does not hold sends nothing and returns false.
    bool writeObjectToKeyboard (int id, int channel);
    // Program part 4 alone, from program 0 of the program bank (an empty area when there is none).
    bool sendEditObject (int channel);
    // Files the keyboard's edit under id with the name: command 2 programs (a1 the channel), 11 multis.
    bool sendObjectRename (int command, int id, int a1, const juce::String& name);
    bool sendChannelSelect (int channel);

    // Address sequences, sent at once. Selector 0 with first address byte 5 is an edit of a zone of
    // the current multi (zone, 0, 0, the zone value's address byte).
    static constexpr int multiZoneSection = 5;
    bool sendAddressedEdit (int selector, int a1, int channel, int a2, int a3, int a4, int a5, int value);
    bool sendAddressedCommand (int channel, int part, int value);

    // Channels 0..15 (below 0 is the first); above 15 nothing is sent.
    bool sendPitchBend (int channel, int value, bool alsoToHost);
    bool sendNoteOff (int channel, int note);
    bool sendNoteOn (int channel, int note, int velocity);

    void loadStoredObjectIntoEdit (int id);

    // One program part write in build form: command 2, id 0, a1 channel, a2 part, a3 0, a4, packed data.
    static std::vector<uint8_t> buildPartWrite (int channel, int part, int a4, const std::vector<uint8_t>& data);

    static constexpr int masterRecordSize = 8;
    static constexpr int maxProgramId = 8191;

private:
    bool sendPartWrite (int channel, int part, int a4, const std::vector<uint8_t>& data);
    bool sendAddress (const std::vector<uint8_t>& sequence);

    RV8Class& model;
    FIFO_Class& transferRecord;
    const std::atomic<bool>& transferRouting;
    ParameterTable& table;
    ParameterLink& link;
    KeyboardPort& port;
    Events& events;
};
