#include "link/QueuedMidiOutput.h"
#include "link/MidiBytes.h"
#include "link/MillisecondClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace
{
    // The longest the delivery thread sleeps before it looks at the clock again.
    constexpr double longestWaitMs = 50.0;

    // How long this thread has waited for a processor, as the scheduler counts it; zero where the
    // system does not tell.
    std::chrono::nanoseconds processorWaitSoFar()
    {
       #if defined (__linux__)
        if (auto* f = std::fopen ("/proc/thread-self/schedstat", "r"))
        {
            unsigned long long running = 0, waiting = 0;
            const bool read = std::fscanf (f, "%llu %llu", &running, &waiting) == 2;
            std::fclose (f);
            if (read)
                return std::chrono::nanoseconds ((int64_t) waiting);
        }
       #endif
        return {};
    }

    bool isController (const juce::MidiMessage& m) noexcept
    {
        return m.getRawDataSize() == 3 && (m.getRawData()[0] & 0xF0) == 0xB0;
    }
}

QueuedMidiOutput::QueuedMidiOutput() : clock (&MillisecondClock::system())
{
}

QueuedMidiOutput::~QueuedMidiOutput()
{
    // The subclass has closed already (its wire is gone by now); this only catches a missing close.
    jassert (closed);
}

void QueuedMidiOutput::useClock (MillisecondClock& newClock)
{
    clock = &newClock;
    wake.notify_all();
}

double QueuedMidiOutput::now() const
{
    return clock.load()->millisecondCounterHiRes();
}

uint64_t QueuedMidiOutput::targetOf (const std::vector<juce::MidiMessage>& g) noexcept
{
    if (g.size() == 1 && isController (g[0]))
    {
        const auto* m = g[0].getRawData();
        return (1ull << 56) | ((uint64_t) (m[0] & 0x0F) << 8) | m[1];
    }

    // An address sequence: controllers 110..114 (the address) and 118, 119 (the value) on one
    // channel, after at most one other controller of that channel (pan's controller 10).
    static constexpr uint8_t sequence[] { 110, 111, 112, 113, 114, 118, 119 };
    const size_t first = g.size() == std::size (sequence) + 1 ? 1 : 0;
    if (g.size() - first != std::size (sequence) || ! isController (g[first]))
        return 0;
    const uint8_t status = g[first].getRawData()[0];
    for (size_t i = 0; i < g.size(); ++i)
        if (! isController (g[i]) || g[i].getRawData()[0] != status)
            return 0;
    uint64_t address = 0;
    for (size_t i = 0; i < std::size (sequence); ++i)
    {
        const auto* m = g[first + i].getRawData();
        if (m[1] != sequence[i])
            return 0;
        if (i < 5)
            address = (address << 7) | m[2];
    }
    return (2ull << 56) | ((uint64_t) (status & 0x0F) << 40) | address;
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
        stopWriting = false;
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
        stopWriting = true;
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

//======================================================================================================
bool QueuedMidiOutput::queue (Group messages, double stamp, Keep keep)
{
    if (closed || messages.empty() || ! std::isfinite (stamp))
        return false;
    Entry entry;
    entry.target = targetOf (messages);
    entry.latestValue = keep == Keep::latestValue && entry.target != 0;
    entry.messages = std::move (messages);
    waitingMessages += entry.messages.size();
    pending.emplace (Key { stamp, nextOrder++ }, std::move (entry));

    // Due already: it waits for the wire at once (after whatever became due before it), where a newer
    // value of a target replaces the one still waiting.
    if (const double time = now(); stamp <= time)
        moveDue (time);
    return true;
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
            queue (Group { metadata.getMessage() }, start + msPerSample * metadata.samplePosition, Keep::every);
    }
    wake.notify_all();
    return true;
}

bool QueuedMidiOutput::sendMessagesTogether (std::vector<juce::MidiMessage> messages, double stamp)
{
    return sendGroup (std::move (messages), stamp, Keep::every);
}

bool QueuedMidiOutput::sendLatestValue (std::vector<juce::MidiMessage> messages, double stamp)
{
    return sendGroup (std::move (messages), stamp, Keep::latestValue);
}

bool QueuedMidiOutput::sendGroup (Group messages, double stamp, Keep keep)
{
    if (! std::isfinite (stamp))
        return false;
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        if (closed)
            return false;
        queue (std::move (messages), stamp, keep);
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
            queue (Group { message }, stamp, Keep::every);
    }
    wake.notify_all();
    return true;
}

void QueuedMidiOutput::clearAllPendingMessages()
{
    const std::lock_guard<std::mutex> sl (queueLock);
    pending.clear();
    ready.clear();
    latest.clear();
    waitingMessages = 0;
}

size_t QueuedMidiOutput::numPending() const
{
    const std::lock_guard<std::mutex> sl (queueLock);
    return pending.size() + ready.size();
}

size_t QueuedMidiOutput::numWaiting() const
{
    const std::lock_guard<std::mutex> sl (queueLock);
    return waitingMessages;
}

//======================================================================================================
void QueuedMidiOutput::moveDue (double time)
{
    while (! pending.empty() && pending.begin()->first.stamp <= time)
        placeReady (pending.extract (pending.begin()));
}

void QueuedMidiOutput::placeReady (Queue::node_type node)
{
    const auto target = node.mapped().target;
    if (target == 0)
    {
        ready.insert (std::move (node));
        return;
    }

    // A value waits to leave while the wire is busy or others go before it; one that is next on an
    // idle wire is about to go and keeps its place, the newer one queues behind it.
    auto found = latest.find (target);
    if (node.mapped().latestValue && found != latest.end() && (writing || found->second != ready.begin()))
    {
        // A newer value for a target that still waits: it goes out in the place of the older one.
        auto& waiting = found->second->second.messages;
        waitingMessages -= waiting.size();
        waiting = std::move (node.mapped().messages);
        return;
    }

    const auto key = node.key();
    const bool latestValue = node.mapped().latestValue;
    const auto placed = ready.insert (std::move (node)).position;
    if (latestValue)
        latest[target] = placed;
    else if (found != latest.end() && found->second->first < key)
        latest.erase (found);   // anything else for the target goes after this, in order
}

QueuedMidiOutput::Queue::node_type QueuedMidiOutput::takeFirstReady()
{
    const auto first = ready.begin();
    if (const auto target = first->second.target; target != 0)
        if (auto found = latest.find (target); found != latest.end() && found->second == first)
            latest.erase (found);
    auto node = ready.extract (first);
    waitingMessages -= node.mapped().messages.size();
    return node;
}

//======================================================================================================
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

    // What a sender was told had been taken, and is due, still goes out while the budget lasts; a
    // wire too slow for it does not hold the close up. The budget is the wire's time: a busy machine
    // that keeps this thread waiting for a processor loses nothing for it. Clock or thru stamped for
    // later is dropped, as it would be by any port that closes, but for what ends a sound: a note the
    // keyboard got must not stay on because its end was to come later (a host that processes ahead).
    const auto budget = std::chrono::microseconds ((int64_t) (closeBudgetMs * 1000.0));
    std::chrono::steady_clock::duration onTheWire {};
    auto waitedBefore = processorWaitSoFar();
    const auto budgetSpent = [&]
    {
        if (onTheWire < budget)
            return false;
        // The clock also ran while this thread waited for a processor in the middle of a write:
        // that time is the machine's, not the wire's. Asked for only when the clock says the
        // budget is gone, so a quick close costs nothing for it.
        const auto waited = processorWaitSoFar();
        onTheWire = std::max (onTheWire - std::chrono::duration_cast<std::chrono::steady_clock::duration> (waited - waitedBefore),
                              std::chrono::steady_clock::duration {});
        waitedBefore = waited;
        return onTheWire >= budget;
    };
    Queue due;
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        moveDue (now());
        due.swap (ready);
        for (auto it = pending.begin(); it != pending.end();)
        {
            const auto& group = it->second.messages;
            const bool ends = group.size() == 1 && MidiBytes::endsSound (group[0].getRawData(), group[0].getRawDataSize());
            if (ends)
                due.insert (pending.extract (it++));
            else
                ++it;
        }
        pending.clear();
        latest.clear();
        waitingMessages = 0;
    }
    for (const auto& [key, entry] : due)
    {
        for (const auto& message : entry.messages)
        {
            if (budgetSpent())
                break;
            const auto start = std::chrono::steady_clock::now();
            writeToWire (message, key.stamp);
            onTheWire += std::chrono::steady_clock::now() - start;
        }
        if (budgetSpent())
            break;
    }

    closeDevice();
}

void QueuedMidiOutput::run()
{
    std::unique_lock<std::mutex> sl (queueLock);
    while (! threadShouldExit)
    {
        moveDue (now());
        if (ready.empty())
        {
            if (pending.empty())
            {
                wake.wait (sl);
                continue;
            }
            const double wait = std::min (pending.begin()->first.stamp - now(), longestWaitMs);
            if (wait > 0.0)
                wake.wait_for (sl, std::chrono::microseconds ((int64_t) (wait * 1000.0)));
            continue;
        }

        auto node = takeFirstReady();
        const double stamp = node.key().stamp;
        auto& group = node.mapped().messages;

        // One message at a time, so that a stop or close waits for one message on the wire at most
        // (the pieces of a long system-exclusive message take seconds together). What a stop leaves
        // of a group goes out first after the next start.
        size_t written = 0;
        writing = true;
        sl.unlock();
        for (; written < group.size(); ++written)
        {
            if (written > 0 && stopWriting.load())
                break;
            writeToWire (group[written], stamp);
        }
        sl.lock();
        writing = false;
        if (written < group.size())
        {
            // The rest moved into a group of its own: erasing the front would move-assign messages
            // over the sent ones, and the framework's MidiMessage move assignment does not free the
            // long message it overwrites.
            Group rest (std::make_move_iterator (group.begin() + (std::ptrdiff_t) written),
                        std::make_move_iterator (group.end()));
            group = std::move (rest);
            waitingMessages += group.size();
            node.mapped().latestValue = false;
            node.key().resumed = true;
            ready.insert (std::move (node));
        }
    }
}
