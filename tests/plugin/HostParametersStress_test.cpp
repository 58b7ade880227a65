/*
 * Stresses the processor from several threads at once. The first test sends keyboard controller
 * changes on one thread and host writes and reads on another while this thread pumps the message
 * loop; a listener then checks that each keyboard value reached the host once, in order. The
 * second test selects programs on one thread while this one keeps taking the current program's
 * chunk.
 */
#include <gtest/gtest.h>
#include "plugin/OmbrelAudioProcessor.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    // Keeps each reported value per index as a raw 0..127 number (40/127 becomes 40) under the
    // lock; count is atomic so the pumping condition can read it without the lock.
    struct Reports : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            const std::lock_guard<std::mutex> g (lock);
            byIndex[index].push_back ((int) std::lround (value * 127.0f));
            ++count;
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::mutex lock;
        std::map<int, std::vector<int>> byIndex;
        std::atomic<int> count { 0 };
    };
}

// Keyboard changes on one thread, host automation on another, the message thread reporting: every
// keyboard change reaches the host once, in order, with its own value.
TEST (HostParametersStress, DeviceAndHostChangesTogether)
{
    testsupport::TempFolder home;
    OmbrelAudioProcessor processor { home.folder() };
    auto& c = processor.getController();
    Reports reports;
    processor.addListener (&reports);

    // Eight controllers times 100 values each: 800 reports expected.
    constexpr int deviceControllers = 8, valuesEach = 100;
    std::atomic<bool> deviceDone { false }, hostDone { false };

    std::thread device ([&]
    {
        // Controllers 40..47 on MIDI channel 1, table channel 0, each given 1..100 in rising
        // order, so the order check compares against 1..100 directly.
        for (int v = 1; v <= valuesEach; ++v)
            for (int cc = 0; cc < deviceControllers; ++cc)
                c.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 40 + cc, v));
        deviceDone = true;
    });

    std::thread hostThread ([&]
    {
        // Host writes go to channel 5's controllers, apart from the device's; the exact count of
        // 800 expects them to add no reports, while the reads touch the device's controllers as
        // they change.
        for (int round = 0; round < 200; ++round)
            for (int cc = 0; cc < 16; ++cc)
            {
                const int index = ParameterTable::controllerIndex (5, cc);
                processor.setParameter (index, (float) ((round + cc) % 128) / 127.0f);
                (void) processor.getParameter (ParameterTable::controllerIndex (0, 40 + cc % deviceControllers));
                (void) processor.getParameterText (index);
            }
        hostDone = true;
    });

    const int expected = deviceControllers * valuesEach;
    const bool allReported = testsupport::pumpUntil ([&]
    {
        return deviceDone.load() && hostDone.load() && reports.count.load() >= expected;
    }, 20000);
    device.join();
    hostThread.join();
    // A little more pumping lets any late, doubled report arrive before the listener goes, so the
    // exact count can catch it.
    testsupport::pumpFor (20);
    processor.removeListener (&reports);

    ASSERT_TRUE (allReported) << reports.count.load() << " of " << expected;
    EXPECT_EQ (reports.count.load(), expected);
    for (int cc = 0; cc < deviceControllers; ++cc)
    {
        const int index = ParameterTable::controllerIndex (0, 40 + cc);
        std::vector<int> inOrder (valuesEach);
        for (int v = 1; v <= valuesEach; ++v)
            inOrder[(size_t) v - 1] = v;
        EXPECT_EQ (reports.byIndex[index], inOrder) << "controller " << 40 + cc;
        EXPECT_EQ (c.getParameterTable().value (index), valuesEach);
    }
}

// A host selects arrangements on one thread while another saves the project's program chunk: the
// current program is read there while it is written here (a data race under ThreadSanitizer before).
TEST (HostParametersStress, ProgramSelectAndProgramChunkOnTwoThreads)
{
    testsupport::TempFolder home;
    OmbrelAudioProcessor processor { home.folder() };
    std::atomic<bool> done { false };

    std::thread selecting ([&]
    {
        for (int i = 0; i < 200; ++i)
            processor.setCurrentProgram (i % 64);
        done = true;
    });

    int chunks = 0;
    // Runs at least once and keeps taking chunks while the selecting thread runs, so reads overlap
    // writes.
    while (! done.load() || chunks == 0)
    {
        juce::MemoryBlock chunk;
        processor.getCurrentProgramStateInformation (chunk);
        EXPECT_EQ (chunk.getSize(), 327u);
        ++chunks;
    }
    selecting.join();
    // The last selection is 199 % 64, which is 7.
    EXPECT_EQ (processor.getCurrentProgram(), 199 % 64);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
