#include <gtest/gtest.h>
#include "plugin/HostEventFilter.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "testhost/VstTestHost.h"
#include "HostRounds.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <dlfcn.h>
#include <limits>
#include <string>
#include <vector>
#include "model/ParameterTable.h"

// The plug-in's VST 2 entry as hosts reach it: by each name the library exports, and from hosts that
// hand each instance a callback of its own.
namespace
{
    constexpr int setBypass = VstNumbers::effSetBypass;

    // A callback a host hands the plug-in where only the plug-in's entry may: it counts the calls it gets.
    std::atomic<int> callsToTheHandedCallback { 0 };
    intptr_t handedCallback (AEffect*, int, int, intptr_t, void*, float)
    {
        ++callsToTheHandedCallback;
        return 0;
    }

    intptr_t answersNothing (AEffect*, int, int, intptr_t, void*, float)
    {
        return 0;
    }

    bool heardPlayingMode (const std::vector<VstTestHost::AutomationRecord>& records)
    {
        return std::any_of (records.begin(), records.end(), [] (const auto& r)
        {
            return r.opcode == audioMasterAutomate && r.index == ParameterTable::playingMode;
        });
    }

    // A block of host events the framework's own MIDI buffer cannot step over (a system-exclusive
    // event of 65,530 bytes) and notes after it; bypassed, the plug-in hands the host its events back.
    std::string passABlockTheFrameworkCannotCarry (VstTestHost& host)
    {
        std::vector<uint8_t> sysex (65530, 0x11);
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        host.dispatch (setBypass, 0, 1);
        host.takeMidiOut();
        std::vector<float> in (512, 0.0f), outL, outR;
        host.process (in, in, outL, outR, { { 0, sysex }, { 10, { 0x90, 60, 100 } }, { 20, { 0x80, 60, 0 } } });
        std::vector<std::vector<uint8_t>> got;
        for (auto& e : host.takeMidiOut())
            got.push_back (e.bytes);
        if (got != std::vector<std::vector<uint8_t>> { { 0x90, 60, 100 }, { 0x80, 60, 0 } })
            return "the notes after the long system-exclusive event did not come back alone (" + std::to_string (got.size())
                   + " events)";
        if (host.dispatch (effVendorSpecific, HostEventFilter::droppedEventsTag, 0) != 1)
            return "the long system-exclusive event was not dropped and counted";
        return {};
    }
}

// Through every entry the library exports: a host that serialises its calls with one lock, taken in
// its callbacks too, gets the plug-in's reports on its own thread (the framework's thread reporting
// while the host holds the lock would wait for it); a block the framework's buffer cannot carry passes.
TEST (HostEntry, EveryExportedEntryIsThePluginsOwn)
{
    for (const char* entry : { "VSTPluginMain", "main" })
    {
        SCOPED_TRACE (entry);
        testsupport::UserFolder home;
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        EXPECT_EXIT (hostrounds::runRoundsOrExit ([entry] (int) -> std::string
        {
            VstTestHost host;
            host.entryPoint = entry;
            host.serialisesCalls = true;
            if (! host.load (OMBREL_VST_PATH))
                return "could not load: " + host.error();
            host.open();
            host.resume();
            hostrounds::reportWhileTheHostHoldsItsLock (host);
            std::vector<VstTestHost::AutomationRecord> records;
            if (! host.idleUntil ([&] { for (auto& r : host.takeAutomation()) records.push_back (r); return heardPlayingMode (records); },
                                  testsupport::waitBoundMs))
                return "the playing mode never reached the host";
            auto failure = passABlockTheFrameworkCannotCarry (host);
            host.unload();
            return failure;
        }, 1), ::testing::ExitedWithCode (0), "");
    }
}

// Two instances made by hosts that each hand theirs a callback of its own, then an entry call that
// makes none: each callback hears its own instance's reports, time queries and events, and nothing of
// the other's, whichever was made last.
TEST (HostEntry, EachInstanceTalksToTheCallbackItWasMadeWith)
{
    testsupport::UserFolder home;
    VstTestHost first, second;
    for (auto* host : { &first, &second })
    {
        host->ownCallback = true;
        ASSERT_TRUE (host->load (OMBREL_VST_PATH)) << host->error();
        host->open();
        host->resume();
        host->takeAutomation();
    }

    // Then a scan in the host's process whose callback answers nothing: the entry makes no instance.
    void* library = dlopen (OMBREL_VST_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE (library, nullptr);
    const auto entry = reinterpret_cast<AEffect* (*) (audioMasterCallback)> (dlsym (library, "VSTPluginMain"));
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry ((audioMasterCallback) &answersNothing), nullptr);
    dlclose (library);

    for (auto* host : { &first, &second })
    {
        SCOPED_TRACE (host == &first ? "the instance made first" : "the instance made last");
        const int queriesBefore = host->timeQueries();
        host->setProgram (1);
        std::vector<VstTestHost::AutomationRecord> records;
        EXPECT_TRUE (host->idleUntil ([&] { for (auto& r : host->takeAutomation()) records.push_back (r); return heardPlayingMode (records); },
                                      testsupport::waitBoundMs));

        std::vector<float> in (512, 0.0f), outL, outR;
        host->process (in, in, outL, outR);
        EXPECT_GT (host->timeQueries(), queriesBefore);

        // Bypassed, the plug-in hands the host its events back.
        host->dispatch (setBypass, 0, 1);
        host->takeMidiOut();
        host->process (in, in, outL, outR, { { 3, { 0x90, 64, 90 } } });
        EXPECT_EQ (host->takeMidiOut().size(), 1u) << "the event handed back";
        host->dispatch (setBypass, 0, 0);
    }
    for (auto* host : { &first, &second })
        EXPECT_EQ (host->strayCalls(), 0) << (host == &first ? "the first" : "the last") << " host's callback heard the other instance";
    first.unload();
    second.unload();
}

// The host's own opcode numbers, where the declarations the framework is built on have stand-ins of
// their own: each is answered as the host means it, and a stand-in's number, which no host sends,
// reaches nothing.
TEST (HostEntry, TheHostsOwnNumbersAreAnsweredAndTheStandInsReachNothing)
{
    testsupport::UserFolder home;
    VstTestHost host;
    ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
    host.open();
    _Pragma ("GCC diagnostic push") _Pragma ("GCC diagnostic ignored \"-Wdeprecated-declarations\"")
    const struct { int opcode; intptr_t value; intptr_t answer; const char* what; } calls[] = {
        { VstNumbers::effSetBypass, 1, 1, "bypass on" },
        { VstNumbers::effSetBypass, 0, 1, "bypass off" },
        { VstNumbers::effGetNumMidiInputChannels, 0, 16, "MIDI input channels" },
        { VstNumbers::effGetNumMidiOutputChannels, 0, 16, "MIDI output channels" },
        { VstNumbers::effGetTailSize, 0, 0, "tail" },
        { VstNumbers::effIdle, 0, 0, "idle" },
        { effSetBypass, 1, 0, "the stand-in for bypass" },
        { effGetNumMidiInputChannels, 0, 0, "the stand-in for the MIDI input channels" },
    };
    _Pragma ("GCC diagnostic pop")
    for (const auto& c : calls)
        EXPECT_EQ (host.dispatch (c.opcode, 0, c.value), c.answer) << c.what;
    host.unload();
}

// The vendor-specific calls through which the entry reaches the instance are out of a host's reach: a
// host's call with their tags changes nothing and answers nothing (one of them would hand the
// instance the host's value as its callback), and the instance still talks to its own callback.
TEST (HostEntry, AHostsVendorSpecificCallsNeverReachTheEntrysOwnWaysIn)
{
    testsupport::UserFolder home;
    VstTestHost host;
    ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
    host.open();
    host.resume();
    for (int32_t tag = 0x5A745A00; tag <= 0x5A745AFF; ++tag)
        if (tag != HostEventFilter::droppedEventsTag)
            EXPECT_EQ (host.dispatch (effVendorSpecific, tag, reinterpret_cast<intptr_t> (&handedCallback)), 0) << std::hex << tag;

    host.setProgram (1);
    std::vector<VstTestHost::AutomationRecord> records;
    EXPECT_TRUE (host.idleUntil ([&] { for (auto& r : host.takeAutomation()) records.push_back (r); return heardPlayingMode (records); },
                                 testsupport::waitBoundMs));
    EXPECT_EQ (callsToTheHandedCallback.load(), 0);
    host.unload();
}

// The blocks hosts hand over besides the ones they announced: one more after the switch-off (an audio
// thread that runs a cycle after the GUI thread's suspend, a host that keeps processing a switched-off
// plug-in), longer ones than announced, a size announced while resumed, each with a null or a shared
// output where the host disabled one, in single and double precision. Each passes the audio through
// within what the plug-in was prepared for (the sanitizer build sees every write past it).
TEST (HostEntry, EveryBlockAHostHandsPassesTheAudioThroughWithinWhatWasPrepared)
{
    using Outputs = VstTestHost::Outputs;
    struct Shape
    {
        const char* what;
        Outputs outputs;
        bool doubles;
        bool afterSwitchOff;
        int announcedWhileResumed;   // 0: none
        std::vector<int> blocks;     // after one block of the announced 512
    };
    const Shape shapes[] = {
        { "a block after the switch-off", Outputs::own, false, true, 0, { 512, 300 } },
        { "a block after the switch-off, a null output", Outputs::secondNull, false, true, 0, { 512 } },
        { "a block after the switch-off in double precision", Outputs::own, true, true, 0, { 512 } },
        { "no frames, then 65,536, a null output", Outputs::secondNull, false, false, 0, { 0, 65536 } },
        { "2,048 frames announced as 512, shared outputs", Outputs::shared, false, false, 0, { 2048, 512, 2048 } },
        { "a size announced while resumed, a null output", Outputs::secondNull, false, false, 64, { 512, 700 } },
        { "a size announced while resumed, shared outputs", Outputs::shared, false, false, 100, { 333, 4096 } },
        { "4,100 frames announced as 512 in double precision, a null output", Outputs::secondNull, true, false, 0, { 4100 } },
    };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.what);
        testsupport::UserFolder home;
        VstTestHost host;
        ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
        host.open (48000.0, 512);
        if (shape.doubles)
            ASSERT_EQ (host.dispatch (effSetProcessPrecision, 0, kVstProcessPrecision64), 1);
        host.doublePrecision = shape.doubles;
        host.resume();
        std::vector<float> outL, outR;
        const auto process = [&] (int frames)
        {
            std::vector<float> inL ((size_t) frames), inR ((size_t) frames);
            for (int i = 0; i < frames; ++i)
            {
                inL[(size_t) i] = (float) (i % 1000) / 1000.0f;
                inR[(size_t) i] = -(float) (i % 777) / 777.0f;
            }
            host.process (inL, inR, outL, outR);
            // Of shared outputs the host hears the last channel written.
            const auto& expectedL = host.outputs == Outputs::shared ? inR : inL;
            EXPECT_EQ (outL, expectedL) << frames << " frames";
            if (host.outputs == Outputs::own)
                EXPECT_EQ (outR, inR) << frames << " frames";
        };
        process (512);
        host.outputs = shape.outputs;
        if (shape.afterSwitchOff)
            host.suspend();
        if (shape.announcedWhileResumed != 0)
            host.dispatch (effSetBlockSize, 0, shape.announcedWhileResumed);
        for (const int frames : shape.blocks)
            process (frames);
        host.outputs = Outputs::own;
        if (shape.afterSwitchOff)
        {
            host.resume();
            process (512);
        }
        host.unload();
    }
}

// What no host means (a rate that is not a number, infinite, nought or negative; no frames to a block;
// an editor scale no display has) is refused, and the instance goes on as it was: its tail is still
// none at its rate, and its editor opens at its size.
TEST (HostEntry, RatesBlockSizesAndScalesNoHostMeansAreRefused)
{
    testsupport::UserFolder home;
    VstTestHost host;
    ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
    host.open (48000.0, 512);
    const float rates[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 0.0f, -48000.0f, 1.0e30f };
    for (const float rate : rates)
    {
        EXPECT_EQ (host.dispatch (effSetSampleRate, 0, 0, nullptr, rate), 0) << rate;
        EXPECT_EQ (host.dispatch (VstNumbers::effGetTailSize), 0) << "after a rate of " << rate;
    }
    for (const intptr_t frames : { (intptr_t) 0, (intptr_t) -512, (intptr_t) INT64_MIN })
        EXPECT_EQ (host.dispatch (effSetBlockSize, 0, frames), 0) << frames;
    constexpr int32_t contentScaleIndex = 0x50726553, contentScaleValue = 0x41654373;   // the framework's own
    for (const float scale : { 1.0e30f, 1.0e-30f, 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        EXPECT_EQ (host.dispatch (effVendorSpecific, contentScaleIndex, contentScaleValue, nullptr, scale), 0) << scale;
        int w = 0, h = 0;
        ASSERT_TRUE (host.editorRect (w, h));
        EXPECT_EQ (std::make_pair (w, h), std::make_pair (1028, 730)) << "after a scale of " << scale;
    }
    host.resume();
    std::vector<float> in (512, 0.5f), outL, outR;
    host.process (in, in, outL, outR);
    EXPECT_EQ (outL, in);
    host.unload();
}
