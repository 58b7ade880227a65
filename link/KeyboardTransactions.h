#pragma once

#include <cstdint>
#include <vector>

class MidiCntrState;

// The controller's whole-message exchanges with the keyboard: recognising it from its identity
// reply, routing every complete system-exclusive message it sends, taking the channels' programs
// from its master report, asking it for one object and writing programs to it.
//
// Routing and identity run on the MIDI input thread; the senders on the message thread.
class KeyboardTransactions
{
public:
    explicit KeyboardTransactions (MidiCntrState& owner);

    // One complete message as gathered, F0 first; emptied afterwards.
    void handleSysex (std::vector<uint8_t>& message);

    void parseIdentityReply (std::vector<uint8_t> reply);

    // Takes each channel's program number from the master's program records (8 bytes a channel,
    // the number big-endian at bytes 2 and 3) and selects it where it differs from the stored one,
    // queueing both halves for the host. A record the block does not hold whole, or a number that
    // names no program (0, above 8191), leaves its channel alone.
    void refreshChannelPrograms (const std::vector<uint8_t>& programRecords);

    //==================================================================================================
    // Object requests. kind is the object command: 2 programs, 11 multis.
    static constexpr int transferModeSingle = 787;
    static int typeCodeForKind (int kind) noexcept;   // 0 for a kind that cannot be requested

    // Build form (bytes 0..3 stand for the frame): 5A 20 00, type code and id low 7 bits first, F7.
    static std::vector<uint8_t> buildObjectInfoRequest (int typeCode, int id);

    static constexpr int masterRecordSize = 8;
    static constexpr int maxProgramId = 8191;

private:
    MidiCntrState& owner;
};
