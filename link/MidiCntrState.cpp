#include "link/MidiCntrState.h"
#include "link/JuceMidiDeviceLayer.h"
#include "link/LifecycleTrace.h"
#include "store/DataFolder.h"
#include "store/UpdateLock.h"
#include "store/ReadAhead.h"
#include "store/BankFileMerge.h"
#include "store/StoreLog.h"
#include "store/UnsavedObjects.h"
#include "store/WholeFile.h"

#include <future>
#include <optional>
#include <system_error>
#include <utility>

namespace
{
    // The banks kept in bank files, in the order they are loaded and saved.
    constexpr int storedBanks[] { ObjectTypeCode::program, ObjectTypeCode::multi, ObjectTypeCode::effectChain };

    juce::File bankFileOf (const DataFolder& folder, size_t index)
    {
        const juce::File files[] { folder.programDataFile(), folder.setupDataFile(), folder.fxChainDataFile() };
        return files[index];
    }
}

MidiCntrState::MidiCntrState (DataFolder folder) : MidiCntrState (JuceMidiDeviceLayer::shared(), std::move (folder))
{
}

MidiCntrState::MidiCntrState (MidiDeviceLayer& devices, DataFolder folder, juce::String portForNewProfile)
    : MidiCntrState (devices, std::move (folder), MillisecondClock::system(), std::move (portForNewProfile))
{
}

MidiCntrState::MidiCntrState (MidiDeviceLayer& devices, DataFolder folder, MillisecondClock& clock,
                              juce::String portForNewProfile)
    : dataFolder (std::move (folder)),
      connection (devices, clock, dataFolder, dataFiles, std::move (portForNewProfile), *this,
                  [this] (int index, int value, int delayMs, double rate) { return parameterLink.buildForSending (index, value, delayMs, rate); },
                  [this] (uint32_t code) { postEvent (code); })
{
    rv8.onStatusReply = [this] (const uint8_t* message, size_t size) { transfers.getRecord().storeStatusReply (message, size); };
    runStartup();
}

MidiCntrState::~MidiCntrState()
{
    stopTimer();
    eventWatcher.stopTimer();

    connection.closeInput();

    // A port chosen in the editor since the port file was last written is kept for the next start.
    if (connection.isPortChoiceUnsaved() && connection.hasPorts())
        connection.writePortFile();

    // 1: the settings, every entry (87 after a normal start-up), on their way to the disk while the
    // bank files are written.
    settingsStore.save (dataFolder, dataFiles, SettingsStore::Write::inBackground);
    LifecycleTrace::note ("shutdown: settings");

    // 2: the bank files; then every file of the shutdown is on the disk.
    saveStoreFiles();
    dataFiles.finishWrites();
    LifecycleTrace::note ("shutdown: bank files");

    // 3: both ports close before any member the input callback reaches goes away.
    connection.closePorts();
    LifecycleTrace::note ("shutdown: ports");
    LifecycleTrace::note ("shutdown: done");
}

void MidiCntrState::runStartup()
{
    // 1-2: note table and per-channel rows.
    clearNoteTable();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        hostRows.bankSelectLsb[(size_t) ch] = 0;
        hostRows.program[(size_t) ch] = 0;
        hostRows.bankSelectMsb[(size_t) ch] = 0;
    }
    LifecycleTrace::note ("startup: rows cleared");

    // 3-4: settings, the 32 spare entries and the MIDI channel setting; the link takes its flags and
    // delays from them below.
    settingsStore.loadAtStartup (dataFolder, dataFiles);
    LifecycleTrace::note ("startup: settings");
    session.setMidiChannel (0);

    // 5: the parameter table.
    buildParameterTable();

    // 6: the program, multi and effect-chain banks.
    loadStoreFiles();
    LifecycleTrace::note ("startup: banks");

    // 7: multi 1 into the current multi.
    rv8.getSetupBank().loadIntoMulti (1, rv8.getCurrentMulti());

    // 8: program 1 on every channel, locally; nothing is sent.
    for (int ch = 0; ch < numChannels; ++ch)
        parameterLink.selectChannelObject (1, ch);

    // 9-10: link flags and output delays, set before any port can deliver input.
    applyLinkFlags();
    applyLatencySettings();
    LifecycleTrace::note ("startup: link flags");

    // 11: the ports open last, so that input arrives at a controller whose flags are set.
    connection.reopenSavedPorts();
    LifecycleTrace::note ("startup: ports");

    // What this instance found: the settings are written later only when they changed here (the port
    // file likewise, see accessPortFile).
    settingsStore.noteAsFound (dataFolder, dataFiles);
    // Files a first start creates are on the disk before the start-up ends.
    dataFiles.finishWrites();
}

void MidiCntrState::loadStoreFiles()
{
    // A bank file that cannot be read gives the built-in records, as a missing one does.
    for (size_t i = 0; i < std::size (storedBanks); ++i)
    {
        // Read whole: the bank's bytes never depend on the file staying as it was. Kept, the bank reads
        // them in place until it is edited, so a start-up touches only the objects it shows.
        const int type = storedBanks[i];
        const auto bankFile = bankFileOf (dataFolder, i);
        auto file = dataFiles.readKept (bankFile, DataFolder::maxBankFileBytes);
        const bool taken = file.status == WholeFile::ReadStatus::read && file.bytes.size > 0;
        const bool fromFile = rv8.loadFactoryBank (type, taken ? std::move (file.bytes) : KeptBytes());
        // A file that is there but holds no bank of this type (cut short, damaged, another file) is the
        // user's: it is kept beside before the built-in records are written in its place.
        if (taken && ! fromFile)
            dataFiles.keepBeforeWriting (bankFile, "damaged");
        // Objects an instance that went kept beside the file go into it now, and the bank is what
        // the file then holds.
        if (! UnsavedObjects::keptBeside (bankFile).isEmpty() && writeBankFile (i).wasOk())
            rv8.loadFactoryBank (type, WholeFile::read (bankFile, DataFolder::maxBankFileBytes).bytes);
    }
    // Whatever was read ahead and not taken here (another folder's files) is let go.
    ReadAhead::release();
}

void MidiCntrState::readBankFilesAhead (const DataFolder& folder)
{
    std::vector<juce::File> files;
    for (size_t i = 0; i < std::size (storedBanks); ++i)
        files.push_back (bankFileOf (folder, i));
    // A profile without a port file opens no port at its start-up, and asks for no device list.
    ReadAhead::begin (std::move (files), DataFolder::maxBankFileBytes, [portFile = folder.portFile()]
    {
        if (portFile.existsAsFile())
            JuceMidiDeviceLayer::loadSystemConfiguration();
    });
}

void MidiCntrState::saveStoreFiles()
{
    // A bank with nothing received since start-up (or since it was last written, at the end of a
    // transfer) is written only where its file is missing: another instance on the same folder may
    // have written the file with its own objects meanwhile.
    const auto store = [this] (size_t i) -> const ObjectBankStore& { return std::as_const (rv8).getBank (storedBanks[i])->store; };
    std::vector<size_t> toWrite;
    for (size_t i = 0; i < std::size (storedBanks); ++i)
        if (! store (i).getEditedIds().empty() || ! bankFileOf (dataFolder, i).existsAsFile())
            toWrite.push_back (i);

    // Objects this instance received that its file cannot take now are its last chance: they are
    // kept beside it, for the next instance on the folder to put in.
    auto write = [this, &store] (size_t i)
    {
        const auto edits = store (i).getEditedIds();
        const auto written = writeBankFile (i);
        if (written.wasOk() || edits.empty())
            return;
        const auto file = bankFileOf (dataFolder, i);
        const auto notSaved = "what was received into \"" + file.getFullPathName() + "\" could not be put into it ("
                              + written.getErrorMessage() + "); ";
        juce::String whyNot;
        const auto kept = UnsavedObjects::keepBeside (storedBanks[i], edits, store (i).getData(), file, whyNot);
        if (kept == juce::File())
            storeLog (notSaved + "nor kept beside it (" + whyNot + "): it is lost");
        else
            storeLog (notSaved + "it was kept in \"" + kept.getFullPathName()
                      + "\", which the next instance on this folder puts into the bank file");
    };

    // Several files (megabytes each on a first shutdown) are written side by side.
    std::vector<std::future<void>> others;
    for (size_t k = 1; k < toWrite.size(); ++k)
    {
        try
        {
            others.push_back (std::async (std::launch::async, write, toWrite[k]));
        }
        catch (const std::system_error&)
        {
            write (toWrite[k]);    // no thread to spare: one after the other
        }
    }
    if (! toWrite.empty())
        write (toWrite.front());
    for (auto& other : others)
        other.get();
}

bool MidiCntrState::saveBankFile (int typeCode)
{
    for (size_t i = 0; i < std::size (storedBanks); ++i)
    {
        if (storedBanks[i] != typeCode)
            continue;
        // Only a bank this instance changed: one it did not change leaves the file to whatever wrote
        // it last (another instance on the folder, say).
        if (std::as_const (rv8).getBank (typeCode)->store.getEditedIds().empty()
            && UnsavedObjects::keptBeside (bankFileOf (dataFolder, i)).isEmpty())
            return true;
        return writeBankFile (i).wasOk();
    }
    return true;   // a kind without a bank file
}

juce::Result MidiCntrState::writeBankFile (size_t i)
{
    const int type = storedBanks[i];
    auto& store = rv8.getBank (type)->store;
    const auto file = bankFileOf (dataFolder, i);

    // Other instances on the folder write the same file with what they received: under the file's
    // lock, only the objects received or refused here go into the file as it is now, so theirs
    // stay (see BankFileMerge).
    const UpdateLock locked (file, bankLockWaitMs);
    if (locked.result().failed())
        return locked.result();
    const auto asOf = store.getChangeCount();
    const auto edits = store.getEditedIds();
    const auto merged = BankFileMerge::intoFile (store, edits, file);
    if (merged.wasOk())
        store.forgetEdits (edits, asOf);
    return merged;
}

void MidiCntrState::applyLinkFlags()
{
    clockOn = settingsStore.isOn (SettingsEntry::clock);
    thruHostToPort = settingsStore.isOn (SettingsEntry::thruHostToPort);
    thruPortToHost = settingsStore.isOn (SettingsEntry::thruPortToHost);
    parameterLink.setProgramChangeWithAutomation (settingsStore.isOn (SettingsEntry::programChangeWithAutomation));
}

//======================================================================================================
void MidiCntrState::callListeners()
{
    // Held across the calls so that a listener removed on another thread is never called afterwards;
    // listeners only schedule work, so the hold is short.
    const juce::ScopedLock sl (lock);
    for (auto i = listeners.size(); i > 0; --i)
        listeners[i - 1]->stateChanged();
}

void MidiCntrState::EventWatcher::timerCallback()
{
    // A selection asked for elsewhere is made here, before the listeners hear of anything: making it
    // posts the event the pages hear of.
    owner.parameterLink.completeRequestedSelections();
    if (owner.eventsWaiting.exchange (false, std::memory_order_acquire))
        owner.callListeners();
}

void MidiCntrState::postEvent (uint32_t code)
{
    midiEvents.push (code);
    eventsPosted();
}

void MidiCntrState::postParameterEvent (int parameterIndex, int value)
{
    postPackedParameterEvent (ParameterEvent::pack (parameterIndex, value));
}

void MidiCntrState::postPackedParameterEvent (uint64_t packed)
{
    parameterEvents.push (packed);
    eventsPosted();
}

void MidiCntrState::postControllerEvent (int channel, int controller, int value)
{
    if (controller < 128)
        postEvent (((uint32_t) MidiEventCode::KIND_CONTROLLER << 24) | ((uint32_t) channel << 16)
                   | ((uint32_t) controller << 8) | (uint32_t) value);
}

void MidiCntrState::postProgramChangeEvent (int channel, int program)
{
    if (program < 128)
        postEvent (((uint32_t) MidiEventCode::KIND_PROGRAM << 24) | ((uint32_t) channel << 16) | (uint32_t) program);
}

void MidiCntrState::postRawEvent (int kind, int channel, int data1, int data2)
{
    postEvent (MidiEventCode::pack ((uint32_t) kind, (uint32_t) channel, (uint32_t) data1, (uint32_t) data2));
}

void MidiCntrState::postEvents (const uint32_t* codes, size_t count)
{
    if (count == 0)
        return;
    midiEvents.pushAll (codes, count);
    eventsPosted();
}

void MidiCntrState::addStateListener (stateListener* listener)
{
    {
        const juce::ScopedLock sl (lock);
        if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
            listeners.push_back (listener);
    }
    // A new listener hears of what was posted before it came.
    eventsPosted();
    if (! eventWatcher.isTimerRunning())
        eventWatcher.startTimer (watchIntervalMs);
}

void MidiCntrState::removeStateListener (stateListener* listener)
{
    const juce::ScopedLock sl (lock);
    auto it = std::find (listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase (it);
    if (listeners.empty())
        eventWatcher.stopTimer();
}

void MidiCntrState::addStateCable (stateCable* cable)
{
    const juce::ScopedLock sl (lock);
    if (std::find (stateCables.begin(), stateCables.end(), cable) == stateCables.end())
        stateCables.push_back (cable);
}

void MidiCntrState::removeStateCable (stateCable* cable)
{
    const juce::ScopedLock sl (lock);
    stateCables.erase (std::remove (stateCables.begin(), stateCables.end(), cable), stateCables.end());
}

//======================================================================================================
void MidiCntrState::pauseInput (int milliseconds)
{
    if (inputPaused.load())
        stopTimer();
    inputPaused = true;
    startTimer (milliseconds);
}

void MidiCntrState::timerCallback()
{
    inputPaused = false;
    stopTimer();
}

void MidiCntrState::clearNoteTable() noexcept
{
    for (auto& n : noteTable)
        n.store (0, std::memory_order_relaxed);
}

void MidiCntrState::clearNoteState()
{
    clearNoteTable();
    hostBound.clear();
}

int MidiCntrState::getOutputDelay (int rateIdx) const noexcept
{
    if (bufferRangeCode.load (std::memory_order_relaxed) < 100)
        return delayTable.get (rateIdx);
    return 0;
}

//======================================================================================================
void MidiCntrState::applyLatencySettings()
{
    settingsStore.normaliseLatencyEntries();

    // A delay comes from a user-editable text; keep it to what a MIDI output can sensibly wait.
    // The table never reallocates: the audio thread reads it while this runs.
    std::vector<int> delays;
    for (const auto entry : SettingsLayout::delayTableEntries)
        delays.push_back (juce::jlimit (0, 1000, settingsStore.getInt (entry)));
    delayTable.assign (delays);

    bufferRangeCode = 0;
}

void MidiCntrState::keyboardIdentified (const std::optional<juce::String>& name, bool match)
{
    if (name)
        connection.setModelName (*name);
    if (match)
        connection.setDeviceMatch (true);   // cleared only by the next poll
    // What the footer shows, also for a run without a window to look at (the headless session).
    juce::Logger::writeToLog ("TZ5 Ombrel: " + connection.getModelName() + ": ON-LINE");
}

void MidiCntrState::setOutputDelay (int rateIdx, int ms)
{
    // Only the six host rates have an entry of their own in the settings.
    if (rateIdx < 0 || rateIdx >= SettingsLayout::numRates)
        return;
    ms = juce::jlimit (0, 1000, ms);
    delayTable.set (rateIdx, ms);
    settingsStore.set (SettingsLayout::outputDelayOf (rateIdx), juce::String (ms));
}

void MidiCntrState::saveSettingsFile()
{
    settingsStore.save (dataFolder, dataFiles);
}

//==================================================================================================
void MidiCntrState::sendModWheel (int channel, int value)
{
    if (connection.hasPorts())
        connection.getPorts().sendModWheel (channel, value);
}

void MidiCntrState::setOption (Option option, bool on)
{
    // Each option and its settings entry.
    const auto keep = [this, on] (SettingsEntry entry) { settingsStore.set (entry, juce::String (on ? 1 : 0)); };
    switch (option)
    {
        case Option::thruHostToPort:              setThruHostToPort (on);              keep (SettingsEntry::thruHostToPort); break;
        case Option::clock:                       setClockOn (on);                     keep (SettingsEntry::clock); break;
        case Option::thruPortToHost:              setThruPortToHost (on);              keep (SettingsEntry::thruPortToHost); break;
        case Option::programChangeWithAutomation: setProgramChangeWithAutomation (on); keep (SettingsEntry::programChangeWithAutomation); break;
    }
    connection.pollKeyboard();
    saveSettingsFile();
}

void MidiCntrState::takeEditorEvents (std::vector<uint32_t>& midi, std::vector<uint64_t>& parameters)
{
    midi = drainMidiEvents();
    parameters = drainParameterEvents();
}
