#include "link/ParameterLink.h"
#include "link/KeyboardPort.h"
#include "link/MidiBytes.h"
#include "link/MidiEventCode.h"
#include "link/ParameterMessages.h"
#include "link/ParameterRules.h"
#include "model/MidiChannel.h"
#include "model/ParDes.h"
#include "model/ParameterTable.h"
#include "model/RV8Class.h"

ParameterLink::ParameterLink (ParameterTable& t, RV8Class& m, KeyboardPort& p, Events& e)
    : table (t), model (m), port (p), events (e), objectNames (&m)
{
    waitingPair.assign ((size_t) ParameterTable::numEntries, -1);
    for (auto& program : selectedProgram)
        program = -1;
}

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
    using Message = ParameterRules::Message;
    ParameterSend send;
    if (! table.contains (index))
        return send;

    const auto& rule = ParameterRules::of (table, index);
    const int channel = table.channel (index);

    // Clamped, since a masked 65 + 63 would wrap to 0 (hard left).
    if (rule.lead == ParameterRules::Lead::panController)
        send.block.addEvent (ParameterMessages::controller (channel, 10, juce::jlimit (0, 127, value + 63)), 0);

    switch (rule.message)
    {
        case Message::addressSequence:
            ParameterMessages::addBytes (send.block, buildParameterAddress (table, channel, index, value));
            break;

        case Message::controller:
            send.block.addEvent (ParameterMessages::controller (channel, table.address (index), value), 0);
            break;

        case Message::playingMode:
            // An addressed edit on channel 0.
            if (value != 1 && value != 2)
                return {};
            send = {};
            ParameterMessages::addBytes (send.block, ParameterMessages::buildAddressSequence (0, 12, 0, 0, 0, 11, value));
            break;

        case Message::programSelect:
            send = {};
            send.route = ParameterSend::Route::programSelect;
            send.channel = ParameterMessages::clampChannel (channel);
            send.high = (value / 128) & 0x7F;
            send.low = (value % 128) & 0x7F;
            return send;

        case Message::currentMulti:
            send = {};
            send.route = ParameterSend::Route::sysexPayload;
            send.payload = ParameterMessages::globalValuePayload (value);
            return send;

        case Message::none:
        default:
            return {};
    }

    send.route = ParameterSend::Route::block;
    send.delayMs = rule.timing == ParameterRules::Timing::outputDelay ? juce::jmax (0, delayMs) : 0;
    send.sampleRate = sampleRate;
    return send;
}

void ParameterLink::sendParameter (int index, int value, int delayMs, double sampleRate)
{
    // Handed over as it is, from whatever thread: the port's send thread builds the messages with
    // buildForSending and sends them. During start-up there is no port controller yet, and nothing leaves.
    port.queueParameterSend (index, value, delayMs, sampleRate);
}

ParameterSend ParameterLink::buildForSending (int index, int value, int delayMs, double sampleRate)
{
    auto send = buildSend (table, index, value, delayMs, sampleRate);
    if (send.route != ParameterSend::Route::nothing && onSend)
        onSend (send);
    return send;
}

//======================================================================================================
void ParameterLink::refillRowFromCommonBlock (int channel, const uint8_t* block, size_t size)
{
    if (channel < 0 || channel >= ParameterTable::numChannels)
        return;

    auto byte = [block, size] (size_t i) -> int { return block != nullptr && i < size ? block[i] : 0; };
    auto word = [&byte] (size_t i) { return byte (i) * 256 + byte (i + 1); };
    auto signedByte = [&byte] (size_t i) { return (int) (int8_t) (uint8_t) byte (i); };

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

    if (selectedProgram[(size_t) channel].exchange (programId) == programId)
        return;
    loadChannelProgram (programId, channel);
}

void ParameterLink::loadChannelProgram (int programId, int channel)
{
    loadChannelImage (programId, channel);
    table.setValue (ParameterTable::rowIndex (channel, ParameterTable::rowProgram), programId);
    table.setValue (ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), programId >> 7);
    table.setValue (ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow), programId & 0x7F);
}

void ParameterLink::loadChannelImage (int programId, int channel)
{
    // The edit copies the bank's image; a program the bank does not hold leaves it with none, so the
    // channel shows no other program's name, category or values: its row reads as an empty common
    // block does.
    auto& edit = model.getProgramEdit (channel);
    const auto image = model.getProgramBank().store.getObject (programId);
    if (image.getSize() > 20)
    {
        const auto* bytes = static_cast<const uint8_t*> (image.getData());
        edit.setProgramImage (std::vector<uint8_t> (bytes, bytes + image.getSize()));
    }
    else
        edit.setProgramImage ({});
    const auto common = edit.getCommonBytes();
    refillRowFromCommonBlock (channel, common.data(), common.size());

    const auto entry = [&] (int e) { return table.value (ParameterTable::rowIndex (channel, e)); };
    events.loadChannelObjects (channel, entry (ParameterTable::rowInsertChain), entry (ParameterTable::rowAux1Chain),
                              entry (ParameterTable::rowAux2Chain));
}

void ParameterLink::programRemoved (int programId)
{
    const juce::ScopedLock sl (selectionLock);
    for (int ch = 0; ch < ParameterTable::numChannels; ++ch)
    {
        if (selectedProgram[(size_t) ch].load() != programId)
            continue;
        // The channel's number stays: the host may have written a newer one, still to be loaded.
        loadChannelImage (programId, ch);
        events.postParameterEvent (ParameterTable::rowIndex (ch, ParameterTable::rowProgram), programId);
    }
}

void ParameterLink::setChannelProgram (int index, int programId, ApplyOptions options)
{
    // Program numbers run 1..8191; anything else would reach the keyboard as a select of no program.
    if (programId < 1 || programId > 8191)
        return;

    const int channel = table.channel (index);
    selectProgramHere (programId, channel);
    if (options.queueForHost)
    {
        queueHostParameter (ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), programId / 128);
        queueHostParameter (ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow), programId % 128);
    }
    if (options.postEvent)
        events.postParameterEvent (index, programId);
}

void ParameterLink::applyParameterValue (int index, int value, ApplyOptions options)
{
    if (! table.contains (index))
        return;

    const auto& rule = ParameterRules::of (table, index);
    if (rule.link == ParameterRules::LinkApply::ignore)
        return;
    if (rule.link == ParameterRules::LinkApply::selectProgram)
    {
        setChannelProgram (index, value, options);
        return;
    }

    if (rule.chain != ParameterRules::Chain::none)
        setChannelObjectId (table.channel (index), value, rule.chain);

    // Stored before it is queued, so that the host's report of it finds it equal and does not echo it;
    // what is stored, queued and posted is the value within the entry's range.
    value = table.inRange (index, value);
    table.setValue (index, value);
    if (options.queueForHost)
        queueHostParameter (index, value);
    if (options.postEvent)
        events.postParameterEvent (index, value);
}

void ParameterLink::setChannelObjectId (int channel, int id, ParameterRules::Chain changed)
{
    if (channel < 0 || channel >= ParameterTable::numChannels)
        return;

    // The channel's three chains, the new id in place of the one that changed.
    using Chain = ParameterRules::Chain;
    if (changed == Chain::none)
        return;
    auto chain = [&] (int entry, Chain which)
    {
        return changed == which ? id : table.value (ParameterTable::rowIndex (channel, entry));
    };
    events.loadChannelObjects (channel, chain (ParameterTable::rowInsertChain, Chain::insert),
                              chain (ParameterTable::rowAux1Chain, Chain::aux1),
                              chain (ParameterTable::rowAux2Chain, Chain::aux2));
}

void ParameterLink::setCurrentNumber (int multiId, ApplyOptions options)
{
    if (options.queueForHost)
    {
        queueHostParameter (ParameterTable::multiHigh, multiId / 128);
        queueHostParameter (ParameterTable::multiLow, multiId % 128);
    }
    if (options.postEvent)
        events.postParameterEvent (ParameterTable::currentMulti, multiId);
}

void ParameterLink::requestChannelProgram (int channel, int programId) noexcept
{
    if (channel >= 0 && channel < ParameterTable::numChannels)
        requestChannelProgram (channel, programId, requestedProgram[(size_t) channel].generation());
}

void ParameterLink::requestChannelProgram (int channel, int programId, RequestedSelection::Generation asOf) noexcept
{
    if (channel >= 0 && channel < ParameterTable::numChannels && programId >= 1 && programId <= 8191)
        requestedProgram[(size_t) channel].ask (programId, asOf);
}

void ParameterLink::requestCurrentMulti (int multiId) noexcept
{
    requestCurrentMulti (multiId, requestedMulti.generation());
}

void ParameterLink::requestCurrentMulti (int multiId, RequestedSelection::Generation asOf) noexcept
{
    if (multiId >= 1 && multiId <= 8191)
        requestedMulti.ask (multiId, asOf);
}

RequestedSelection& ParameterLink::requestOf (int index) noexcept
{
    return ParameterRules::of (table, index).host == ParameterRules::HostWrite::multiHalf
               ? requestedMulti : requestedProgram[(size_t) table.channel (index)];
}

void ParameterLink::selectProgramHere (int programId, int channel)
{
    if (channel >= 0 && channel < ParameterTable::numChannels)
        requestedProgram[(size_t) channel].drop();
    selectChannelObject (programId, channel);
}

bool ParameterLink::makeMultiCurrentHere (int multiId)
{
    requestedMulti.drop();
    // The multi already current keeps its zones as they are (edits made on the page included).
    const bool alreadyCurrent = model.currentMultiId.load() == multiId && model.getCurrentMulti().hasImage();
    if (! alreadyCurrent)
    {
        if (! model.getSetupBank().loadIntoMulti (multiId, model.getCurrentMulti()))
            return false;
        model.currentMultiId = multiId;
    }
    // The arrangement holds the multi that is current, whoever chose it.
    table.setValue (ParameterTable::currentMulti, multiId);
    return true;
}

void ParameterLink::chooseProgram (int channel, int programId, ObjectChoice::Report report)
{
    if (report == ObjectChoice::Report::asHalves && channel >= 0 && channel < ParameterTable::numChannels)
        editorPicks.fetch_or (1u << channel);
    selectProgramHere (programId, channel);
    if (report == ObjectChoice::Report::asHalves)
    {
        queueHostParameter (ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), programId / 128);
        queueHostParameter (ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow), programId % 128);
    }
    else
        events.postParameterEvent (ParameterTable::rowIndex (channel, ParameterTable::rowProgram), programId);
}

void ParameterLink::chooseMulti (int multiId, ObjectChoice::Report report)
{
    if (report == ObjectChoice::Report::asHalves)
    {
        editorPicks.fetch_or (multiSelection);
        queueHostParameter (ParameterTable::multiHigh, multiId / 128);
        queueHostParameter (ParameterTable::multiLow, multiId % 128);
    }
    else
        events.postParameterEvent (ParameterTable::currentMulti, multiId);
    makeMultiCurrentHere (multiId);
}

void ParameterLink::completeRequestedSelections()
{
    // What a request loads is the image and the tables: its number is the host's, stored when it
    // wrote it. A request a newer write overtook loads nothing; one overtaken while it loads is not
    // shown, and the newer one's load follows.
    const juce::ScopedLock sl (selectionLock);
    for (int ch = 0; ch < ParameterTable::numChannels; ++ch)
    {
        auto& requested = requestedProgram[(size_t) ch];
        const auto request = requested.take();
        if (request.id == 0)
            continue;
        if (selectedProgram[(size_t) ch].exchange (request.id) != request.id)
            loadChannelImage (request.id, ch);
        if (requested.isCurrent (request.asOf))
            events.postParameterEvent (ParameterTable::rowIndex (ch, ParameterTable::rowProgram), request.id);
    }

    // The multi already current keeps its zones as they are (edits made on the page included).
    const auto request = requestedMulti.take();
    if (request.id == 0)
        return;
    if (model.currentMultiId.load() != request.id && model.getSetupBank().loadIntoMulti (request.id, model.getCurrentMulti()))
        model.currentMultiId = request.id;
    if (requestedMulti.isCurrent (request.asOf))
        events.postParameterEvent (ParameterTable::currentMulti, request.id);
}

int ParameterLink::storedOrOne (int index) const
{
    const int v = table.value (index);
    return v > 0 ? v : 1;
}

int ParameterLink::getCurrentMultiId() const                 { return storedOrOne (ParameterTable::currentMulti); }
int ParameterLink::getChannelProgramId (int ch) const        { return storedOrOne (ParameterTable::rowIndex (ch, ParameterTable::rowProgram)); }

namespace
{
    template <typename Row>
    int rowValue (const Row& row, int channel)
    {
        return channel >= 0 && channel < (int) row.size() ? row[(size_t) channel].load() : 0;
    }
}

int ParameterLink::getSelectedProgram (int ch) const   { return rowValue (selectedProgram, ch); }
int ParameterLink::getDeviceBankSelect (int ch) const  { return rowValue (deviceBankSelect, ch); }
int ParameterLink::getDeviceProgram (int ch) const     { return rowValue (deviceProgram, ch); }

//======================================================================================================
void ParameterLink::queueHostParameter (int index, int value)
{
    if (! table.contains (index) || index >= ParameterTable::numEntries)
        return;
    {
        // A program or multi half is a selection: one still waiting is replaced by the newer one, so
        // an older selection is never reported, nor selected again on the keyboard, after a later
        // one. Values (a knob turned on the keyboard) reach the host one by one, in order.
        const bool selection = ParameterRules::of (table, index).selectionHalf;
        const juce::SpinLock::ScopedLockType sl (hostPairsLock);
        auto& place = waitingPair[(size_t) index];
        if (place >= 0)
            hostPairs[(size_t) place].second = value;
        else
        {
            if (selection)
                place = (int) hostPairs.size();
            hostPairs.emplace_back (index, value);
        }
    }
    events.hostPairsQueued();
}

std::vector<ParameterLink::HostPair> ParameterLink::takeHostPairs()
{
    std::vector<HostPair> taken;
    const juce::SpinLock::ScopedLockType sl (hostPairsLock);
    taken.swap (hostPairs);
    for (const auto& pair : taken)
        waitingPair[(size_t) pair.first] = -1;
    return taken;
}

//======================================================================================================
void ParameterLink::sendParameterDelayed (int index, int value)
{
    sendParameter (index, value, events.getCurrentOutputDelay(), events.getSampleRate());
}

void ParameterLink::hostWriteNormalised (int index, float normalised)
{
    if (table.contains (index))
        hostWrite (index, table.rawFromNormalised (index, normalised));
}

void ParameterLink::hostWrite (int index, int raw)
{
    applyHostWrite (index, raw, hostSelections);
}

void ParameterLink::applyHostWriteHere (int index, int raw)
{
    std::atomic<uint32_t> selections { 0 };
    applyHostWrite (index, raw, selections);
    sendSelections (selections.load());
}

uint32_t ParameterLink::selectionOf (int index) const noexcept
{
    if (! table.contains (index) || ! ParameterRules::of (table, index).selectionHalf)
        return 0;
    return ParameterRules::of (table, index).host == ParameterRules::HostWrite::multiHalf ? multiSelection
                                                                                          : 1u << table.channel (index);
}

void ParameterLink::applyHostWrite (int index, int raw, std::atomic<uint32_t>& selections)
{
    using HostWrite = ParameterRules::HostWrite;
    if (! table.contains (index))
        return;

    const auto& rule = ParameterRules::of (table, index);
    // Equal to what is stored: a change reported from here (the keyboard's, a selection's), coming back.
    if (! rule.hostWriteAlwaysApplies && raw == table.value (index))
        return;

    // A half selects from both halves once the other half had its chance to come too: hosts write
    // only the half that changed, and in no set order.
    const auto select = [&]
    {
        // A request asked for before this write is out of date: this one asks again once it is sent.
        requestOf (index).written();
        selections.fetch_or (selectionOf (index));
        if (&selections == &hostSelections)
            hostSelectionWrites.fetch_add (1);
    };

    switch (rule.host)
    {
        case HostWrite::ignore:
            break;

        case HostWrite::store:
            table.setValue (index, raw);
            break;

        case HostWrite::storeSendPost:
            table.setValue (index, raw);
            sendParameterDelayed (index, raw);
            events.postParameterEvent (index, raw);
            break;

        case HostWrite::switchMode:
            // Whoever switches the mode, the mode here and the value agree.
            table.setValue (index, raw);
            if (raw == 1 || raw == 2)
                setPlayingMode (raw);
            sendParameterDelayed (index, raw);
            events.postParameterEvent (index, raw);
            break;

        case HostWrite::programHighHalf:
            table.setValue (index, raw);
            if (isProgramChangeWithAutomation())
            {
                storeChannelProgram (table.channel (index));
                select();
            }
            break;

        case HostWrite::programLowHalf:
            if (! isProgramChangeWithAutomation())
                break;
            table.setValue (index, raw);
            storeChannelProgram (table.channel (index));
            select();
            break;

        case HostWrite::multiHalf:
            table.setValue (index, raw);
            storeCurrentMulti();
            select();
            break;
    }
}

void ParameterLink::sendHostSelections (double blockStartMs) noexcept
{
    sendSelections (hostSelections.exchange (0), blockStartMs);
}

void ParameterLink::sendHostSelectionsOnceQuiet() noexcept
{
    const auto writes = hostSelectionWrites.load();
    if (writes != selectionWritesSeen)
    {
        selectionWritesSeen = writes;
        return;
    }
    if (hostSelections.load() != 0)
        sendSelections (hostSelections.exchange (0));
}

void ParameterLink::hostProgramChangePassedOn (int channel, int bank, int program) noexcept
{
    if (channel < 0 || channel >= ParameterTable::numChannels)
        return;
    const int high = ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh);
    const int low = ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow);
    // A write of the halves as the host's own are: whatever was asked before it is out of date.
    auto& requested = requestedProgram[(size_t) channel];
    requested.written();
    const auto asOf = requested.generation();
    table.setValue (high, table.inRange (high, bank));
    table.setValue (low, table.inRange (low, program));
    requestChannelProgram (channel, storeChannelProgram (channel), asOf);
}

bool ParameterLink::isEditorPickWaiting (int index) const noexcept
{
    const auto selection = selectionOf (index);
    return selection != 0 && (editorPicks.load() & selection) != 0;
}

void ParameterLink::sendSelections (uint32_t selections, std::optional<double> atMs)
{
    // The multi before the channels' programs, as an arrangement sends them.
    if ((selections & multiSelection) != 0)
        sendCurrentMulti (atMs);
    for (int channel = 0; channel < ParameterTable::numChannels; ++channel)
        if ((selections & (1u << channel)) != 0)
            sendChannelProgram (channel, atMs);
}

void ParameterLink::sendSelectionValue (int index, int value, std::optional<double> atMs)
{
    if (atMs.has_value())
        port.queueParameterSendAt (index, value, events.getCurrentOutputDelay(), events.getSampleRate(), *atMs);
    else
        sendParameterDelayed (index, value);
}

int ParameterLink::storeChannelProgram (int channel)
{
    // The number the halves spell is the channel's at once (the host reads it); its image and tables
    // follow when it is sent.
    const int program = table.value (ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh)) * 128
                      + table.value (ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow));
    if (program >= 1 && program <= 8191)
        table.setValue (ParameterTable::rowIndex (channel, ParameterTable::rowProgram), program);
    return program;
}

int ParameterLink::storeCurrentMulti()
{
    // The multi the halves spell is what the arrangement holds at once.
    const int multi = table.value (ParameterTable::multiHigh) * 128 + table.value (ParameterTable::multiLow);
    if (multi >= 1 && multi <= table.maximum (ParameterTable::currentMulti))
        table.setValue (ParameterTable::currentMulti, multi);
    return multi;
}

void ParameterLink::sendChannelProgram (int channel, std::optional<double> atMs)
{
    // The whole program select is sent even when unchanged, so that automation played back selects
    // the program again on the keyboard. The channel's program here follows what the keyboard now
    // holds: its number at once, its image and tables on the message thread, which then tells the pages.
    if (! isProgramChangeWithAutomation())
        return;
    // As the halves stood before they were read: a write after that overtakes this request.
    const auto asOf = requestedProgram[(size_t) channel].generation();
    const int program = storeChannelProgram (channel);
    requestChannelProgram (channel, program, asOf);
    sendSelectionValue (ParameterTable::rowIndex (channel, ParameterTable::rowProgram), program, atMs);
}

void ParameterLink::sendCurrentMulti (std::optional<double> atMs)
{
    // The current multi here follows; the pages hear of it once it is loaded.
    const auto asOf = requestedMulti.generation();
    const int multi = storeCurrentMulti();
    sendSelectionValue (ParameterTable::currentMulti, multi, atMs);
    requestCurrentMulti (multi, asOf);
}

void ParameterLink::editorWrite (int index, int raw, HostSide& host)
{
    using EditorWrite = ParameterRules::EditorWrite;
    if (! table.contains (index))
        return;

    const auto& rule = ParameterRules::of (table, index);
    if (rule.editor == EditorWrite::ignore)
        return;
    if (rule.editor == EditorWrite::selectProgram)
    {
        if (raw >= 1 && raw <= 8191)
            editorPicks.fetch_or (1u << table.channel (index));
        setChannelProgram (index, raw, { .queueForHost = true });
        return;
    }

    if (rule.chain != ParameterRules::Chain::none)
        setChannelObjectId (table.channel (index), raw, rule.chain);
    if (rule.editor == EditorWrite::storeFirst)
        table.setValue (index, raw);
    reportEditorEdit (index, raw, host);
    if (rule.editor == EditorWrite::reportFirst)
        table.setValue (index, raw);
}

void ParameterLink::reportEditorEdit (int index, int raw, HostSide& host)
{
    const float x = ParameterTable::normalise (raw, table.minimum (index), table.maximum (index));
    host.beginGesture (index, GestureSource::editor);
    if (! table.contains (index))
        return;
    applyHostWriteHere (index, table.rawFromNormalised (index, x));
    host.reportToHost (index, x);
}

void ParameterLink::reportQueuedToHost (HostSide& host)
{
    // Taken whole, so pairs queued while these are reported wait for the next message instead of
    // being cleared unreported. They are applied here as one step against a whole selection made
    // meanwhile, and only then told to the host, outside that step.
    // A selection picked in the editor is the editor's gesture from its pick on: the host's writes of
    // its halves wait until the host has heard the end (the host side's rule).
    std::vector<HostPair> pairs;
    {
        const juce::ScopedLock sl (selectionLock);
        pairs = takeHostPairs();
        std::atomic<uint32_t> selections { 0 };
        for (const auto& [index, raw] : pairs)
            if (table.contains (index))
                applyHostWrite (index, table.rawFromNormalised (index, ParameterTable::normalise (raw, table.minimum (index), table.maximum (index))),
                                selections);
        sendSelections (selections.load());
    }
    const auto picks = editorPicks.load();
    uint32_t reported = 0;
    for (const auto& [index, raw] : pairs)
    {
        const auto selection = selectionOf (index);
        reported |= selection;
        host.beginGesture (index, (picks & selection) != 0 ? GestureSource::editor : GestureSource::elsewhere);
        if (table.contains (index))
            host.reportToHost (index, ParameterTable::normalise (raw, table.minimum (index), table.maximum (index)));
    }
    // Only once their gestures are open: the host side holds them from then on.
    editorPicks.fetch_and (~reported);
}

juce::String ParameterLink::hostValueText (int index) const
{
    int value = table.value (index);
    if (ParameterRules::of (table, index).showsWholeProgram)
        value += 128 * table.value (ParameterTable::rowIndex (table.channel (index), ParameterTable::rowProgramHigh));
    return getParameterValueText (index, value);
}

//======================================================================================================
void ParameterLink::handleControllerMessage (const juce::MidiMessage& m)
{
    if (! m.isController() || ! MidiBytes::isWellFormed (m))
        return;
    const int channel = MidiChannel::fromMidiChannel (m.getChannel());
    const int cc = m.getControllerNumber();
    const int value = m.getControllerValue();

    if (cc == 0)
        return;   // the bank comes from controller 32 alone
    if (cc == 32)
    {
        deviceBankSelect[(size_t) channel] = value;
        return;
    }
    storeControllerValue (channel, cc, value);
    if (cc == 1)
        events.postEvent (MidiEventCode::pack (MidiEventCode::KIND_CONTROLLER, (uint32_t) channel, 1, (uint32_t) value));
}

void ParameterLink::storeControllerValue (int channel, int cc, int value)
{
    if (cc == 0 || cc == 32 || cc < 0 || cc > 127 || channel < 0 || channel >= ParameterTable::numChannels)
        return;
    const int index = ParameterTable::controllerIndex (channel, cc);
    if (table.exchangeValue (index, value) == value)
        return;
    queueHostParameter (index, value);
    events.postParameterEvent (index, value);
}

void ParameterLink::handleIncomingProgramChange (const juce::MidiMessage& m)
{
    if (! m.isProgramChange() || ! MidiBytes::isWellFormed (m))
        return;
    const auto ch = (size_t) MidiChannel::fromMidiChannel (m.getChannel());
    const int program = m.getProgramChangeNumber();
    deviceProgram[ch] = program;

    const int combined = deviceBankSelect[ch].load() * 128 + program;
    if (combined < 1 || combined > 8191)
        return;   // names no program: nothing to select, nothing to echo
    if (lastDeviceProgramNumber[ch].exchange (combined) == combined)
        return;

    const int index = ParameterTable::rowIndex ((int) ch, ParameterTable::rowProgram);
    if (programChangeWithAutomation.load())
    {
        applyParameterValue (index, combined, { .queueForHost = true });
    }
    else
    {
        const bool changed = combined != table.value (index);
        setChannelProgram (index, combined, { .queueForHost = changed, .postEvent = changed });
    }
}

//======================================================================================================
int ParameterLink::getParameterCount() const noexcept                 { return table.size(); }
bool ParameterLink::hasParameter (int index) const noexcept           { return table.contains (index); }
int ParameterLink::getParameterGroup (int index) const noexcept       { return table.group (index); }
int ParameterLink::getParameterChannel (int index) const noexcept     { return table.channel (index); }
int ParameterLink::getParameterIndexInGroup (int index) const noexcept { return table.indexInGroup (index); }
int ParameterLink::getParameterSendKind (int index) const noexcept    { return table.sendKind (index); }
int ParameterLink::getParameterMinimum (int index) const noexcept     { return table.minimum (index); }
int ParameterLink::getParameterMaximum (int index) const noexcept     { return table.maximum (index); }
int ParameterLink::getParameterValue (int index) const noexcept       { return table.value (index); }

bool ParameterLink::isOfferedForAutomation (int index) const noexcept
{
    return table.contains (index) && ParameterRules::of (table, index).offeredForAutomation;
}

juce::String ParameterLink::getParameterShortName (int index) const
{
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

juce::String ParameterLink::getParameterName (int index) const
{
    if (! table.contains (index))
        return getParameterShortName (index);
    if (table.group (index) == ParameterGroup::global || table.group (index) == ParameterGroup::master)
        return getParameterShortName (index);
    return getParameterShortName (index) + " Ch." + juce::String (MidiChannel::toMidiChannel (table.channel (index)));
}

juce::String ParameterLink::getParameterValueText (int index, int value) const
{
    return ParDes::getValueText (table.displayCode (index), value, objectNames);
}

