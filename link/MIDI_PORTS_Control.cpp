#include "link/MIDI_PORTS_Control.h"
#include "link/SysexFrame.h"

#include <cmath>

MIDI_PORTS_Control::MIDI_PORTS_Control (MidiDeviceLayer& deviceLayer, MillisecondClock& sendClock)
    : devices (deviceLayer), clock (sendClock)
{
}

MIDI_PORTS_Control::~MIDI_PORTS_Control()
{
    stopTimer();
    if (inputIndex.load() >= 0)
        closeDevice (true, inputIndex.load());
    if (outputIndex.load() >= 0)
        closeDevice (false, outputIndex.load());
    setCurrentOutput (nullptr);

    const juce::ScopedLock sl (lock);
    inputEntries.clear();
    outputEntries.clear();
}

//======================================================================================================
juce::StringArray MIDI_PORTS_Control::namesOf (const juce::Array<juce::MidiDeviceInfo>& list)
{
    juce::StringArray names;
    for (const auto& d : list)
        names.add (d.name);
    return names;
}

juce::StringArray MIDI_PORTS_Control::getInputNames() const
{
    const juce::ScopedLock sl (lock);
    return inputNames;
}

juce::StringArray MIDI_PORTS_Control::getOutputNames() const
{
    const juce::ScopedLock sl (lock);
    return outputNames;
}

int MIDI_PORTS_Control::getNumEntries (bool isInput) const
{
    const juce::ScopedLock sl (lock);
    return isInput ? inputEntries.size() : outputEntries.size();
}

void MIDI_PORTS_Control::rebuildDeviceList (bool isInput)
{
    const auto system = isInput ? devices.getInputDevices() : devices.getOutputDevices();

    const juce::ScopedLock sl (lock);
    auto& list = entries (isInput);

    bool changed = system.size() != list.size();
    for (int i = 0; ! changed && i < system.size(); ++i)
        changed = system.getReference (i) != list.getObjectPointerUnchecked (i)->deviceInfo;
    if (! changed)
        return;

    juce::ReferenceCountedArray<MidiDeviceListEntry> rebuilt;
    for (const auto& info : system)
    {
        MidiDeviceListEntry::Ptr entry;
        for (auto* existing : list)
            if (existing->deviceInfo == info)
                entry = existing;
        rebuilt.add (entry != nullptr ? entry : MidiDeviceListEntry::Ptr (new MidiDeviceListEntry (info)));
    }

    // An entry that is no longer listed goes here and closes what it held, unless it is the open
    // output, which a send may be using: that one stops being the send target first.
    for (auto* old : list)
    {
        if (rebuilt.contains (old))
            continue;
        if (old->input != nullptr)
            inputOpen = false;
        if (old->output != nullptr && old->output == currentOutput())
        {
            setCurrentOutput (nullptr);
            outputOpen = false;
        }
    }
    list.swapWith (rebuilt);
}

void MIDI_PORTS_Control::closeDevice (bool isInput, int index)
{
    if (index < 0)
        return;

    const juce::ScopedLock sl (lock);
    auto& list = entries (isInput);
    if (index >= list.size())
        return;
    auto* entry = list.getObjectPointerUnchecked (index);

    if (isInput)
    {
        if (entry->input != nullptr)
        {
            entry->input->stop();
            entry->input.reset();
            inputOpen = false;
        }
        return;
    }

    if (entry->output != nullptr)
    {
        std::shared_ptr<MidiOutputPort> closing;
        std::swap (closing, entry->output);
        if (closing == currentOutput())
            setCurrentOutput (nullptr);
        outputOpen = false;
        closing->close();   // waits for the delivery thread; no lock a send needs is held
    }
}

bool MIDI_PORTS_Control::openInput (int index, juce::MidiInputCallback* callback)
{
    const auto system = devices.getInputDevices();

    const juce::ScopedLock sl (lock);
    inputIndex = -1;
    inputOpen = false;
    inputNames = namesOf (system);

    if (index < 0 || index >= inputEntries.size())
        return false;

    auto* entry = inputEntries.getObjectPointerUnchecked (index);
    entry->input.reset();   // the input this entry held before is closed by the replacement
    entry->input = devices.openInput (entry->deviceInfo.identifier, callback);
    if (entry->input == nullptr)
        return false;

    entry->input->start();
    inputOpen = true;
    inputIndex = index;
    return true;
}

bool MIDI_PORTS_Control::openOutput (int index)
{
    const auto system = devices.getOutputDevices();

    const juce::ScopedLock sl (lock);
    outputNames = namesOf (system);
    outputIndex = -1;
    outputOpen = false;

    if (index < 0 || index >= outputEntries.size())
        return false;

    auto* entry = outputEntries.getObjectPointerUnchecked (index);
    std::shared_ptr<MidiOutputPort> opened = devices.openOutput (entry->deviceInfo.identifier);

    std::shared_ptr<MidiOutputPort> replaced;
    std::swap (replaced, entry->output);
    if (replaced != nullptr)
    {
        if (replaced == currentOutput())
            setCurrentOutput (nullptr);
        replaced->close();
    }

    if (opened == nullptr)
        return false;

    opened->startBackgroundThread();
    entry->output = opened;
    setCurrentOutput (opened);
    outputOpen = true;
    outputIndex = index;
    return true;
}

std::shared_ptr<MidiOutputPort> MIDI_PORTS_Control::currentOutput() const
{
    const juce::SpinLock::ScopedLockType sl (outputLock);
    return output;
}

void MIDI_PORTS_Control::setCurrentOutput (std::shared_ptr<MidiOutputPort> newOutput)
{
    {
        const juce::SpinLock::ScopedLockType sl (outputLock);
        std::swap (output, newOutput);
    }
    // The old reference is released here, outside the spin lock.
}

//======================================================================================================
bool MIDI_PORTS_Control::sendNow (const juce::MidiBuffer& block)
{
    if (auto out = currentOutput())
        return out->sendBlockOfMessages (block, (double) clock.millisecondCounter(), 1000.0);
    return false;
}

bool MIDI_PORTS_Control::sendAtHiResTime (const juce::MidiBuffer& block, int delayMs, double samplesPerSecond)
{
    if (auto out = currentOutput())
        return out->sendBlockOfMessages (block, clock.millisecondCounterHiRes() + delayMs, samplesPerSecond);
    return false;
}

bool MIDI_PORTS_Control::sendMessageDelayed (const juce::MidiMessage& message, int samplePosition,
                                             int delayMs, double samplesPerSecond)
{
    auto out = currentOutput();
    if (out == nullptr)
        return false;

    juce::MidiBuffer block;
    block.addEvent (message, samplePosition);
    const double now = (double) clock.millisecondCounter();
    return out->sendBlockOfMessages (block, samplePosition <= 0 ? now : now + delayMs, samplesPerSecond);
}

bool MIDI_PORTS_Control::sendSysex (juce::MemoryBlock message)
{
    const auto* bytes = static_cast<const uint8_t*> (message.getData());
    const size_t n = message.getSize();
    if (n < 2 || bytes[0] != SysexFrame::start || bytes[n - 1] != SysexFrame::end)
        return false;

    auto out = currentOutput();
    if (out == nullptr)
        return false;

    if (n <= longSysexPiece)
    {
        juce::MidiBuffer block;
        block.addEvent (bytes, (int) n, 0);
        return out->sendBlockOfMessages (block, (double) clock.millisecondCounter(), 1000.0);
    }

    // Pieces of 256 bytes while more than 256 remain, then the rest. They share the stamp of an
    // immediate send, so whatever was sent before goes first and nothing slips in between.
    std::vector<juce::MidiMessage> pieces;
    pieces.reserve (n / longSysexPiece + 1);
    size_t pos = 0;
    while (n - pos > longSysexPiece)
    {
        pieces.emplace_back (bytes + pos, (int) longSysexPiece);
        pos += longSysexPiece;
    }
    pieces.emplace_back (bytes + pos, (int) (n - pos));
    return out->sendMessagesTogether (std::move (pieces), (double) clock.millisecondCounter());
}

bool MIDI_PORTS_Control::sendSysexPayload (juce::MemoryBlock payload)
{
    return sendSysex (SysexFrame::wrap (payload, getDeviceByte()));
}

//======================================================================================================
bool MIDI_PORTS_Control::sendChannelValueNow (int channel, uint8_t high, uint8_t low)
{
    const uint8_t payload[] { 0x20, (uint8_t) channel, high, low };
    return sendSysex (SysexFrame::wrap (payload, sizeof (payload), getDeviceByte()));
}

void MIDI_PORTS_Control::queueChannelValue (uint8_t channel, uint8_t high, uint8_t low)
{
    if (channel >= pendingFlag.size())
        return;

    const std::lock_guard<std::mutex> sl (pendingLock);
    pendingHigh[channel] = high;
    pendingLow[channel] = low;

    if (pendingFlag[channel] != 0)
    {
        const bool wasRunning = windowRunning;
        startWindow();
        if (wasRunning)
            return;
    }

    pendingFlag[channel] = 1;
    sendChannelValueNow (channel, high, low);
}

void MIDI_PORTS_Control::startWindow()
{
    windowStartedAt = juce::Time::getMillisecondCounterHiRes();
    windowRunning = true;
    startTimer (windowMs);
}

void MIDI_PORTS_Control::timerCallback()
{
    {
        const std::lock_guard<std::mutex> sl (pendingLock);
        const double remaining = windowMs - (juce::Time::getMillisecondCounterHiRes() - windowStartedAt);
        if (windowRunning && remaining > 0.0)
        {
            startTimer (juce::jmax (1, (int) std::ceil (remaining)));
            return;
        }
    }
    endWindow();
}

void MIDI_PORTS_Control::endWindow()
{
    const std::lock_guard<std::mutex> sl (pendingLock);
    stopTimer();
    windowRunning = false;
    for (int ch = 0; ch < (int) pendingFlag.size(); ++ch)
    {
        if (pendingFlag[(size_t) ch] != 0)
        {
            sendChannelValueNow (ch, pendingHigh[(size_t) ch], pendingLow[(size_t) ch]);
            pendingFlag[(size_t) ch] = 0;
        }
    }
}

//======================================================================================================
bool MIDI_PORTS_Control::sendChannelMessage (int kind, int channel, int data1, int data2)
{
    if (channel > 16)
        return false;
    const int status = kind | (juce::jmax (1, channel) - 1);

    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage (status, data1, data2), 0);
    return sendNow (block);
}

bool MIDI_PORTS_Control::sendNoteOn (int channel, int note, uint8_t velocity)
{
    return sendChannelMessage (0x90, channel, note & 0x7F, velocity >= 128 ? 127 : velocity);
}

bool MIDI_PORTS_Control::sendNoteOff (int channel, int note)
{
    return sendChannelMessage (0x80, channel, note & 0x7F, 0);
}

bool MIDI_PORTS_Control::sendPitchBend (int channel, int value)
{
    return sendChannelMessage (0xE0, channel, value & 0x7F, (value >> 7) & 0x7F);
}

bool MIDI_PORTS_Control::sendModWheel (int channel, int value)
{
    return sendChannelMessage (0xB0, channel, 1, value & 0x7F);
}
