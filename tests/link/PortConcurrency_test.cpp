#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "link/MidiCntrState.h"
#include "link/QueuedMidiOutput.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "emulator/EmulatedKeyboard.h"
#include "emulator/VirtualMidiDevices.h"

// Run under ThreadSanitizer as well (scripts/test): sends from the audio, parameter and MIDI threads
// meet the message thread reopening the output.
namespace
{
    using Bytes = std::vector<uint8_t>;
    constexpr int reopenings = 30, maxSends = 16384, minTakenPerPath = 20;

    juce::MidiBuffer tagged (int channel, int seq)
    {
        juce::MidiBuffer b;
        b.addEvent (juce::MidiMessage::controllerEvent (channel, (seq >> 7) & 0x7F, seq & 0x7F), 0);
        return b;
    }

    juce::MemoryBlock taggedSysex (int seq)
    {
        Bytes m (300, 0x11);
        m.front() = 0xF0;
        m[1] = (uint8_t) ((seq >> 7) & 0x7F);
        m[2] = (uint8_t) (seq & 0x7F);
        m.back() = 0xF7;
        return juce::MemoryBlock (m.data(), m.size());
    }
}

TEST (PortConcurrency, SendsWhileTheOutputIsReopenedLoseNothingThatWasTaken)
{
    testsupport::TempFolder home;
    VirtualMidiDevices devices;
    const auto out = devices.addOutput ("Keys");
    MidiCntrState controller { devices, home.folder() };
    controller.getConnection().selectOutputPort (1);
    auto& ports = controller.getConnection().getPorts();

    // Per sending path, the sequence numbers that the output took, in order; the counts are what the
    // reopening loop watches.
    std::array<std::vector<int>, 4> taken;
    std::array<std::atomic<int>, 4> takenCount {};
    std::atomic<bool> stop { false };
    std::vector<std::thread> senders;

    auto sender = [&] (int path, std::function<bool (int)> send)
    {
        senders.emplace_back ([&, path, send]
        {
            // A number goes to the next message only once the output took it: a refused send (the
            // output closed for a moment) is tried again with the same number, so a sender cannot
            // use up its numbers while the output is away.
            for (int seq = 0; seq < maxSends && ! stop.load();)
            {
                if (send (seq))
                {
                    taken[(size_t) path].push_back (seq++);
                    ++takenCount[(size_t) path];
                }
                std::this_thread::yield();
            }
        });
    };
    sender (0, [&] (int seq) { return ports.sendNow (tagged (1, seq)); });                              // parameter thread
    sender (1, [&] (int seq) { return ports.sendAtHiResTime (tagged (2, seq), 0, 44100.0); });          // clock
    sender (2, [&] (int seq) { return ports.sendMessageDelayed (juce::MidiMessage::controllerEvent (3, (seq >> 7) & 0x7F, seq & 0x7F), 0, 5, 48000.0); });
    sender (3, [&] (int seq) { return ports.sendSysex (taggedSysex (seq)); });                          // object writes

    // The output is reopened while every path sends: at least `reopenings` times, and on until each
    // path has had some of its messages taken in between (a loaded machine may start a sender late).
    // The bound only ends a run that would otherwise hang.
    auto everyPathTook = [&] (int atLeast)
    {
        return std::all_of (takenCount.begin(), takenCount.end(), [atLeast] (const auto& n) { return n.load() >= atLeast; });
    };
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    for (int i = 0; i < reopenings || ! everyPathTook (minTakenPerPath); ++i)
    {
        controller.getConnection().selectOutputPort (1);
        std::this_thread::sleep_for (std::chrono::microseconds (300));
        if (juce::Time::getMillisecondCounter() > deadline)
            break;
    }
    stop = true;
    for (auto& t : senders)
        t.join();
    controller.getConnection().selectOutputPort (0);   // closing delivers whatever is due

    std::array<std::vector<int>, 4> delivered;
    const auto record = devices.delivered (out);
    for (size_t i = 0; i < record.size(); ++i)
    {
        const auto& b = record[i].bytes;
        if ((b[0] & 0xF0) == 0xB0)
        {
            delivered[(size_t) (b[0] & 0x0F)].push_back (b[1] * 128 + b[2]);
        }
        else
        {
            ASSERT_EQ (b[0], 0xF0);
            ASSERT_EQ (b.size(), 256u);
            ASSERT_LT (i + 1, record.size());
            ASSERT_EQ (record[i + 1].bytes.size(), 44u) << "the rest follows its first piece directly";
            ASSERT_EQ (record[i + 1].bytes.back(), 0xF7);
            delivered[3].push_back (b[1] * 128 + b[2]);
            ++i;
        }
    }

    for (size_t path = 0; path < 4; ++path)
    {
        EXPECT_EQ (delivered[path], taken[path]) << "path " << path;
        EXPECT_FALSE (taken[path].empty()) << "path " << path;
    }
}

TEST (PortConcurrency, ProgramSelectsFromManyThreadsEndOnTheLastValueOfEachChannel)
{
    testsupport::TempFolder home;
    VirtualMidiDevices devices;
    EmulatedKeyboard keyboard (devices);
    MidiCntrState controller { devices, home.folder() };
    controller.getConnection().selectOutputPort (1);

    constexpr int threads = 4, values = 300;
    std::atomic<int> running { threads };
    std::vector<std::thread> hosts;
    for (int t = 0; t < threads; ++t)
        hosts.emplace_back ([&, t]
        {
            for (int v = 1; v <= values; ++v)
                controller.getConnection().getPorts().queueChannelValue ((uint8_t) t, (uint8_t) (v >> 7), (uint8_t) (v & 0x7F));
            --running;
        });

    for (auto& t : hosts)
        t.join();
    ASSERT_TRUE (controller.getConnection().getPorts().waitUntilHandedOn());
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! controller.getConnection().getPorts().isWindowRunning(); }));
    controller.getConnection().selectOutputPort (0);

    std::array<std::vector<int>, threads> seen;
    for (const auto& m : keyboard.received().ofKind (ReceivedMidi::Kind::channelValue))
        seen[(size_t) m.channel].push_back (m.value);

    for (int t = 0; t < threads; ++t)
    {
        const auto& v = seen[(size_t) t];
        ASSERT_FALSE (v.empty());
        EXPECT_EQ (v.back(), values) << "channel " << t << ": the last value is never lost";
        for (size_t i = 1; i < v.size(); ++i)
            EXPECT_LE (v[i - 1], v[i]) << "channel " << t << ": an older value never follows a newer one";
    }
}

// A stop between the pieces of a long system-exclusive message: the pieces still to go leave first
// after the next start, in order, even before a message stamped earlier that was handed over while
// the first pieces were on the wire (another thread's, which read the clock first), and every piece
// is freed, sent or not (the sanitizer run checks that; the framework's MidiMessage move assignment
// does not free the long message it overwrites).
TEST (PortConcurrency, AStopBetweenTheLongMessagesPiecesKeepsTheRestAndFreesEveryPiece)
{
    VirtualMidiDevices devices;
    const auto id = devices.addOutput ("Slow cable");
    devices.setWireSpeed (VirtualMidiDevices::midiCableMsPerByte);   // about 82 ms a piece
    auto out = devices.openOutput (id);
    ASSERT_NE (out, nullptr);
    out->startBackgroundThread();

    std::vector<juce::MidiMessage> pieces;
    for (int p = 0; p < 4; ++p)
    {
        std::vector<uint8_t> bytes (256, (uint8_t) (0x10 + p));
        if (p == 0)
            bytes.front() = 0xF0;
        if (p == 3)
            bytes.back() = 0xF7;
        pieces.emplace_back (bytes.data(), (int) bytes.size());
    }
    auto sent = pieces;
    const double stamp = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (out->sendMessagesTogether (std::move (pieces), stamp));
    ASSERT_TRUE (devices.waitForDelivered (id, 1, 10000));
    const auto earlier = juce::MidiMessage::controllerEvent (1, 7, 100);
    ASSERT_TRUE (out->sendMessagesTogether ({ earlier }, stamp - 1.0));
    sent.push_back (earlier);
    out->stopBackgroundThread();
    const auto beforeRestart = devices.delivered (id).size();
    EXPECT_LT (beforeRestart, 4u);

    out->startBackgroundThread();
    ASSERT_TRUE (devices.waitForDelivered (id, sent.size(), 10000));
    const auto delivered = devices.delivered (id);
    ASSERT_EQ (delivered.size(), sent.size());
    for (size_t p = 0; p < sent.size(); ++p)
    {
        const auto* raw = sent[p].getRawData();
        EXPECT_EQ (delivered[p].bytes, std::vector<uint8_t> (raw, raw + sent[p].getRawDataSize())) << p;
    }
    out->close();
}

namespace
{
    // An output whose wire takes as long as the test says for the first message: the write in
    // progress when the output closes.
    struct SlowFirstWrite : QueuedMidiOutput
    {
        std::mutex lock;
        std::condition_variable changed;
        bool writing = false, released = false;
        std::vector<int> written;

        ~SlowFirstWrite() override { close(); }

        void release()
        {
            const std::lock_guard<std::mutex> sl (lock);
            released = true;
            changed.notify_all();
        }

        bool waitUntilWriting()
        {
            std::unique_lock<std::mutex> sl (lock);
            return changed.wait_for (sl, std::chrono::seconds (10), [this] { return writing; });
        }

    protected:
        void writeToWire (const juce::MidiMessage& message, double) override
        {
            std::unique_lock<std::mutex> sl (lock);
            if (written.empty())
            {
                writing = true;
                changed.notify_all();
                changed.wait (sl, [this] { return released; });
            }
            written.push_back (message.getControllerValue());
        }
    };
}

// Closing waits for the message on the wire, then delivers what was taken and is due: its budget is
// the wire's time, so the wait for a message in progress (or for a processor on a busy machine)
// loses nothing that a sender was told had been taken.
TEST (PortConcurrency, AClosingThatWaitsForTheMessageOnTheWireStillDeliversWhatWasTaken)
{
    SlowFirstWrite out;
    out.startBackgroundThread();
    const auto controller = [] (int v) { return std::vector<juce::MidiMessage> { juce::MidiMessage::controllerEvent (1, 7, v) }; };
    const double now = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (out.sendMessagesTogether (controller (1), now));
    ASSERT_TRUE (out.waitUntilWriting());
    ASSERT_TRUE (out.sendMessagesTogether (controller (2), now));
    ASSERT_TRUE (out.sendMessagesTogether (controller (3), now));

    std::thread wire ([&]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds ((int) (2 * MidiOutputPort::closeBudgetMs)));
        out.release();
    });
    out.close();
    wire.join();
    EXPECT_EQ (out.written, (std::vector<int> { 1, 2, 3 }));
}

#if defined (__linux__)
#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace
{
    // A wire that takes a fixed share of processor time for each message and no other time.
    struct ProcessorBoundWire : QueuedMidiOutput
    {
        std::vector<int> written;
        ~ProcessorBoundWire() override { close(); }

    protected:
        void writeToWire (const juce::MidiMessage& message, double) override
        {
            const auto cpu = []
            {
                timespec t {};
                clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
                return (int64_t) t.tv_sec * 1000000000 + t.tv_nsec;
            };
            for (const auto start = cpu(); cpu() - start < 40000;) {}
            written.push_back (message.getControllerValue() * 128 + message.getControllerNumber());
        }
    };

    void pinTo (int cpu)
    {
        cpu_set_t set;
        CPU_ZERO (&set);
        CPU_SET ((size_t) cpu, &set);
        pthread_setaffinity_np (pthread_self(), sizeof (set), &set);
    }
}

// A close on a machine too busy to give it a processor at once: the wire's time stays within the
// budget (1000 writes of 40 us), so everything due goes out however long the close waits for the
// processor it shares with others.
TEST (PortConcurrency, AClosingThatWaitsForAProcessorStillDeliversWhatWasTaken)
{
    cpu_set_t allowed;
    ASSERT_EQ (sched_getaffinity (0, sizeof (allowed), &allowed), 0);
    int cpu = 0;
    while (! CPU_ISSET ((size_t) cpu, &allowed))
        ++cpu;

    ProcessorBoundWire out;
    std::vector<MidiOutputPort::StampedMessage> due;
    const double past = juce::Time::getMillisecondCounterHiRes() - 1000.0;
    for (int i = 0; i < 1000; ++i)
        due.emplace_back (past + i * 0.001, juce::MidiMessage::controllerEvent (1, i % 128, i / 128));
    ASSERT_TRUE (out.sendStampedMessages (due));

    // Busy threads on the closing thread's processor: it waits for it about as long as it runs.
    std::atomic<bool> stop { false };
    std::vector<std::thread> busy;
    for (int i = 0; i < 8; ++i)
        busy.emplace_back ([&] { pinTo (cpu); while (! stop.load (std::memory_order_relaxed)) {} });
    std::thread closing ([&] { pinTo (cpu); out.close(); });
    closing.join();
    stop = true;
    for (auto& t : busy)
        t.join();

    ASSERT_EQ (out.written.size(), due.size());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (out.written[(size_t) i], i) << "in order";
}
#endif
