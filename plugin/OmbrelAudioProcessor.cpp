#include "plugin/OmbrelAudioProcessor.h"
#include "link/ChannelEventTranslator.h"
#include "link/LifecycleTrace.h"
#include "link/MidiBytes.h"
#include "model/MidiChannel.h"
#include "plugin/HostEventFilter.h"
#include "plugin/PluginMidiDevices.h"
#include "plugin/StandardEditorPages.h"
#include "store/DataFolder.h"
#include "store/BankChunk.h"
#include "store/ProgramChunk.h"
#include "store/StateFiles.h"
#include "plugin/OmbrelAudioProcessorEditor.h"
#include "ui/frame/EditorSkin.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

// The host sees the keyboard's parameters through the legacy indexed interface, which is what the
// VST 2 wrapper builds its parameter list from; its calls are deprecated in this framework version.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    // The user's folder as the entry found it for the processor the framework is making on that
    // thread. Not thread-local: a thread-local with a destructor would keep the library loaded after
    // the host lets it go.
    struct FolderFoundAhead
    {
        std::mutex lock;
        std::optional<DataFolder> folder;
        std::thread::id thread;
    };

    FolderFoundAhead& folderFoundAhead()
    {
        static FolderFoundAhead found;
        return found;
    }

    DataFolder userFolder()
    {
        auto& found = folderFoundAhead();
        {
            const std::lock_guard<std::mutex> l (found.lock);
            if (found.folder && found.thread == std::this_thread::get_id())
            {
                auto folder = std::move (*found.folder);
                found.folder.reset();
                return folder;
            }
        }
        return DataFolder::forCurrentUser();
    }
}

OmbrelAudioProcessor::OmbrelAudioProcessor() : OmbrelAudioProcessor (userFolder())
{
}

OmbrelAudioProcessor::OmbrelAudioProcessor (DataFolder folder)
    : OmbrelAudioProcessor (std::move (folder), PluginMidiDevices::get(), MillisecondClock::system())
{
}

OmbrelAudioProcessor::OmbrelAudioProcessor (DataFolder folder, MidiDeviceLayer& devices, MillisecondClock& sendClock)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      controller (devices, std::move (folder), sendClock, PluginMidiDevices::portForNewProfile())
{
    controller.getHandlerComp().addChangeListener (this);
    controller.addStateCable (this);

    clockBuffer.ensureSize (2048);
    setLatencySamples (0);

    numParameters = controller.getParameterTable().size();
    hostCalls.countGestureEnds (numParameters);

    // The arrangement bank, from its state file. The defaults come first, so a short or foreign
    // state file still leaves 64 sane slots.
    controller.getArrangements().getPlugBank().resetToDefaults();
    if (const auto bank = StateFiles::loadBankStateFile (controller.getDataFolder().presetBankFile(), controller.getDataFiles()))
        setStateInformation (bank->getData(), (int) bank->getSize());

    // The state files as this instance found them: written at shutdown only when they changed here.
    juce::MemoryBlock bankChunk;
    getStateInformation (bankChunk);
    StateFiles::noteStateAsLoaded (ProgramChunk::write (liveRecord (false)), bankChunk,
                                   controller.getDataFiles(), controller.getDataFolder());
}

void OmbrelAudioProcessor::beginStartingAhead()
{
    auto folder = DataFolder::forCurrentUser();
    MidiCntrState::readBankFilesAhead (folder);
    auto& found = folderFoundAhead();
    const std::lock_guard<std::mutex> l (found.lock);
    found.folder = std::move (folder);
    found.thread = std::this_thread::get_id();
}

void OmbrelAudioProcessor::endStartingAhead() noexcept
{
    auto& found = folderFoundAhead();
    const std::lock_guard<std::mutex> l (found.lock);
    found.folder.reset();
}

OmbrelAudioProcessor::~OmbrelAudioProcessor()
{
    droppedEventsLog.stopTimer();
    selectionTimer.stopTimer();
    // Closed without a suspend: what the host's notes left sounding ends before the output closes.
    endHostNotes();
    endTalkWithHost();

    controller.getConnection().closeInput();
    // The chunks as the host would get them now; taking the program chunk makes the live arrangement
    // the current record, as a host's save would.
    juce::MemoryBlock programChunk, bankChunk;
    getCurrentProgramStateInformation (programChunk);
    getStateInformation (bankChunk);
    StateFiles::writeStateFilesAtShutdown (std::move (programChunk), std::move (bankChunk),
                                           controller.getDataFiles(), controller.getDataFolder());
    LifecycleTrace::note ("shutdown: state files");

    controller.removeStateCable (this);
    controller.getHandlerComp().removeChangeListener (this);
}

void OmbrelAudioProcessor::endTalkWithHost()
{
    // What waits for the host reaches it before the gestures still open end.
    hostCalls.close();
    hostGestures.endAll();
}

EditorSkin& OmbrelAudioProcessor::getSkin() noexcept
{
    // Decoded when the first editor asks for it, not at construction: a host that scans or loads a
    // project without opening the editor never pays for the artwork. It then lives as long as the
    // processor, so every editor reuses it. Message thread.
    if (skin == nullptr)
        skin = std::make_unique<EditorSkin>();
    return *skin;
}

const juce::String OmbrelAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String OmbrelAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

bool OmbrelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Two in, two out at most, so the host sees the plug-in's stereo identity. The framework asks
    // this for every channel count from 64 down when a host loads the plug-in: the sets are looked
    // at in place and anything wider than two channels is turned away before any set is compared.
    static const auto mono = juce::AudioChannelSet::mono();
    static const auto stereo = juce::AudioChannelSet::stereo();
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        return set.size() <= 2 && (set == mono || set == stereo);
    };
    if (layouts.outputBuses.isEmpty() || ! monoOrStereo (layouts.outputBuses.getReference (0)))
        return false;
    return layouts.inputBuses.isEmpty() || layouts.inputBuses.getReference (0).isDisabled()
           || monoOrStereo (layouts.inputBuses.getReference (0));
}

juce::AudioProcessorEditor* OmbrelAudioProcessor::createEditor()
{
    return new OmbrelAudioProcessorEditor (*this, standardEditorPages(), OmbrelAudioProcessorEditor::Build::whenShown);
}

//======================================================================================================
int OmbrelAudioProcessor::rateIndexFor (int rate) noexcept
{
    switch (rate)
    {
        case 44100:  return 0;
        case 48000:  return 1;
        case 88200:  return 2;
        case 96000:  return 3;
        case 176400: return 4;
        case 192000: return 5;
        default:     return 0;
    }
}

void OmbrelAudioProcessor::updateRateCode (int rate)
{
    controller.setSampleRate ((double) rate);
    controller.setRateIndex (rateIndexFor (rate));
}

void OmbrelAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A rate no host can mean (0, negative, NaN, inf, 1e10) leaves the last good one in place.
    if (HostTransport::isUsableSampleRate (sampleRate))
        updateRateCode ((int) sampleRate);
    controller.setBlockSize (samplesPerBlock);
    // The host's events come with its blocks: the log of those dropped looks from the first preparation
    // on. Not before: an instance only opened and closed (a scan) then starts no timer thread.
    if (! droppedEventsLog.isTimerRunning())
        droppedEventsLog.startTimer (droppedEventsLogMs);
    if (! selectionTimer.isTimerRunning())
        selectionTimer.startTimer (hostSelectionTickMs);
    if (getLatencySamples() != 0)
        setLatencySamples (0);
    releaseResources();
}

void OmbrelAudioProcessor::releaseResources()
{
    clockGenerator.clockEnabled = controller.isClockOn() ? 1 : 0;
    controller.clearNoteState();
    // The host stops processing: the notes it played through end now, not at some later block. The
    // blocks after a resume go on from where those before ended, or from the present, whichever is later.
    endHostNotes();
}

void OmbrelAudioProcessor::endHostNotes() noexcept
{
    hostThru.endSoundingNotes (controller.getConnection().getPorts());
}

void OmbrelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processAnyBlock (buffer, midi);
}

void OmbrelAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processAnyBlock (buffer, midi);
}

void OmbrelAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processAnyBlockBypassed (buffer, midi);
}

void OmbrelAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processAnyBlockBypassed (buffer, midi);
}

template <typename Sample>
void OmbrelAudioProcessor::processAnyBlock (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    if (const double hostRate = getSampleRate(); HostTransport::isUsableSampleRate (hostRate)
                                                 && controller.getSampleRate() != (double) (int) hostRate)
        updateRateCode ((int) hostRate);
    const int r = (int) controller.getSampleRate();
    controller.setBlockSize (n);
    blockTimed = blockTimeline.beginBlock (controller.getConnection().getPorts().sendClockNow(), n, (double) r);
    sendBlockSelections();

    runClock (n);
    handleHostMidi (midi, n);

    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, n);

    readTransport();
}

template <typename Sample>
void OmbrelAudioProcessor::processAnyBlockBypassed (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    blockTimed = blockTimeline.beginBlock (controller.getConnection().getPorts().sendClockNow(), n, controller.getSampleRate());
    sendBlockSelections();
    handleHostMidi (midi, n, true);
    // The entry grew the framework's buffer to this at the resume.
    hostEvents.placeWithin (n);
    hostEvents.appendTo (midi, HostEventFilter::reservedBytes);
    hostEvents.clear();
    juce::AudioProcessor::processBlockBypassed (buffer, midi);
}

void OmbrelAudioProcessor::sendBlockSelections()
{
    // The host wrote this block's values before it: what its halves selected goes at its first sample
    // on the block timeline, after what the blocks before it sent and before its own events, however
    // far ahead of the clock the host runs.
    auto& ports = controller.getConnection().getPorts();
    controller.getParameterLink().sendHostSelections (blockTimed ? hostThru.stampOfBlockStart (blockTimeline)
                                                                 : ports.sendClockNow());
}

void OmbrelAudioProcessor::DroppedEventsLog::timerCallback()
{
    const auto dropped = events.numDropped();
    if (dropped == logged)
        return;
    juce::Logger::writeToLog ("TZ5 Ombrel: " + juce::String ((juce::int64) (dropped - logged))
                              + " MIDI events from the host dropped (" + juce::String ((juce::int64) dropped)
                              + " in all): system-exclusive events over " + juce::String (HostEventFilter::largestCarried)
                              + " bytes, more in one block than " + juce::String (HostEventInbox::maxEvents)
                              + " events or " + juce::String (HostEventInbox::maxBytes)
                              + " bytes, or more than the way to the keyboard takes at once");
    logged = dropped;
}

void OmbrelAudioProcessor::runClock (int numSamples)
{
    auto& ports = controller.getConnection().getPorts();
    if (! ports.isOutputOpen())
        return;

    // The transport is the previous block's: the host reports it with the block it belongs to.
    const double rate = controller.getSampleRate();
    clockGenerator.processBlock (lastPosInfo, clockBuffer, numSamples, rate);
    if (clockBuffer.isEmpty())
        return;

    const bool clockOn = controller.isClockOn();
    clockGenerator.clockEnabled = clockOn ? 1 : 0;
    if (clockOn && blockTimed)
        ports.sendOnTimeline (clockBuffer, blockTimeline, controller.getOutputDelay (controller.getRateIndex()));
    clockBuffer.clear();
}

void OmbrelAudioProcessor::readTransport()
{
    HostTransport t;
    if (auto* host = getPlayHead())
    {
        if (auto pos = host->getPosition())
        {
            if (auto bpm = pos->getBpm(); bpm && *bpm > 0.0)
                t.bpm = *bpm;
            if (auto sig = pos->getTimeSignature())
            {
                t.timeSigNumerator = sig->numerator;
                t.timeSigDenominator = sig->denominator;
            }
            if (auto ppq = pos->getPpqPosition())
                t.ppqPosition = *ppq;
            if (auto bar = pos->getPpqPositionOfLastBarStart())
                t.ppqPositionOfLastBarStart = *bar;
            if (auto loop = pos->getLoopPoints())
            {
                t.ppqLoopStart = loop->ppqStart;
                t.ppqLoopEnd = loop->ppqEnd;
            }
            if (auto samples = pos->getTimeInSamples())
                t.timeInSamples = *samples;
            if (auto seconds = pos->getTimeInSeconds())
                t.timeInSeconds = *seconds;
            t.isPlaying = pos->getIsPlaying();
            t.isRecording = pos->getIsRecording();
            t.isLooping = pos->getIsLooping();
        }
    }
    lastPosInfo = t;
}

//======================================================================================================
bool OmbrelAudioProcessor::passesHostThruFilter (const uint8_t* data, int size) noexcept
{
    return size < 2 || (data[0] & 0xF0) != 0xB0 || ChannelEventTranslator::isThruController (data[1]);
}

void OmbrelAudioProcessor::handleHostMidi (juce::MidiBuffer& hostMidi, int numSamples, bool soundEndsOnly)
{
    auto& ports = controller.getConnection().getPorts();
    const bool thru = controller.isThruHostToPort() && ports.isOutputOpen() && blockTimed;
    if (thru)
        hostThru.beginBlock (ports, blockTimeline, controller.getOutputDelay (controller.getRateIndex()));
    // A host may place an event before the block or far past it: it goes at the block's first or last
    // sample, in the order the host gave.
    const int lastSample = juce::jmax (numSamples, 1) - 1;
    const auto inBlock = [lastSample] (int samplePosition) { return juce::jlimit (0, lastSample, samplePosition); };
    hostEvents.placeWithin (numSamples);
    const auto handle = [&] (const uint8_t* data, int size, int samplePosition)
    {
        // Read in place: a system-exclusive event may be long, and copying it would allocate.
        // A short or broken channel message is neither passed on nor read.
        if (! MidiBytes::isWellFormed (data, size) || (soundEndsOnly && ! MidiBytes::endsSound (data, size)))
            return;
        // Only whole messages at their own length go to the keyboard: a stray F0 or a cut
        // system-exclusive message would swallow what follows it there.
        if (thru && passesHostThruFilter (data, size))
            if (const int length = MidiBytes::wholeMessageLength (data, size); length > 0)
            {
                hostEvents.countDropped (hostThru.send (ports, data, length, samplePosition));
                if ((data[0] & 0xF0) == 0xC0)
                    controller.getParameterLink().hostProgramChangePassedOn (
                        data[0] & 0x0F, controller.getHostProgramRows().bankSelectLsb[(size_t) (data[0] & 0x0F)].load(), data[1]);
            }
        // Only channel messages change anything here.
        if (const int dataBytes = MidiBytes::channelDataBytes (data[0]); dataBytes > 0)
            translateHostBytes (data, 1 + dataBytes);
    };

    // The two merged by sample position, at one sample those taken in first; in a VST 2 host the
    // buffer holds none of the host's events.
    auto next = hostMidi.cbegin();
    const auto end = hostMidi.cend();
    hostEvents.forEachInOrder ([&] (int samplePosition, const uint8_t* data, int size)
    {
        for (; next != end && inBlock ((*next).samplePosition) < samplePosition; ++next)
            handle ((*next).data, (*next).numBytes, inBlock ((*next).samplePosition));
        handle (data, size, samplePosition);
    });
    for (; next != end; ++next)
        handle ((*next).data, (*next).numBytes, inBlock ((*next).samplePosition));
    // Before the events' bytes go: the thru reads them in place.
    if (thru)
        hostEvents.countDropped (hostThru.endBlock (ports));
    postEditorEvents();
    if (soundEndsOnly)
        return;
    hostEvents.clear();

    hostMidi.clear();
    moveHostBoundQueue (hostMidi, numSamples);
}

void OmbrelAudioProcessor::moveHostBoundQueue (juce::MidiBuffer& hostMidi, int numSamples)
{
    controller.getHostBoundQueue().drainInto (hostMidi, numSamples);
}

void OmbrelAudioProcessor::postEditorEvent (uint32_t code) noexcept
{
    if (numEditorEvents == editorEventsOfBlock.size())
        postEditorEvents();
    editorEventsOfBlock[numEditorEvents++] = code;
}

void OmbrelAudioProcessor::postEditorEvents() noexcept
{
    controller.postEvents (editorEventsOfBlock.data(), numEditorEvents);
    numEditorEvents = 0;
}

void OmbrelAudioProcessor::translateHostBytes (const uint8_t* data, int size) noexcept
{
    // What the host's bank selects and program changes name, for the host's own program rows.
    if (MidiBytes::isWellFormed (data, size) && size >= 2)
    {
        auto& rows = controller.getHostProgramRows();
        const auto ch = (size_t) (data[0] & 0x0F);
        if ((data[0] & 0xF0) == 0xB0 && data[1] == ChannelEventTranslator::bankSelectLsb && size > 2)
            rows.bankSelectLsb[ch] = data[2];
        else if ((data[0] & 0xF0) == 0xB0 && data[1] == ChannelEventTranslator::bankSelectMsb)
            rows.bankSelectMsb[ch] = 0;
        else if ((data[0] & 0xF0) == 0xC0)
            rows.program[ch] = data[1];
    }
    if (const auto code = ChannelEventTranslator::translate (data, size, controller.getNoteTable()))
        postEditorEvent (*code);
}

//======================================================================================================
void OmbrelAudioProcessor::setCurrentProgram (int index)
{
    if (! PlugBank::isValidSlot (index))
        return;
    currentProgram = index;
    applyArrangement (controller.getArrangements().getPlugBank().getRecord (index));
}

const juce::String OmbrelAudioProcessor::getProgramName (int index)
{
    return controller.getArrangements().getPlugBank().getRecordName (index);
}

void OmbrelAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (! PlugBank::isValidSlot (index))
        return;
    controller.getArrangements().getPlugBank().setRecordName (index, newName);
    currentProgram = index;
}

void OmbrelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData = BankChunk::write (controller.getArrangements().getPlugBank());
}

void OmbrelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes > 0)
        BankChunk::read (controller.getArrangements().getPlugBank(), data, (size_t) sizeInBytes);
}

void OmbrelAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    destData = ProgramChunk::write (liveRecord (true));
}

ArrangementRecord OmbrelAudioProcessor::liveRecord (bool makeCurrent)
{
    const int slot = currentProgram;
    auto& table = controller.getParameterTable();
    auto& bank = controller.getArrangements().getPlugBank();
    const PlugBank::ValueReader valueOf = [&table] (int index) { return table.value (index); };
    return makeCurrent ? bank.buildRecord (valueOf, bank.getRecordName (slot), slot)
                       : bank.peekRecord (valueOf, bank.getRecordName (slot), slot);
}

void OmbrelAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return;
    if (const auto record = ProgramChunk::read (data, (size_t) sizeInBytes))
        applyArrangement (*record);
}

void OmbrelAudioProcessor::applyArrangement (const ArrangementRecord& record)
{
    // One step against the selections the message thread completes. Nothing in it calls the host:
    // the host hears of the values from the change callback.
    controller.getParameterLink().applyAsOneSelection ([this, &record]
    {
        auto& table = controller.getParameterTable();
        controller.getArrangements().getPlugBank().applyRecord (record, [&table] (int index, int value) { table.setValue (index, value); });
        sendArrangementToKeyboard();
    });
}

//======================================================================================================
juce::pointer_sized_int OmbrelAudioProcessor::handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                                             void*, float opt)
{
    // Asked for every call to the host, on the audio thread too: a load and nothing more.
    if (index == EntryLinks::linksTag)
        return (juce::pointer_sized_int) &entryLinks;
    if (index == EntryLinks::editorTag)
        return getActiveEditor() != nullptr ? 1 : 0;
    if (index == EntryLinks::editorSizeTag)
        return (juce::pointer_sized_int) (((uint32_t) juce::jlimit (0, 0x7FFF, editorWidth.load()) << 16)
                                          | (uint32_t) juce::jlimit (0, 0x7FFF, editorHeight.load()));
    if (index == EntryLinks::hostWriteTag)
    {
        setParameter ((int) value, opt);
        return 1;
    }
    if (index == EntryLinks::closingTag)
    {
        endTalkWithHost();
        return 1;
    }
    if (index == HostEventFilter::droppedEventsTag)
        return (juce::pointer_sized_int) hostEvents.numDropped();
    return 0;
}

//======================================================================================================
int OmbrelAudioProcessor::cableMessage (int messageId, int value, int extra)
{
    if (messageId == 96)
        setRawParameterNotifyingHost (value, extra);
    return value;
}

//======================================================================================================
int OmbrelAudioProcessor::getNumParameters()
{
    // Fixed from construction on: the table's shape never changes, and the wrapper reads it once.
    return numParameters;
}

const juce::String OmbrelAudioProcessor::getParameterName (int index)
{
    return juce::isPositiveAndBelow (index, numParameters) ? controller.getParameterLink().getParameterName (index) : juce::String();
}

const juce::String OmbrelAudioProcessor::getParameterText (int index)
{
    return juce::isPositiveAndBelow (index, numParameters) ? controller.getParameterLink().hostValueText (index) : juce::String();
}

float OmbrelAudioProcessor::getParameter (int index)
{
    return juce::isPositiveAndBelow (index, numParameters) ? controller.getParameterTable().normalised (index) : 0.0f;
}

void OmbrelAudioProcessor::setParameter (int index, float newValue)
{
    if (! isHeldForEditor (index))
        controller.getParameterLink().hostWriteNormalised (index, newValue);
}

bool OmbrelAudioProcessor::isHeldForEditor (int index) const noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return false;
    // In this order: a pick stops waiting only once its gesture is open.
    return controller.getParameterLink().isEditorPickWaiting (index) || hostGestures.isHeld (index);
}

bool OmbrelAudioProcessor::isParameterAutomatable (int index) const
{
    return controller.getParameterLink().isOfferedForAutomation (index);
}

void OmbrelAudioProcessor::applyHostParameterChange (int index, int raw)
{
    if (! isHeldForEditor (index))
        controller.getParameterLink().hostWrite (index, raw);
}

void OmbrelAudioProcessor::beginParameterGesture (int index, GestureSource source)
{
    hostGestures.begin (index, source);
}

void OmbrelAudioProcessor::GestureHost::beginGesture (int index)
{
    owner.beginParameterChangeGesture (index);
}

void OmbrelAudioProcessor::GestureHost::endGesture (int index)
{
    owner.endParameterChangeGesture (index);
}

void OmbrelAudioProcessor::setEditorPointerDown (bool down)
{
    if (down)
        hostGestures.pointerDown();
    else
        hostGestures.pointerUp();
}

void OmbrelAudioProcessor::setRawParameterNotifyingHost (int index, int raw)
{
    controller.getParameterLink().reportEditorEdit (index, raw, linkHost);
}

void OmbrelAudioProcessor::LinkHost::beginGesture (int index, GestureSource source)
{
    owner.beginParameterGesture (index, source);
}

void OmbrelAudioProcessor::LinkHost::reportToHost (int index, float normalised)
{
    owner.sendParamChangeMessageToListeners (index, normalised);
}

void OmbrelAudioProcessor::setParameterFromUi (int index, int raw)
{
    controller.getParameterLink().editorWrite (index, raw, linkHost);
}

void OmbrelAudioProcessor::setKeyboardMode (int mode)
{
    if (mode != 1 && mode != 2)
        return;
    controller.pauseInput (mode == 2 ? 1000 : 2000);
    controller.getParameterLink().setPlayingMode (mode);
    beginParameterGesture (ParameterTable::playingMode);
    setParameterFromUi (ParameterTable::playingMode, mode);
}

void OmbrelAudioProcessor::sendArrangementToKeyboard()
{
    // The keyboard goes to the arrangement's mode, then in MULTI mode to its multi, then its channels
    // take their programs (through the host's report of their low halves), in that order: the values
    // are already stored, so the host's reports find them equal and send nothing twice.
    auto& table = controller.getParameterTable();
    auto& link = controller.getParameterLink();
    if (table.value (ParameterTable::playingMode) == 0)
        table.setValue (ParameterTable::playingMode, 1);

    const int mode = table.value (ParameterTable::playingMode);
    if (mode == 1 || mode == 2)
    {
        controller.pauseInput (mode == 2 ? 1000 : 2000);
        link.setPlayingMode (mode);
        link.sendParameterDelayed (ParameterTable::playingMode, mode);
        link.applyParameterValue (ParameterTable::playingMode, mode, { .queueForHost = true, .postEvent = true });
    }

    // The multi and its two halves spell the same number in either mode; in MULTI mode it becomes the
    // keyboard's current multi, and the pages hear of it once it is the current one here.
    const int multi = table.value (ParameterTable::currentMulti);
    if (multi >= 1 && multi <= table.maximum (ParameterTable::currentMulti))
    {
        if (mode == 2)
        {
            link.sendParameterDelayed (ParameterTable::currentMulti, multi);
            link.requestCurrentMulti (multi);
        }
        link.applyParameterValue (ParameterTable::currentMulti, multi, { .queueForHost = true });
        link.applyParameterValue (ParameterTable::multiHigh, multi / 128, { .queueForHost = true });
        link.applyParameterValue (ParameterTable::multiLow, multi % 128, { .queueForHost = true });
    }

    for (int ch = 0; ch < ParameterTable::numChannels; ++ch)
    {
        const int index = ParameterTable::rowIndex (ch, ParameterTable::rowProgram);
        link.applyParameterValue (index, table.value (index), { .queueForHost = true, .postEvent = true });
    }

    controller.postEvent (MidiEventCode::pack (MidiEventCode::KIND_MODE_CHANGED, 0, 0, 0));
}

void OmbrelAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &controller.getHandlerComp())
        controller.getParameterLink().reportQueuedToHost (linkHost);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

//======================================================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OmbrelAudioProcessor();
}
