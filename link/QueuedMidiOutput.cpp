#include "link/QueuedMidiOutput.h"

#include <chrono>
#include <cmath>

namespace
{
    double now() { return juce::Time::getMillisecondCounterHiRes(); }
}

QueuedMidiOutput::~QueuedMidiOutput()
{
    // The subclass has closed already (its wire is gone by now); this only catches a missing close.
    jassert (closed);
}

void QueuedMidiOutput::startBackgroundThread()
{
    const std::lock_guard<std::mutex> control (controlLock);
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        if (closed || thread.joinable())
            return;
        threadShouldExit = false;
        threadRunning = true;
    }
    thread = std::thread ([this] { run(); });
}

void QueuedMidiOutput::stopBackgroundThread()
{
    const std::lock_guard<std::mutex> control (controlLock);
    joinThread();
}

void QueuedMidiOutput::joinThread()
{
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        threadShouldExit = true;
        threadRunning = false;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

bool QueuedMidiOutput::isBackgroundThreadRunning() const
{
    const std::lock_guard<std::mutex> sl (queueLock);
    return threadRunning;
}

bool QueuedMidiOutput::sendBlockOfMessages (const juce::MidiBuffer& block, double start, double samplesPerSecond)
{
    if (! (samplesPerSecond > 0.0) || ! std::isfinite (start))
        return false;

    const double msPerSample = 1000.0 / samplesPerSecond;
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        if (closed)
            return false;
        for (const auto metadata : block)
            pending.emplace (Key { start + msPerSample * metadata.samplePosition, nextOrder++ },
                             Group { metadata.getMessage() });
    }
    wake.notify_all();
    return true;
}

bool QueuedMidiOutput::sendMessagesTogether (std::vector<juce::MidiMessage> messages, double stamp)
{
    if (! std::isfinite (stamp))
        return false;
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        if (closed)
            return false;
        pending.emplace (Key { stamp, nextOrder++ }, std::move (messages));
    }
    wake.notify_all();
    return true;
}

bool QueuedMidiOutput::sendStampedMessages (const std::vector<StampedMessage>& messages)
{
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        if (closed)
            return false;
        for (const auto& [stamp, message] : messages)
            if (std::isfinite (stamp))
                pending.emplace (Key { stamp, nextOrder++ }, Group { message });
    }
    wake.notify_all();
    return true;
}

bool QueuedMidiOutput::sendMessageNow (const juce::MidiMessage& message)
{
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        if (closed)
            return false;
    }
    const std::lock_guard<std::mutex> wire (wireLock);
    writeToWire (message, now());
    return true;
}

void QueuedMidiOutput::clearAllPendingMessages()
{
    const std::lock_guard<std::mutex> sl (queueLock);
    pending.clear();
}

size_t QueuedMidiOutput::numPending() const
{
    const std::lock_guard<std::mutex> sl (queueLock);
    return pending.size();
}

void QueuedMidiOutput::close()
{
    const std::lock_guard<std::mutex> control (controlLock);
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        if (closed)
            return;
        closed = true;
    }
    joinThread();

    // What a sender was told had been taken, and is due, still goes out; clock or thru stamped for
    // later is dropped, as it would be by any port that closes.
    std::map<Key, Group> due;
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        const double t = now();
        auto end = pending.begin();
        while (end != pending.end() && end->first.stamp <= t)
            ++end;
        due.insert (std::make_move_iterator (pending.begin()), std::make_move_iterator (end));
        pending.clear();
    }
    for (auto& [key, group] : due)
        writeGroup (group, key.stamp);

    const std::lock_guard<std::mutex> wire (wireLock);
    closeDevice();
}

void QueuedMidiOutput::writeGroup (const Group& group, double stamp)
{
    const std::lock_guard<std::mutex> wire (wireLock);
    for (const auto& message : group)
        writeToWire (message, stamp);
}

void QueuedMidiOutput::run()
{
    std::unique_lock<std::mutex> sl (queueLock);
    while (! threadShouldExit)
    {
        if (pending.empty())
        {
            wake.wait (sl);
            continue;
        }

        auto first = pending.begin();
        const double wait = first->first.stamp - now();
        if (wait > 0.0)
        {
            wake.wait_for (sl, std::chrono::microseconds ((int64_t) (std::min (wait, 500.0) * 1000.0)));
            continue;
        }

        const double stamp = first->first.stamp;
        Group group = std::move (first->second);
        pending.erase (first);

        sl.unlock();
        writeGroup (group, stamp);
        sl.lock();
    }
}
