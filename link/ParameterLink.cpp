#include "link/ParameterLink.h"
#include "link/MidiBytes.h"
#include "link/MidiCntrState.h"
#include "link/ParameterMessages.h"
#include "model/ParDes.h"
#include "model/ParameterTable.h"

ParameterLink::ParameterLink (MidiCntrState& o) : owner (o) {}

//======================================================================================================
std::vector<uint8_t> ParameterLink::buildParameterAddress (const ParameterTable& table, int channel, int index, int value)
{
    const auto parts = ParameterMessages::rowAddress (table.indexInGroup (index));
    if (table.group (index) != ParameterGroup::channel || ! parts)
        return {};
    const auto& a = *parts;
    return ParameterMessages::buildAddressSequence (channel, a[0], a[1], a[2], a[3], a[4], value);
}

ParameterSend ParameterLink::buildSend (const ParameterTable& table, int index, int value, int delayMs, double sampleRate)
{
    ParameterSend send;
    if (! table.contains (index))
        return send;

    const int kind = table.sendKind (index);
    const int channel = table.channel (index);
    const bool isRow = table.group (index) == ParameterGroup::channel;
    const int entry = table.indexInGroup (index);

    auto sendBlock = [&]
    {
        send.route = ParameterSend::Route::block;
        send.delayMs = juce::jmax (0, delayMs);
        send.sampleRate = sampleRate;
    };

    // Pan goes first as controller 10 so that the keyboard's mixer follows at once; clamped, since a
    // masked 65 + 63 would wrap to 0 (hard left).
    if (isRow && entry == ParameterTable::rowPan)
        send.block.addEvent (ParameterMessages::controller (channel, 10, juce::jlimit (0, 127, value + 63)), 0);

    if (isRow && (entry == ParameterTable::rowFxAlloc || entry == ParameterTable::rowAux1Out
                  || entry == ParameterTable::rowAux2Out))
        return {};

    switch (kind)
    {
        case ParameterSendKind::addressSequence:
        case ParameterSendKind::insertChain:
        case ParameterSendKind::aux1Chain:
        case ParameterSendKind::aux2Chain:
            ParameterMessages::addBytes (send.block, buildParameterAddress (table, channel, index, value));
            sendBlock();
            break;

        case ParameterSendKind::channelValue:
            send = {};
            send.route = ParameterSend::Route::channelValue;
            send.channel = ParameterMessages::clampChannel (channel);
            send.high = (value / 128) & 0x7F;
            send.low = (value % 128) & 0x7F;
            break;

        case ParameterSendKind::globalValue:
            send = {};
            send.route = ParameterSend::Route::sysexPayload;
            send.payload = ParameterMessages::globalValuePayload (value);
            break;

        case ParameterSendKind::plainController4:
        case ParameterSendKind::plainController:
            send.block.addEvent (ParameterMessages::controller (channel, table.address (index), value), 0);
            sendBlock();
            break;

        case ParameterSendKind::playingMode:
            // An addressed edit on channel 0, sent at once.
            if (value != 1 && value != 2)
                return {};
            send = {};
            ParameterMessages::addBytes (send.block, ParameterMessages::buildAddressSequence (0, 12, 0, 0, 0, 11, value));
            send.route = ParameterSend::Route::block;
            send.delayMs = 0;
            send.sampleRate = sampleRate;
            break;

        default:
            return {};
    }
    return send;
}

void ParameterLink::sendParameter (int index, int value, int delayMs, double sampleRate)
{
    // Handed over as it is, from whatever thread: the ports' send thread builds the messages and sends
    // them. During start-up there is no port controller yet, and nothing leaves.
    if (owner.hasPorts())
        owner.getPorts().queueParameterSend (index, value, delayMs, sampleRate);
    else
        buildForSending (index, value, delayMs, sampleRate);
}

void ParameterLink::sendParameterDelayed (int index, int value)
{
    sendParameter (index, value, owner.getOutputDelay (owner.rateIndex.load()), owner.sampleRate.load());
}

ParameterSend ParameterLink::buildForSending (int index, int value, int delayMs, double sampleRate)
{
    auto send = buildSend (owner.parameterTable, index, value, delayMs, sampleRate);
    if (send.route != ParameterSend::Route::nothing && onSend)
        onSend (send);
    return send;
}

//======================================================================================================
void ParameterLink::applyLatencySettings()
{
    auto& settings = owner.settings;
    while (settings.size() < 19)
        settings.add ("0");

    if (settings[10].getIntValue() != 333)
    {
        settings.set (10, "333");
        for (int i = 11; i <= 16; ++i)
            settings.set (i, "0");
        settings.set (17, "402");
        settings.set (18, "0");
    }

    // A delay comes from a user-editable text; keep it to what a MIDI output can sensibly wait.
    // The table never reallocates: the audio thread reads it while this runs.
    std::vector<int> delays;
    for (int i : { 11, 12, 13, 14, 15, 16, 18 })
        delays.push_back (juce::jlimit (0, 1000, settings[i].getIntValue()));
    owner.delayTable.assign (delays);

    owner.bufferRangeCode = 0;
}

void ParameterLink::refillRowFromCommonBlock (int channel, const uint8_t* block, size_t size)
{
    if (channel < 0 || channel >= ParameterTable::numChannels)
        return;

    auto byte = [block, size] (size_t i) -> int { return block != nullptr && i < size ? block[i] : 0; };
    auto word = [&byte] (size_t i) { return byte (i) * 256 + byte (i + 1); };
    auto signedByte = [&byte] (size_t i) { return (int) (int8_t) (uint8_t) byte (i); };

    auto& table = owner.parameterTable;
    auto set = [&] (int entry, int v) { table.setValue (ParameterTable::rowIndex (channel, entry), v); };

    set (ParameterTable::rowInsertChain, word (84));
    set (ParameterTable::rowInsertOut,   byte (83) & 1);
    set (ParameterTable::rowAux1Chain,   word (96));
    set (ParameterTable::rowAux1Level,   byte (86) & 0x7F);
    set (ParameterTable::rowAux1Out,     (byte (86) >> 7) & 1);
    set (ParameterTable::rowAux2Chain,   word (108));
    set (ParameterTable::rowAux2Level,   byte (87) & 0x7F);
    set (ParameterTable::rowAux2Out,     (byte (87) >> 7) & 1);
    set (ParameterTable::rowPan,         signedByte (58));
    set (ParameterTable::rowLevel,       signedByte (55));
}

void ParameterLink::selectChannelObject (int programId, int channel)
{
    if (programId < 1 || channel < 0 || channel >= ParameterTable::numChannels)
        return;

    if (owner.currentObject[(size_t) channel].exchange (programId) == programId)
        return;

    // A program the bank does not hold leaves the edit's image as it is.
    auto& edit = owner.rv8.getProgramEdit (channel);
    const auto image = owner.rv8.getProgramBank().store.getObject (programId);
    if (image.getSize() > 20)
    {
        const auto* bytes = static_cast<const uint8_t*> (image.getData());
        edit.setProgramImage (std::vector<uint8_t> (bytes, bytes + image.getSize()));
    }
    const auto common = edit.getCommonBytes();
    refillRowFromCommonBlock (channel, common.data(), common.size());

    auto& table = owner.parameterTable;
    table.setValue (ParameterTable::rowIndex (channel, ParameterTable::rowProgram), programId);
    table.setValue (ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), programId >> 7);
    table.setValue (ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow), programId & 0x7F);

    const auto entry = [&] (int e) { return table.value (ParameterTable::rowIndex (channel, e)); };
    owner.loadChannelObjects (channel, entry (ParameterTable::rowInsertChain), entry (ParameterTable::rowAux1Chain),
                              entry (ParameterTable::rowAux2Chain));
}

void ParameterLink::setChannelProgram (int index, int programId, bool queueHalves, bool postEvent)
{
    // Program numbers run 1..8191; anything else would reach the keyboard as a select of no program.
    if (programId < 1 || programId > 8191)
        return;

    selectChannelObject (programId, owner.parameterTable.channel (index));
    if (queueHalves)
    {
        queueHostParameter (index + 3, programId / 128);
        queueHostParameter (index + 4, programId % 128);
    }
    if (postEvent)
        owner.postParameterEvent (index, programId);
}

void ParameterLink::applyParameterValue (int index, int value, bool notifyHost, bool postEvent)
{
    auto& table = owner.parameterTable;
    if (! table.contains (index))
        return;

    const int kind = table.sendKind (index);
    if (kind == ParameterSendKind::channelValue)
    {
        setChannelProgram (index, value, notifyHost, postEvent);
        return;
    }

    if (kind == ParameterSendKind::insertChain || kind == ParameterSendKind::aux1Chain
        || kind == ParameterSendKind::aux2Chain)
        setChannelObjectId (table.channel (index), value, kind);

    // Stored before it is queued, so that the host's report of it finds it equal and does not echo it.
    table.setValue (index, value);
    if (notifyHost)
        queueHostParameter (index, value);
    if (postEvent)
        owner.postParameterEvent (index, value);
}

void ParameterLink::setChannelObjectId (int channel, int id, int kind)
{
    if (channel < 0 || channel >= ParameterTable::numChannels)
        return;

    // The channel's three chains, the new id in place of the one this kind sets.
    const auto& table = owner.parameterTable;
    auto chain = [&] (int entry, int entryKind)
    {
        return kind == entryKind ? id : table.value (ParameterTable::rowIndex (channel, entry));
    };
    if (kind != ParameterSendKind::insertChain && kind != ParameterSendKind::aux1Chain
        && kind != ParameterSendKind::aux2Chain)
        return;
    owner.loadChannelObjects (channel, chain (ParameterTable::rowInsertChain, ParameterSendKind::insertChain),
                              chain (ParameterTable::rowAux1Chain, ParameterSendKind::aux1Chain),
                              chain (ParameterTable::rowAux2Chain, ParameterSendKind::aux2Chain));
}

void ParameterLink::setCurrentNumber (int multiId, bool queueHalves, bool postEvent)
{
    if (queueHalves)
    {
        queueHostParameter (ParameterTable::multiHigh, multiId / 128);
        queueHostParameter (ParameterTable::multiLow, multiId % 128);
    }
    if (postEvent)
        owner.postParameterEvent (ParameterTable::currentMulti, multiId);
}

int ParameterLink::storedOrOne (int index) const
{
    const int v = owner.parameterTable.value (index);
    return v > 0 ? v : 1;
}

int ParameterLink::getCurrentMultiId() const                 { return storedOrOne (ParameterTable::currentMulti); }
int ParameterLink::getChannelProgramId (int ch) const        { return storedOrOne (ParameterTable::rowIndex (ch, ParameterTable::rowProgram)); }
int ParameterLink::getChannelInsertChainId (int ch) const    { return storedOrOne (ParameterTable::rowIndex (ch, ParameterTable::rowInsertChain)); }
int ParameterLink::getChannelAux1ChainId (int ch) const      { return storedOrOne (ParameterTable::rowIndex (ch, ParameterTable::rowAux1Chain)); }
int ParameterLink::getChannelAux2ChainId (int ch) const      { return storedOrOne (ParameterTable::rowIndex (ch, ParameterTable::rowAux2Chain)); }

//======================================================================================================
void ParameterLink::queueHostParameter (int index, int value)
{
    {
        const juce::SpinLock::ScopedLockType sl (hostPairsLock);
        hostPairs.emplace_back (index, value);
    }
    owner.handlerComp.sendChangeMessage();
}

std::vector<ParameterLink::HostPair> ParameterLink::takeHostPairs()
{
    std::vector<HostPair> taken;
    const juce::SpinLock::ScopedLockType sl (hostPairsLock);
    taken.swap (hostPairs);
    return taken;
}

//======================================================================================================
void ParameterLink::handleControllerMessage (const juce::MidiMessage& m)
{
    if (! m.isController() || ! MidiBytes::isWellFormed (m))
        return;
    const int channel = m.getChannel() - 1;
    const int cc = m.getControllerNumber();
    const int value = m.getControllerValue();

    if (cc == 0)
        return;   // the bank comes from controller 32 alone
    if (cc == 32)
    {
        owner.deviceBankSelect[(size_t) channel] = value;
        return;
    }
    storeControllerValue (channel, cc, value);
    if (cc == 1)
        owner.postEvent (MidiEventCode::pack (MidiEventCode::KIND_CONTROLLER, (uint32_t) channel, 1, (uint32_t) value));
}

void ParameterLink::storeControllerValue (int channel, int cc, int value)
{
    if (cc == 0 || cc == 32 || cc < 0 || cc > 127 || channel < 0 || channel >= ParameterTable::numChannels)
        return;
    const int index = ParameterTable::controllerIndex (channel, cc);
    if (owner.parameterTable.exchangeValue (index, value) == value)
        return;
    queueHostParameter (index, value);
    owner.postParameterEvent (index, value);
}

void ParameterLink::handleIncomingProgramChange (const juce::MidiMessage& m)
{
    if (! m.isProgramChange() || ! MidiBytes::isWellFormed (m))
        return;
    const auto ch = (size_t) (m.getChannel() - 1);
    const int program = m.getProgramChangeNumber();
    owner.deviceProgram[ch] = program;

    const int combined = owner.deviceBankSelect[ch].load() * 128 + program;
    if (combined < 1 || combined > 8191)
        return;   // names no program: nothing to select, nothing to echo
    if (owner.lastDeviceProgramNumber[ch].exchange (combined) == combined)
        return;

    const int index = ParameterTable::rowIndex ((int) ch, ParameterTable::rowProgram);
    if (owner.programChangeWithAutomation.load())
    {
        applyParameterValue (index, combined, true, false);
    }
    else
    {
        const bool changed = combined != owner.parameterTable.value (index);
        setChannelProgram (index, combined, changed, changed);
    }
}

void ParameterLink::handleIncomingNote (const juce::MidiMessage& m)
{
    if (! MidiBytes::isWellFormed (m))
        return;
    const auto channel = (uint32_t) (m.getChannel() - 1);
    if (m.isNoteOn())
    {
        owner.noteTable[(size_t) m.getNoteNumber()].store (1, std::memory_order_relaxed);
        owner.postEvent (MidiEventCode::pack (MidiEventCode::KIND_NOTE_ON, channel, (uint32_t) m.getNoteNumber(), m.getVelocity()));
    }
    else if (m.isNoteOff())
    {
        owner.noteTable[(size_t) m.getNoteNumber()].store (0, std::memory_order_relaxed);
        owner.postEvent (MidiEventCode::pack (MidiEventCode::KIND_NOTE_OFF, channel, (uint32_t) m.getNoteNumber(), 0));
    }
    else if (m.isController() && m.getControllerNumber() == 123)
    {
        owner.clearNoteTable();
    }
}

void ParameterLink::postPitchBendEvent (const juce::MidiMessage& m)
{
    if (! m.isPitchWheel() || ! MidiBytes::isWellFormed (m))
        return;
    const auto* raw = m.getRawData();
    owner.postEvent (MidiEventCode::packPitchBend ((uint32_t) (m.getChannel() - 1), raw[1], raw[2]));
}

//======================================================================================================
juce::String ParameterLink::parameterShortName (int index) const
{
    const auto& table = owner.parameterTable;
    if (! table.contains (index))
        return "N " + juce::String (index);

    const int nameCode = table.nameCode (index).getIntValue();
    switch (table.group (index))
    {
        case ParameterGroup::channel:
            return ParDes::getChannelParameterName (nameCode);
        case ParameterGroup::controller:
            return table.nameCode (index).isNotEmpty() ? table.nameCode (index)
                                                       : "MIDI " + juce::String (table.indexInGroup (index));
        case ParameterGroup::master:
            return ParDes::getMasterParameterName (nameCode);
        default:
            return ParDes::getMultiParameterName (nameCode);
    }
}

juce::String ParameterLink::parameterName (int index) const
{
    const auto& table = owner.parameterTable;
    if (! table.contains (index))
        return parameterShortName (index);
    if (table.group (index) == ParameterGroup::global || table.group (index) == ParameterGroup::master)
        return parameterShortName (index);
    return parameterShortName (index) + " Ch." + juce::String (table.channel (index) + 1);
}

juce::String ParameterLink::valueText (int index, int value) const
{
    return ParDes::getValueText (owner.parameterTable.displayCode (index), value, owner.objectNames);
}

