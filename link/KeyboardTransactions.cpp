/*
 * Carries out the controller's message-level exchanges with the keyboard, built on the model, the
 * transfer record, the parameter link and the port. Incoming system-exclusive messages enter
 * through handleSysex, which sends each one to identity parsing, the transfer record or the model.
 * After the model takes a stored master-programs reply, refreshChannelPrograms brings the table's
 * channel programs in line with it. Outgoing work builds byte blocks through ObjectMessage,
 * TransferMessages and ParameterMessages and gives them to the port, which frames them with its
 * device byte. An object request arms the transfer record first and only then asks the keyboard.
 */
#include "link/KeyboardTransactions.h"
#include "link/EditValueResolver.h"
#include "link/KeyboardIdentity.h"
#include "link/KeyboardPort.h"
#include "link/MidiEventCode.h"
#include "link/ParameterLink.h"
#include "link/FIFO_Class.h"
#include "link/ParameterMessages.h"
#include "link/SysexRouter.h"
#include "link/TransferMessages.h"
#include "model/MidiChannel.h"
#include "model/ObjectMessage.h"
#include "model/ParameterTable.h"
#include "model/RV8Class.h"

// Every collaborator is held by reference, and transferRouting is read again at each incoming
// message, so the routing follows the flag's current value.
KeyboardTransactions::KeyboardTransactions (RV8Class& m, FIFO_Class& record, const std::atomic<bool>& routing,
                                            ParameterTable& t, ParameterLink& l, KeyboardPort& p, Events& e)
    : model (m), transferRecord (record), transferRouting (routing), table (t), link (l), port (p), events (e)
{
}

//======================================================================================================
void KeyboardTransactions::handleSysex (std::vector<uint8_t>& message)
{
    // The routing flag's current value decides whether a status reply is a route of its own, so
    // status replies reach the transfer record only while a transfer runs.
    switch (SysexRouter::route (message.data(), message.size(), transferRouting.load()))
    {
        case SysexRouter::Route::identityReply:
            parseIdentityReply (message);
            break;

        case SysexRouter::Route::statusReply:
            // Receive form: without the leading F0.
            transferRecord.storeStatusReply (message.data() + 1, message.size() - 1);
            break;

        case SysexRouter::Route::objectMessage:
        {
            // Skips the leading F0, so the model and the stored-programs check both see the
            // receive form.
            const auto* reply = message.data() + 1;
            const auto size = message.size() - 1;
            // The model must take the reply first: refreshChannelProgramsFromReply reads the
            // master part that this call has just updated.
            model.handleObjectMessage (reply, size);
            if (SysexRouter::isStoredMasterProgramsReply (reply, size))
                refreshChannelProgramsFromReply();
            break;
        }

        case SysexRouter::Route::drop:
            break;
    }
    // The caller's buffer is emptied on every route, including drop, so the next message is
    // gathered from an empty vector.
    message.clear();
}

void KeyboardTransactions::parseIdentityReply (std::vector<uint8_t> reply)
{
    // The name lookup runs on the codes read from the reply; keyboardIdentified receives the
    // optional name and the match flag just as the lookup returns them.
    const auto naming = KeyboardIdentity::nameFor (KeyboardIdentity::readCodes (reply.data(), reply.size()));
    events.keyboardIdentified (naming.name, naming.deviceMatch);

    // Sent after every reply, whatever model answered.
    link.sendParameter (250, -1, 0, events.getSampleRate());
    events.postEvent (MidiEventCode::pack (MidiEventCode::KIND_CONNECTED, 0, 0, 0));
}

void KeyboardTransactions::refreshChannelPrograms (const std::vector<uint8_t>& records)
{
    for (int c = 0; c < ParameterTable::numChannels; ++c)
    {
        // Channel c's record starts at c * 8, so channel 2 uses bytes 16 to 23.
        const auto start = (size_t) (c * masterRecordSize);
        // A short block stops the loop, so every later channel is left alone as well.
        if (records.size() < start + masterRecordSize)
            break;

        // Big-endian number: bytes 0x01 and 0x02 give 1 * 256 + 2 = 258.
        const int program = records[start + 2] * 256 + records[start + 3];
        if (program < 1 || program > maxProgramId)
            continue;

        const int index = ParameterTable::rowIndex (c, ParameterTable::rowProgram);
        // A stored 0 counts as 1, so a reported program 1 against a stored 0 sends nothing.
        const int stored = juce::jmax (1, table.value (index));
        // Only a differing channel is applied, which avoids a host update for values that already
        // match.
        if (program != stored)
            link.applyParameterValue (index, program, { .queueForHost = true });
    }
}

//======================================================================================================
int KeyboardTransactions::typeCodeForKind (int kind) noexcept
{
    switch (kind)
    {
        // A result of 0 is what requestObject takes as a kind that cannot be requested.
        case 2:  return 138;   // program
        case 11: return 155;   // multi
        default: return 0;
    }
}

std::vector<uint8_t> KeyboardTransactions::buildObjectInfoRequest (int typeCode, int id)
{
    return TransferMessages::objectInfoRequest (typeCode, id);
}

void KeyboardTransactions::refreshChannelProgramsFromReply()
{
    refreshChannelPrograms (model.getMaster().getPart (4));
}

//======================================================================================================
bool KeyboardTransactions::requestObject (int kind, int id)
{
    const int typeCode = typeCodeForKind (kind);
    // Checked before arming, so a refused request leaves the transfer record untouched.
    if (typeCode == 0 || id < 1 || id > maxProgramId)
        return false;
    // The id is given as both bounds, so the transfer covers that one object.
    transferRecord.armTransfer (typeCode, id, id, transferModeSingle);
    return sendSysexMessage (buildObjectInfoRequest (typeCode, id));
}

bool KeyboardTransactions::sendSysexMessage (const std::vector<uint8_t>& block)
{
    // Blocks shorter than 5 bytes are refused before any framing.
    if (block.size() < 5)
        return false;
    auto& ports = port;
    return ports.sendSysex (ObjectMessage::toWire (juce::MemoryBlock (block.data(), block.size()), ports.getDeviceByte()));
}

std::vector<uint8_t> KeyboardTransactions::buildPartWrite (int channel, int part, int a4, const std::vector<uint8_t>& data)
{
    const auto frame = ObjectMessage::buildObjectWriteFrame (channel, part, a4, juce::MemoryBlock (data.data(), data.size()));
    // The frame's bytes are copied into a vector in build form, ready for sendSysexMessage.
    const auto* bytes = static_cast<const uint8_t*> (frame.getData());
    return { bytes, bytes + frame.getSize() };
}

bool KeyboardTransactions::sendPartWrite (int channel, int part, int a4, const std::vector<uint8_t>& data)
{
    return sendSysexMessage (buildPartWrite (channel, part, a4, data));
}

namespace
{
    std::vector<uint8_t> toBytes (const juce::MemoryBlock& block)
    {
        const auto* bytes = static_cast<const uint8_t*> (block.getData());
        return { bytes, bytes + block.getSize() };
    }
}

bool KeyboardTransactions::writeObjectToKeyboard (int id, int channel)
{
    // A program the bank does not hold would go out as three empty part writes, which the keyboard
    // would take as an empty edit: nothing is sent instead.
    auto& rv8 = model;
    // The bank check comes before any read, so a missing program reads no blocks and sends
    // nothing.
    if (channel < 0 || channel >= ParameterTable::numChannels || id < 1 || ! rv8.getProgramBank().store.hasObject (id))
        return false;

    juce::MemoryBlock vpt, assign, commonAndName;
    rv8.getProgramVptArea (id, vpt);
    rv8.getProgramAssignBlock (id, assign);
    rv8.getProgramCommonAndName (id, commonAndName);

    // The three writes are stored separately before they are combined, so each one is attempted
    // even when an earlier one fails; the order is part 4, then 5, then 0.
    const bool area = sendPartWrite (channel, 4, 3, toBytes (vpt));
    const bool assignments = sendPartWrite (channel, 5, 3, toBytes (assign));
    const bool common = sendPartWrite (channel, 0, 1, toBytes (commonAndName));
    return area && assignments && common;
}

bool KeyboardTransactions::sendEditObject (int channel)
{
    juce::MemoryBlock vpt;
    model.getProgramVptArea (0, vpt);
    // The channel is clamped, so 20 goes to channel 15 and -3 to channel 0.
    return sendPartWrite (juce::jlimit (0, 15, channel), 4, 3, toBytes (vpt));
}

bool KeyboardTransactions::sendObjectRename (int command, int id, int a1, const juce::String& name)
{
    // Ids from 1 to 16383 are accepted.
    if (id <= 0 || id > 16383)
        return false;
    auto& ports = port;
    return ports.sendSysex (ObjectMessage::toWire (ObjectMessage::buildStoreWithName (command, id, a1, name), ports.getDeviceByte()));
}

bool KeyboardTransactions::sendChannelSelect (int channel)
{
    // Refused unless the playing mode is 1.
    if (events.getPlayingMode() != 1)
        return false;
    // The keyboard takes the index as it is.
    const uint8_t payload[] { 0x40, (uint8_t) (channel & 0x7F) };
    return port.sendSysexPayload (juce::MemoryBlock (payload, sizeof (payload)));
}

bool KeyboardTransactions::sendAddressedEdit (int selector, int a1, int channel, int a2, int a3, int a4, int a5, int value)
{
    if (selector != 0)
    {
        // The channel is clamped to 0..15 for the edit lookup only; the address sequence below
        // uses the channel as given.
        auto& edit = model.getProgramEdit (juce::jlimit (0, 15, channel));
        auto image = edit.getProgramImage();
        const auto before = image;
        // The resolver may change the image and returns the value that is then sent.
        value = EditValueResolver::resolve (selector, { a1, a2, a3, a4, a5 }, value, image, model.getMaster().getPart (3));
        // Only bytes that the resolver changed are written back into the edit.
        for (size_t i = 0; i < image.size(); ++i)
            if (image[i] != before[i])
                edit.setImageByte ((int) i, image[i]);
    }
    else if (a1 == multiZoneSection && a3 == 0 && a4 == 0)
    {
        // A zone edit of the keyboard's current multi: ours follows, so that whatever shows the
        // multi again (a new editor, a second choice of the same multi) shows the edit.
        model.getCurrentMulti().applyZoneEdit (a2, a5, value);
    }
    // The address sequence is sent on every branch, including when neither local update applied.
    return sendAddress (ParameterMessages::buildAddressSequence (channel, a1, a2, a3, a4, a5, value));
}

bool KeyboardTransactions::sendAddressedCommand (int channel, int part, int value)
{
    // A command is an address sequence with first byte 1 and the part in the last address
    // position.
    return sendAddress (ParameterMessages::buildAddressSequence (channel, 1, 0, 0, 0, part, value));
}

bool KeyboardTransactions::sendAddress (const std::vector<uint8_t>& bytes)
{
    juce::MidiBuffer block;
    // The bytes go through a MidiBuffer so the port's immediate send can take them.
    ParameterMessages::addBytes (block, bytes);
    return port.sendNow (block);
}

bool KeyboardTransactions::sendPitchBend (int channel, int value, bool alsoToHost)
{
    // The host copy is queued before the range check, so it happens even when the keyboard send is
    // refused.
    if (alsoToHost)
        events.queuePitchBendForHost (channel, value);
    if (channel >= MidiChannel::count)
        return false;
    // The value is cut to 14 bits, so 16384 goes out as 0.
    return port.sendPitchBend (juce::jmax (0, channel), value & 0x3FFF);
}

bool KeyboardTransactions::sendNoteOff (int channel, int note)
{
    if (note < 0 || note > 127 || channel >= MidiChannel::count)
        return false;
    return port.sendNoteOff (juce::jmax (0, channel), note);
}

bool KeyboardTransactions::sendNoteOn (int channel, int note, int velocity)
{
    if (note < 0 || note > 127 || channel >= MidiChannel::count)
        return false;
    // A velocity with bit 7 set, meaning 128 to 255, goes out as 127.
    return port.sendNoteOn (juce::jmax (0, channel), note, (uint8_t) ((velocity & 0x80) != 0 ? 127 : velocity));
}

void KeyboardTransactions::loadStoredObjectIntoEdit (int id)
{
    // An id of 0 or below leaves the current multi unchanged.
    if (id > 0)
        model.getSetupBank().loadIntoMulti (id, model.getCurrentMulti());
}
