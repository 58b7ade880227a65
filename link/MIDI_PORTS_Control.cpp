#include "link/MIDI_PORTS_Control.h"
#include "link/SysexFrame.h"
#include "link/roles/KeyboardConnection.h"
#include "model/MidiChannel.h"

#include <algorithm>
#include <cmath>

namespace
{
    // How often the send thread looks at the queue when nobody wakes it: the audio thread never does
    // (waking takes a system call), so this bounds how late a message from it is handed on.
    constexpr int pollMs = 1;

    // The time of a request is its record's stamp.
    struct ParameterRequest
    {
        int32_t index, value, delayMs, unused;
        double sampleRate;
    };

    struct ChannelValueRequest
    {
        uint8_t channel, high, low, unused;
    };
}

MIDI_PORTS_Control::MIDI_PORTS_Control (MidiDeviceLayer& deviceLayer, MillisecondClock& sendClock)
    : devices (deviceLayer), clock (sendClock)
{
    sendThread = std::thread ([this] { runSendThread(); });
}

MIDI_PORTS_Control::~MIDI_PORTS_Control()
{
    // What was sent before goes to the output before it closes.
    waitUntilHandedOn (1000);
    sendThreadShouldExit = true;
    wakeSendThread();
    sendThread.join();

    if (inputIndex.load() >= 0)
        closeDevice (Side::input, inputIndex.load());
    if (outputIndex.load() >= 0)
        closeDevice (Side::output, outputIndex.load());
    setCurrentOutput (nullptr);

    const juce::ScopedLock sl (lock);
    inputEntries.clear();
    outputEntries.clear();
}

//======================================================================================================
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

void MIDI_PORTS_Control::rebuildDeviceList (Side side)
{
    const bool isInput = side == Side::input;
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
            stopTakingMessages();
            setCurrentOutput (nullptr);
            outputOpen = false;
        }
    }
    list.swapWith (rebuilt);
}

void MIDI_PORTS_Control::closeDevice (Side side, int index)
{
    const bool isInput = side == Side::input;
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
        // Everything taken up to now reaches the output before it closes.
        if (entry->output == currentOutput())
            stopTakingMessages();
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
    inputNames = KeyboardConnection::namesOf (system);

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
    outputNames = KeyboardConnection::namesOf (system);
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
            stopTakingMessages();
        if (replaced == currentOutput())
            setCurrentOutput (nullptr);
        replaced->close();
    }

    if (opened == nullptr)
        return false;

    // One clock for the stamps and for the schedule that reads them.
    opened->useClock (clock);
    opened->startBackgroundThread();
    entry->output = opened;
    setCurrentOutput (opened);
    outputOpen = true;
    sendQueue.setAcceptingMessages (true);
    outputIndex = index;
    return true;
}

std::shared_ptr<MidiOutputPort> MIDI_PORTS_Control::currentOutput() const
{
    const std::lock_guard<std::mutex> sl (outputLock);
    return output;
}

void MIDI_PORTS_Control::setCurrentOutput (std::shared_ptr<MidiOutputPort> newOutput)
{
    {
        const std::lock_guard<std::mutex> sl (outputLock);
        std::swap (output, newOutput);
    }
    // The old reference is released here, outside the lock.
}

//======================================================================================================
bool MIDI_PORTS_Control::pushMessage (const uint8_t* bytes, size_t size, double stamp)
{
    return sendQueue.push (OutputSendQueue::Kind::message, stamp, bytes, size);
}

bool MIDI_PORTS_Control::sendBlockStamped (const juce::MidiBuffer& block, double start, double samplesPerSecond)
{
    if (! outputOpen.load() || ! (samplesPerSecond > 0.0) || ! std::isfinite (start))
        return false;
    const double msPerSample = 1000.0 / samplesPerSecond;
    bool all = true;
    for (const auto metadata : block)
        all = pushMessage (metadata.data, (size_t) metadata.numBytes, start + msPerSample * metadata.samplePosition) && all;
    return all;
}

bool MIDI_PORTS_Control::sendNow (const juce::MidiBuffer& block)
{
    return sendBlockStamped (block, clock.millisecondCounterHiRes(), 1000.0);
}

bool MIDI_PORTS_Control::sendAtHiResTime (const juce::MidiBuffer& block, int delayMs, double samplesPerSecond)
{
    if (! outputOpen.load() || ! (samplesPerSecond > 0.0))
        return false;
    const double start = clock.millisecondCounterHiRes() + delayMs;
    if (! std::isfinite (start))
        return false;
    return sendAfterLastTimed (block, start, 1000.0 / samplesPerSecond);
}

bool MIDI_PORTS_Control::sendOnTimeline (const juce::MidiBuffer& block, const BlockTimeline& timeline, int delayMs)
{
    if (! outputOpen.load())
        return false;
    return sendAfterLastTimed (block, timeline.blockStart() + delayMs, timeline.millisecondsPerSample());
}

bool MIDI_PORTS_Control::sendAfterLastTimed (const juce::MidiBuffer& block, double start, double msPerSample)
{
    // A block's events are stamped from where it starts. A host that runs late catches up with blocks
    // back to back, and a block's first events could then be stamped before the last ones of the
    // block before (a stop ahead of the clock it follows): nothing is stamped before what this
    // caller handed over earlier, so the keyboard gets the blocks' events in their order.
    double floor = lastTimedStamp.load (std::memory_order_relaxed);
    bool all = true;
    for (const auto metadata : block)
    {
        const double stamp = std::max (start + msPerSample * metadata.samplePosition, floor);
        all = pushMessage (metadata.data, (size_t) metadata.numBytes, stamp) && all;
        floor = stamp;
    }
    lastTimedStamp.store (floor, std::memory_order_relaxed);
    return all;
}

bool MIDI_PORTS_Control::sendMessageDelayed (const juce::MidiMessage& message, int samplePosition,
                                             int delayMs, double samplesPerSecond)
{
    const double now = sendClockNow();
    if (! outputOpen.load() || ! (samplesPerSecond > 0.0) || ! std::isfinite (now))
        return false;
    const double msPerSample = 1000.0 / samplesPerSecond;
    return pushMessage (message.getRawData(), (size_t) message.getRawDataSize(),
                        (samplePosition <= 0 ? now : now + delayMs) + msPerSample * samplePosition);
}

size_t MIDI_PORTS_Control::numWaitingForWire() const
{
    const auto out = currentOutput();
    return out != nullptr ? out->numWaiting() : 0;
}

bool MIDI_PORTS_Control::sendSysex (juce::MemoryBlock message)
{
    const auto* bytes = static_cast<const uint8_t*> (message.getData());
    const size_t n = message.getSize();
    if (n < 2 || bytes[0] != SysexFrame::start || bytes[n - 1] != SysexFrame::end)
        return false;
    if (! outputOpen.load())
        return false;

    // One record however long: the send thread cuts it into pieces, which go out back to back.
    const bool taken = pushMessage (bytes, n, clock.millisecondCounterHiRes());
    wakeSendThread();
    return taken;
}

bool MIDI_PORTS_Control::sendSysexPayload (juce::MemoryBlock payload)
{
    return sendSysex (SysexFrame::wrap (payload, getDeviceByte()));
}

//======================================================================================================
bool MIDI_PORTS_Control::queueChannelValue (uint8_t channel, uint8_t high, uint8_t low)
{
    if (channel >= pendingFlag.size())
        return false;
    const ChannelValueRequest request { channel, high, low, 0 };
    return sendQueue.push (OutputSendQueue::Kind::channelValue, clock.millisecondCounterHiRes(), &request, sizeof (request));
}

bool MIDI_PORTS_Control::endWindow()
{
    const bool taken = sendQueue.push (OutputSendQueue::Kind::endWindow, 0.0, nullptr, 0);
    wakeSendThread();
    return taken;
}

void MIDI_PORTS_Control::setParameterSendBuilder (ParameterSendBuilder builder)
{
    buildParameterSend = std::move (builder);
}

bool MIDI_PORTS_Control::queueParameterSend (int index, int value, int delayMs, double sampleRate)
{
    return queueParameterSendAt (index, value, delayMs, sampleRate, clock.millisecondCounterHiRes());
}

bool MIDI_PORTS_Control::queueParameterSendAt (int index, int value, int delayMs, double sampleRate, double stampMs)
{
    if (! std::isfinite (stampMs))
        return false;
    const ParameterRequest request { index, value, delayMs, 0, sampleRate };
    return sendQueue.push (OutputSendQueue::Kind::parameter, stampMs, &request, sizeof (request));
}

//======================================================================================================
void MIDI_PORTS_Control::stopTakingMessages()
{
    outputOpen = false;
    sendQueue.setAcceptingMessages (false);
    waitUntilHandedOn (1000);
}

void MIDI_PORTS_Control::wakeSendThread()
{
    wakeSignal.notify_one();
}

bool MIDI_PORTS_Control::waitUntilHandedOn (int timeoutMs)
{
    if (std::this_thread::get_id() == sendThread.get_id())
        return true;
    const auto target = sendQueue.claimedPosition();
    wakeSendThread();
    std::unique_lock<std::mutex> sl (wakeLock);
    return handedOnSignal.wait_for (sl, std::chrono::milliseconds (timeoutMs),
                                    [&] { return handedOnPosition.load (std::memory_order_acquire) >= target; });
}

void MIDI_PORTS_Control::runSendThread()
{
    OutputSendQueue::Header header {};
    while (! sendThreadShouldExit.load())
    {
        bool any = false;
        while (sendQueue.pop (header, recordPayload))
        {
            handleRecord (header, recordPayload);
            any = true;
        }
        flushBatch();
        handedOnPosition.store (sendQueue.readPosition(), std::memory_order_release);
        if (any)
        {
            // Taking the lock orders this with a waiter's check of the read position.
            { const std::lock_guard<std::mutex> sl (wakeLock); }
            handedOnSignal.notify_all();
        }

        double waitMs = pollMs;
        if (windowRunning)
        {
            const double remaining = windowMs - (clock.millisecondCounterHiRes() - windowStartedAt);
            if (remaining <= 0.0)
            {
                endWindowNow (windowStartedAt + windowMs);
                continue;
            }
            waitMs = std::min (waitMs, remaining);
        }

        std::unique_lock<std::mutex> sl (wakeLock);
        if (sendQueue.isEmpty() && ! sendThreadShouldExit.load())
            wakeSignal.wait_for (sl, std::chrono::microseconds ((int64_t) (waitMs * 1000.0)));
    }

    // Whatever is still queued at the end is handed on, so nothing taken is lost.
    while (sendQueue.pop (header, recordPayload))
        handleRecord (header, recordPayload);
    flushBatch();
    handedOnPosition.store (sendQueue.readPosition(), std::memory_order_release);
    { const std::lock_guard<std::mutex> sl (wakeLock); }
    handedOnSignal.notify_all();
}

void MIDI_PORTS_Control::handleRecord (const OutputSendQueue::Header& header, const std::vector<uint8_t>& payload)
{
    switch (header.kind)
    {
        case OutputSendQueue::Kind::message:
            deliver (payload.data(), payload.size(), header.stamp);
            break;

        case OutputSendQueue::Kind::parameter:
        {
            ParameterRequest r;
            if (payload.size() != sizeof (r) || buildParameterSend == nullptr)
                break;
            std::memcpy (&r, payload.data(), sizeof (r));
            const auto send = buildParameterSend (r.index, r.value, r.delayMs, r.sampleRate);
            routeParameterSend (send, header.stamp);
            break;
        }

        case OutputSendQueue::Kind::channelValue:
        {
            ChannelValueRequest r;
            if (payload.size() != sizeof (r))
                break;
            std::memcpy (&r, payload.data(), sizeof (r));
            windowValue (r.channel, r.high, r.low, header.stamp);
            break;
        }

        case OutputSendQueue::Kind::endWindow:
            // Never before the value that started or restarted it: it goes after what came before it.
            endWindowNow (std::max (clock.millisecondCounterHiRes(), windowStartedAt));
            break;
    }
}

void MIDI_PORTS_Control::flushBatch()
{
    if (batch.empty())
        return;
    if (auto out = currentOutput())
        out->sendStampedMessages (batch);
    batch.clear();
}

void MIDI_PORTS_Control::deliver (const uint8_t* bytes, size_t n, double stamp)
{
    if (n == 0)
        return;

    // Short messages gather into one hand-over per pass of the send thread.
    const bool isSysex = bytes[0] == SysexFrame::start;
    if (! isSysex || n <= longSysexPiece)
    {
        batch.emplace_back (stamp, juce::MidiMessage (bytes, (int) n));
        return;
    }

    flushBatch();
    auto out = currentOutput();
    if (out == nullptr)
        return;

    // Pieces of 256 bytes while more than 256 remain, then the rest. They share one stamp, so
    // whatever was sent before goes first and nothing slips in between.
    std::vector<juce::MidiMessage> pieces;
    pieces.reserve (n / longSysexPiece + 1);
    size_t pos = 0;
    while (n - pos > longSysexPiece)
    {
        pieces.emplace_back (bytes + pos, (int) longSysexPiece);
        pos += longSysexPiece;
    }
    pieces.emplace_back (bytes + pos, (int) (n - pos));
    out->sendMessagesTogether (std::move (pieces), stamp);
}

void MIDI_PORTS_Control::routeParameterSend (const ParameterSend& send, double requestedAt)
{
    // A block goes at the time of the request, plus the delay when there is one; a channel value
    // through the window; a payload framed, at once.
    switch (send.route)
    {
        case ParameterSend::Route::block:
        {
            const bool now = send.delayMs < 1;
            const double start = now ? requestedAt : requestedAt + send.delayMs;
            const double rate = now ? 1000.0 : send.sampleRate;
            if (! (rate > 0.0))
                break;
            // The messages of one value at one time go together, as the latest value of their target:
            // while an older value for it still waits for the wire, this one takes its place.
            std::vector<juce::MidiMessage> value;
            bool oneTime = true;
            for (const auto metadata : send.block)
            {
                value.push_back (metadata.getMessage());
                oneTime = oneTime && metadata.samplePosition == 0;
            }
            if (! oneTime)
            {
                for (const auto metadata : send.block)
                    deliver (metadata.data, (size_t) metadata.numBytes, start + (1000.0 / rate) * metadata.samplePosition);
                break;
            }
            flushBatch();
            if (auto out = currentOutput(); out != nullptr && ! value.empty())
                out->sendLatestValue (std::move (value), start);
            break;
        }
        case ParameterSend::Route::programSelect:
            windowValue (send.channel, (uint8_t) send.high, (uint8_t) send.low, requestedAt);
            break;
        case ParameterSend::Route::sysexPayload:
        {
            const auto framed = SysexFrame::wrap (send.payload, getDeviceByte());
            deliver (static_cast<const uint8_t*> (framed.getData()), framed.getSize(), selectionStamp (requestedAt));
            break;
        }
        case ParameterSend::Route::nothing:
            break;
    }
}

//======================================================================================================
double MIDI_PORTS_Control::selectionStamp (double requested) noexcept
{
    // The output sends by stamp. A selection the audio thread stamped on a block ahead of the clock
    // would otherwise go after one asked for later and stamped with the present (the host wrote
    // again and then stopped processing), and the keyboard would end on the older program.
    if (! std::isfinite (requested))
        return requested;
    lastSelectionStamp = std::max (lastSelectionStamp, requested);
    return lastSelectionStamp;
}

void MIDI_PORTS_Control::sendChannelValueNow (int channel, uint8_t high, uint8_t low, double stamp)
{
    const uint8_t payload[] { 0x20, (uint8_t) channel, high, low };
    const auto framed = SysexFrame::wrap (payload, sizeof (payload), getDeviceByte());
    deliver (static_cast<const uint8_t*> (framed.getData()), framed.getSize(), selectionStamp (stamp));
}

void MIDI_PORTS_Control::windowValue (int channel, uint8_t high, uint8_t low, double requestedAt)
{
    if (channel < 0 || channel >= (int) pendingFlag.size())
        return;
    // The window runs on the stamps: a value stamped past its end comes after it ended, however
    // early it is handed over (a host's block ahead of the clock, an offline bounce).
    if (windowRunning && requestedAt - windowStartedAt >= windowMs)
        endWindowNow (windowStartedAt + windowMs);

    const auto ch = (size_t) channel;
    pendingHigh[ch] = high;
    pendingLow[ch] = low;

    // The first value of a channel goes at once; later ones within the window wait for its end,
    // and each of them restarts it.
    if (pendingFlag[ch] != 0)
    {
        const bool wasRunning = windowRunning;
        // A value stamped before the latest one (sent now while the host's blocks run ahead) does not
        // pull the window's end before that one's.
        windowStartedAt = wasRunning ? std::max (windowStartedAt, requestedAt) : requestedAt;
        windowRunning = true;
        if (wasRunning)
            return;
    }

    pendingFlag[ch] = 1;
    sendChannelValueNow (channel, high, low, requestedAt);
}

void MIDI_PORTS_Control::endWindowNow (double stamp)
{
    for (int ch = 0; ch < (int) pendingFlag.size(); ++ch)
    {
        if (pendingFlag[(size_t) ch] != 0)
        {
            sendChannelValueNow (ch, pendingHigh[(size_t) ch], pendingLow[(size_t) ch], stamp);
            pendingFlag[(size_t) ch] = 0;
        }
    }
    // The window counts as over only once its values are with the output: whoever waits for its end
    // (closing the port, a test) must not find them still in the batch.
    flushBatch();
    windowRunning = false;
}

//======================================================================================================
bool MIDI_PORTS_Control::sendChannelMessage (int kind, int channel, int data1, int data2)
{
    if (channel >= MidiChannel::count)
        return false;
    if (! outputOpen.load())
        return false;
    const uint8_t bytes[] { (uint8_t) (kind | juce::jmax (0, channel)), (uint8_t) data1, (uint8_t) data2 };
    const bool taken = pushMessage (bytes, sizeof (bytes), clock.millisecondCounterHiRes());
    wakeSendThread();
    return taken;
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
