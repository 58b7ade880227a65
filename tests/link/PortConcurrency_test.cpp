#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "link/MidiCntrState.h"
#include "support/TestSupport.h"
#include "emulator/EmulatedKeyboard.h"

// Run under ThreadSanitizer as well (scripts/test): sends from the audio, parameter and MIDI threads
// meet the message thread reopening the output.
namespace
{
    using Bytes = std::vector<uint8_t>;
    constexpr int reopenings = 30, maxSends = 16384;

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
    testsupport::TempHome home;
    VirtualMidiDevices devices;
    const auto out = devices.addOutput ("Keys");
    MidiCntrState controller (devices);
    controller.selectOutputPort (1);
    auto& ports = controller.getPorts();

    // Per sending path, the sequence numbers that the output took, in order.
    std::array<std::vector<int>, 4> taken;
    std::array<std::atomic<int>, 4> takenCount {};
    std::atomic<bool> stop { false };
    std::vector<std::thread> senders;

    auto sender = [&] (int path, std::function<bool (int)> send)
    {
        senders.emplace_back ([&, path, send]
        {
            // Sequence numbers count attempts; a refused one is simply not in the taken list.
            for (int seq = 0; takenCount[(size_t) path].load() < maxSends && ! stop.load(); ++seq)
            {
                if (send (seq))
                {
                    taken[(size_t) path].push_back (seq & 0x3FFF);   // as the tag carries it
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

    // Reopens, and keeps on until every path got something through (a loaded machine may start a
    // sender late), within a bound.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    auto allPathsSent = [&] { return std::all_of (takenCount.begin(), takenCount.end(), [] (auto& n) { return n.load() > 0; }); };
    for (int i = 0; i < reopenings || (! allPathsSent() && std::chrono::steady_clock::now() < giveUp); ++i)
    {
        controller.selectOutputPort (1);
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }
    stop = true;
    for (auto& t : senders)
        t.join();
    controller.selectOutputPort (0);   // closing delivers whatever is due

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
    testsupport::TempHome home;
    VirtualMidiDevices devices;
    EmulatedKeyboard keyboard (devices);
    MidiCntrState controller (devices);
    controller.selectOutputPort (1);

    constexpr int threads = 4, values = 300;
    std::atomic<int> running { threads };
    std::vector<std::thread> hosts;
    for (int t = 0; t < threads; ++t)
        hosts.emplace_back ([&, t]
        {
            for (int v = 1; v <= values; ++v)
                controller.getPorts().queueChannelValue ((uint8_t) t, (uint8_t) (v >> 7), (uint8_t) (v & 0x7F));
            --running;
        });

    for (auto& t : hosts)
        t.join();
    ASSERT_TRUE (controller.getPorts().waitUntilHandedOn());
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! controller.getPorts().isWindowRunning(); }));
    controller.selectOutputPort (0);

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
