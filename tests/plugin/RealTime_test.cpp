#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>

#include "emulator/EmulatedKeyboard.h"
#include "emulator/EmulatorDevices.h"
#include "plugin/HostCallGate.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/PluginMidiDevices.h"
#include "store/SafeWrite.h"
#include "store/PortFile.h"
#include "support/RealTimeProbe.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "shared/PlayingHead.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    constexpr int blockSize = 512;

    // A processor as a host runs it: the emulated keyboard's ports open, a transport playing, 48 kHz
    // in blocks of 512.
    struct AudioThread : testing::Test
    {
        AudioThread()
        {
            setenv (PluginMidiDevices::emulatorVariable, "1", 1);
            PluginMidiDevices::get();
            keyboard = EmulatorDevices::keyboard();
            const juce::String name (EmulatedKeyboard::defaultPortName);
            SafeWrite::writeBlockToFile (PortFile::encode ({ name, name, "NONE" }), home.folder().portFile());

            processor = std::make_unique<OmbrelAudioProcessor> (home.folder());
            processor->setPlayHead (&head);
            processor->setRateAndBufferSizeDetails (48000.0, blockSize);
            processor->prepareToPlay (48000.0, blockSize);
            devices().clearDelivered (keyboard->getOutputIdentifier());
        }

        ~AudioThread() override
        {
            processor->setPlayHead (nullptr);
            processor.reset();
            unsetenv (PluginMidiDevices::emulatorVariable);
        }

        static VirtualMidiDevices& devices() { return dynamic_cast<VirtualMidiDevices&> (EmulatorDevices::layer()); }
        MidiCntrState& controller() { return processor->getController(); }

        void fillHostMidi (int events, int first)
        {
            midi.clear();
            for (int i = 0; i < events; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1 + i % 16, (first + i) % 128, (juce::uint8) 90),
                               events > 1 ? i * (blockSize / events) : 0);
        }

        void runBlock()
        {
            processor->processBlock (audio, midi);
            head.ppq += blockSize / 24000.0;
        }

        // The first index of every send kind in the table.
        std::vector<int> oneIndexPerSendKind()
        {
            std::set<int> kinds;
            std::vector<int> indexes;
            auto& table = controller().getParameterTable();
            for (int i = 0; i < table.size(); ++i)
                if (kinds.insert (table.sendKind (i)).second)
                    indexes.push_back (i);
            return indexes;
        }

        testsupport::TempFolder home;
        EmulatedKeyboard* keyboard = nullptr;
        testsupport::PlayingHead head;
        std::unique_ptr<OmbrelAudioProcessor> processor;
        juce::AudioBuffer<float> audio { 2, blockSize };
        juce::MidiBuffer midi;
        std::vector<uint32_t> editorEvents;
    };
}

TEST_F (AudioThread, ProcessBlockAndSetParameterNeitherAllocateNorLockNorWakeAThread)
{
    if (! rtprobe::available())
        OMBREL_MISSING_PREREQUISITE ("the allocation probe, which a sanitizer build goes without (its build leaves this test out)");

    {
        // The probe itself sees what it is there to see.
        rtprobe::Scope probe;
        auto held = std::make_unique<int> (1);
        std::mutex m;
        m.lock();
        m.unlock();
        EXPECT_EQ (probe.counts().allocations, 1);
        EXPECT_EQ (probe.counts().locks, 1);
    }

    auto& c = controller();
    c.setClockOn (true);
    c.setThruHostToPort (true);
    c.setProgramChangeWithAutomation (true);
    ASSERT_TRUE (c.getConnection().getPorts().isOutputOpen());

    // Steady state: a few blocks first, so that buffers have their working size.
    for (int block = 0; block < 8; ++block)
    {
        fillHostMidi (64, block);
        runBlock();
        c.drainMidiEventsInto (editorEvents);
    }

    for (int block = 0; block < 200; ++block)
    {
        fillHostMidi (64, block);
        // Every other kind the editor is told of: a wheel, all notes off, a bend, a program, a note's end.
        for (const auto& m : { juce::MidiMessage::controllerEvent (3, 1, 64), juce::MidiMessage::controllerEvent (3, 123, 0),
                               juce::MidiMessage::pitchWheel (3, 9000), juce::MidiMessage::programChange (3, 7),
                               juce::MidiMessage::noteOff (1, block % 128) })
            midi.addEvent (m, blockSize - 1);
        for (int k = 0; k < 3; ++k)
            c.getHostBoundQueue().push (juce::MidiMessage::noteOn (2, 60 + k, (juce::uint8) 1), juce::Time::getMillisecondCounter());   // the keyboard's thru
        {
            rtprobe::Scope probe;
            runBlock();
            ASSERT_EQ (probe.counts(), rtprobe::Counts {}) << "block " << block << ": allocations "
                << probe.counts().allocations << ", locks " << probe.counts().locks << ", wakes " << probe.counts().wakes;
        }
        c.drainMidiEventsInto (editorEvents);
    }

    const auto indexes = oneIndexPerSendKind();
    ASSERT_GE (indexes.size(), 12u);
    for (int round = 0; round < 4; ++round)
    {
        for (int index : indexes)
        {
            SCOPED_TRACE (testing::Message() << "parameter " << index << ", send kind "
                          << c.getParameterTable().sendKind (index) << ", round " << round);
            rtprobe::Scope probe;
            processor->setParameter (index, round % 2 == 0 ? 0.25f : 0.75f);
            EXPECT_EQ (probe.counts(), rtprobe::Counts {});
        }
    }

    // The entry's first step of every block: passing on to the host what other threads told it.
    static std::atomic<int> heard { 0 };
    const audioMasterCallback countingHost = [] (AEffect*, auto, auto, VstIntPtr, void*, float) -> VstIntPtr
    {
        ++heard;
        return 1;
    };
    HostCallGate gate;
    gate.hostCallAnswered (gate.hostCallBegins(), effMainsChanged, 1);
    for (int round = 0; round < 3; ++round)
    {
        std::thread ([&gate, countingHost]
        {
            for (int i = 0; i < 1000; ++i)
                gate.tell (countingHost, nullptr, audioMasterAutomate, i, 0, 0.5f);
        }).join();
        rtprobe::Scope probe;
        ASSERT_TRUE (gate.processBegins());
        gate.processEnds();
        EXPECT_EQ (probe.counts(), rtprobe::Counts {}) << "round " << round;
    }
    EXPECT_EQ (heard.load(), 3000);

    // A host's idle from inside the block while calls wait in the overflow behind the ring: the
    // entry's step after the idle touches nothing there.
    std::thread ([&gate, countingHost]
    {
        for (size_t i = 0; i < HostCallGate::capacity * 2; ++i)
            gate.tell (countingHost, nullptr, audioMasterAutomate, (int) (i % 3000), 0, 0.5f);
    }).join();
    for (int round = 0; round < 3; ++round)
    {
        rtprobe::Scope probe;
        ASSERT_TRUE (gate.processBegins());
        gate.hostCallAnswered (gate.hostCallBegins(), effEditIdle, 0);
        gate.processEnds();
        EXPECT_EQ (probe.counts(), rtprobe::Counts {}) << "round " << round;
    }
}

TEST_F (AudioThread, AStalledDeviceAndControllerDelayNothingAndLoseNothing)
{
    auto& c = controller();
    c.setClockOn (false);
    c.setThruHostToPort (true);
    const auto out = keyboard->getOutputIdentifier();
    const int controllerIndex = ParameterTable::controllerIndex (2, 7);   // channel 3, volume

    // Another thread holds the output's delivery lock and the controller's lock until told to let go.
    std::promise<void> held, release;
    std::thread staller ([&]
    {
        auto delivery = devices().holdDelivery (out);
        const juce::ScopedLock controllerLock (c.getLock());
        held.set_value();
        release.get_future().wait_for (std::chrono::seconds (60));
    });
    held.get_future().wait();

    using Bytes = std::vector<uint8_t>;
    std::vector<Bytes> notes, values;
    std::vector<std::pair<double, double>> noteTimes;
    for (int i = 0; i < 1000; ++i)
    {
        const auto before = juce::Time::getMillisecondCounterHiRes();
        fillHostMidi (1, i);
        runBlock();
        processor->setParameter (controllerIndex, c.getParameterTable().normalised (controllerIndex) > 0.5f ? 0.2f : 0.8f);
        const auto after = juce::Time::getMillisecondCounterHiRes();

        notes.push_back ({ 0x90, (uint8_t) (i % 128), 90 });
        values.push_back ({ 0xB2, 7, (uint8_t) c.getParameterTable().value (controllerIndex) });
        noteTimes.emplace_back (before, after);
    }
    EXPECT_TRUE (devices().delivered (out).empty()) << "nothing could pass the stalled device";
    release.set_value();
    staller.join();

    // Every note once, in order, stamped where its block lies, not when the stall let it through: never
    // before its block was handed over, and at most a block after the note before unless its block
    // came later than that. A controller value may give way to a newer one of the same controller
    // that was waiting behind it, but the values that go keep their order and the last one always goes.
    ASSERT_TRUE (devices().waitForDelivered (out, notes.size() + 1, 20000));
    EXPECT_TRUE (c.getConnection().getPorts().waitUntilHandedOn());
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return c.getConnection().getPorts().numWaitingForWire() == 0; }));
    std::vector<Bytes> gotNotes, gotValues;
    size_t noteIndex = 0;
    double previousStamp = 0.0;
    const double blockMs = blockSize * 1000.0 / 48000.0;
    for (const auto& d : devices().delivered (out))
    {
        if (d.bytes[0] == 0xB2)
        {
            gotValues.push_back (d.bytes);
            continue;
        }
        gotNotes.push_back (d.bytes);
        ASSERT_LT (noteIndex, noteTimes.size());
        ASSERT_GE (d.stampMs, noteTimes[noteIndex].first) << "note " << noteIndex;
        if (noteIndex > 0)
        {
            ASSERT_LE (d.stampMs, std::max (noteTimes[noteIndex].second, previousStamp + blockMs) + 0.001) << "note " << noteIndex;
        }
        previousStamp = d.stampMs;
        ++noteIndex;
    }
    EXPECT_EQ (gotNotes, notes) << "each note once, in order";
    ASSERT_FALSE (gotValues.empty());
    EXPECT_EQ (gotValues.back(), values.back());
    // The values that went are one pass through the values sent, in order.
    size_t at = 0;
    for (const auto& v : gotValues)
    {
        while (at < values.size() && values[at] != v)
            ++at;
        ASSERT_LT (at, values.size()) << "a value out of order or never sent";
        ++at;
    }
    EXPECT_EQ (c.getConnection().getPorts().getNumDropped(), 0u);
}

// Under ThreadSanitizer this shows the note table and the delay table shared without a race: the
// audio thread plays host notes while the MIDI input thread plays the keyboard's and the message
// thread changes the output delays.
TEST_F (AudioThread, NoteTableAndDelaysAreSharedWithTheInputAndMessageThreads)
{
    auto& c = controller();
    c.setClockOn (true);
    c.setThruHostToPort (true);
    c.setThruPortToHost (true);

    std::atomic<bool> stop { false };
    std::atomic<int> delaysSeen { 0 }, foreignDelays { 0 };
    std::thread audioThread ([&]
    {
        for (int block = 0; block < 400; ++block)
        {
            fillHostMidi (8, block);
            if (block % 50 == 49)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), blockSize - 1);
            runBlock();
            const int d = c.getOutputDelay (1);
            ++delaysSeen;
            if (d != 0 && d != 5 && d != 9)
                ++foreignDelays;
        }
        stop = true;
    });
    std::thread inputThread ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            c.handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 64));
            c.handleIncomingMidiMessage (nullptr, i % 7 == 0 ? juce::MidiMessage::allNotesOff (1)
                                                             : juce::MidiMessage::noteOff (1, (i + 64) % 128));
            std::this_thread::yield();
        }
    });

    for (int i = 0; ! stop.load(); ++i)
    {
        c.getSettings().set (12, i % 2 == 0 ? "5" : "9");
        c.applyLatencySettings();
        int sounding = 0;
        for (const auto& n : c.getNoteTable())
            sounding += n.load();
        EXPECT_LE (sounding, 128);
        c.drainMidiEventsInto (editorEvents);
        testsupport::pumpFor (1);
    }
    audioThread.join();
    inputThread.join();

    EXPECT_EQ (delaysSeen.load(), 400);
    EXPECT_EQ (foreignDelays.load(), 0) << "a delay is always one that was set";

    // All notes off from the host clears what both threads left.
    fillHostMidi (0, 0);
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    runBlock();
    for (const auto& n : c.getNoteTable())
        EXPECT_EQ (n.load(), 0);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
