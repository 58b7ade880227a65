#include "link/KeyboardTransactions.h"
#include "link/KeyboardIdentity.h"
#include "link/MidiCntrState.h"
#include "link/SysexRouter.h"
#include "model/ParameterTable.h"

KeyboardTransactions::KeyboardTransactions (MidiCntrState& o) : owner (o) {}

//======================================================================================================
void KeyboardTransactions::handleSysex (std::vector<uint8_t>& message)
{
    switch (SysexRouter::route (message.data(), message.size(), owner.transferRouting.load()))
    {
        case SysexRouter::Route::identityReply:
            parseIdentityReply (message);
            break;

        case SysexRouter::Route::statusReply:
        case SysexRouter::Route::objectMessage:
        case SysexRouter::Route::drop:
            break;
    }
    message.clear();
}

void KeyboardTransactions::parseIdentityReply (std::vector<uint8_t> reply)
{
    const auto naming = KeyboardIdentity::nameFor (KeyboardIdentity::readCodes (reply.data(), reply.size()));
    if (naming.name)
        owner.setModelName (*naming.name);
    if (naming.deviceMatch)
        owner.setDeviceMatch (true);   // cleared only by the next poll

    // Sent after every reply, whatever model answered.
    owner.sendParameter (250, -1, 0, owner.sampleRate.load());
    owner.postEvent (MidiEventCode::pack (MidiEventCode::KIND_CONNECTED, 0, 0, 0));
}

void KeyboardTransactions::refreshChannelPrograms (const std::vector<uint8_t>& records)
{
    for (int c = 0; c < ParameterTable::numChannels; ++c)
    {
        const auto start = (size_t) (c * masterRecordSize);
        if (records.size() < start + masterRecordSize)
            break;

        const int program = records[start + 2] * 256 + records[start + 3];
        if (program < 1 || program > maxProgramId)
            continue;

        const int index = ParameterTable::rowIndex (c, ParameterTable::rowProgram);
        const int stored = juce::jmax (1, owner.parameterTable.value (index));
        if (program != stored)
            owner.applyParameterValue (index, program, true, false);
    }
}

//======================================================================================================
int KeyboardTransactions::typeCodeForKind (int kind) noexcept
{
    switch (kind)
    {
        case 2:  return 138;   // program
        case 11: return 155;   // multi
        default: return 0;
    }
}

std::vector<uint8_t> KeyboardTransactions::buildObjectInfoRequest (int typeCode, int id)
{
    return { 0, 0, 0, 0, 0x5A, 0x20, 0x00,
             (uint8_t) (typeCode % 128), (uint8_t) ((typeCode / 128) & 0x7F),
             (uint8_t) (id % 128), (uint8_t) ((id / 128) & 0x7F), 0xF7 };
}
