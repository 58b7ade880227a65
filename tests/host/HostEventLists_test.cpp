#include <gtest/gtest.h>
#include "VstTestHost.h"
#include "support/RealTimeProbe.h"
#include "support/TestFolders.h"

#include <cstring>
#include <vector>

// The host's event lists as a hostile host sends them, through the built plug-in's VST 2 entry.
namespace
{
    constexpr int32_t droppedEventsQuery = 0x5A745A44;   // the plug-in's count of dropped host events

    constexpr int setBypass = VstNumbers::effSetBypass;

    // A list of note events, all at the first sample; built before it is sent, so that sending it
    // and processing the block allocate nothing of the test's own.
    struct NoteList
    {
        explicit NoteList (int count) : notes ((size_t) count), bytes (sizeof (VstEvents) + (size_t) count * sizeof (VstEvent*))
        {
            list()->numEvents = count;
            for (int i = 0; i < count; ++i)
            {
                auto& e = notes[(size_t) i];
                e.type = kVstMidiType;
                e.byteSize = (int) sizeof (e);
                e.midiData[0] = (uint8_t) (i % 2 == 0 ? 0x90 : 0x80);
                e.midiData[1] = (uint8_t) (36 + (i / 2) % 64);
                e.midiData[2] = (uint8_t) (i % 2 == 0 ? 100 : 0);
                list()->events[i] = reinterpret_cast<VstEvent*> (&e);
            }
        }
        VstEvents* list() { return reinterpret_cast<VstEvents*> (bytes.data()); }

        std::vector<VstMidiEvent> notes;
        std::vector<uint8_t> bytes;
    };

    class HostEventLists : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
            host.open (48000.0, 512);
            host.resume();
        }

        intptr_t dropped() { return host.dispatch (effVendorSpecific, droppedEventsQuery, 0); }

        void processBlock()
        {
            float* ins[2] = { inL.data(), inR.data() };
            float* outs[2] = { outL.data(), outR.data() };
            host.effect()->processReplacing (host.effect(), ins, outs, 512);
        }

        testsupport::UserFolder home;
        VstTestHost host;
        std::vector<float> inL = std::vector<float> (512, 0.5f), inR = inL, outL = inL, outR = inL;
    };
}

TEST_F (HostEventLists, ANullListIsIgnored)
{
    EXPECT_EQ (host.dispatch (effProcessEvents, 0, 0, nullptr), 0);
    std::vector<float> left, right;
    host.process (inL, inR, left, right, { { 0, { 0x90, 60, 100 } } });
    EXPECT_EQ (left, inL);
    EXPECT_EQ (dropped(), 0);
}

TEST_F (HostEventLists, AFloodInOneBlockIsTakenWholeWithoutAllocating)
{
    NoteList flood (3000), larger (1 << 16);
    processBlock();   // the first block sets the audio thread up

    // Two lists in one block, then a block of 65,536 events: nothing is dropped.
    rtprobe::Scope probe;
    host.dispatch (effProcessEvents, 0, 0, flood.list());
    host.dispatch (effProcessEvents, 0, 0, flood.list());
    processBlock();
    host.dispatch (effProcessEvents, 0, 0, larger.list());
    processBlock();
    const auto allocations = probe.counts().allocations;
    EXPECT_EQ (dropped(), 0);
    if (rtprobe::available())
    {
        EXPECT_EQ (allocations, 0);
    }
    EXPECT_EQ (outL, inL);
}

TEST_F (HostEventLists, ABypassedPlugInHandsTheHostsEventsBackInOrder)
{
    host.dispatch (setBypass, 0, 1);
    host.takeMidiOut();
    std::vector<float> left, right;
    host.process (inL, inR, left, right, { { 9, { 0x90, 60, 100 } }, { 2, { 0xB0, 7, 1 } }, { 9, { 0x80, 60, 0 } },
                                           { 0, { 0xF0, 0x7D, 0x01, 0x02, 0x03, 0xF7 } } });
    std::vector<std::pair<int, std::vector<uint8_t>>> got;
    for (auto& e : host.takeMidiOut())
        got.emplace_back (e.sampleOffset, e.bytes);
    EXPECT_EQ (got, (std::vector<std::pair<int, std::vector<uint8_t>>> {
        { 0, { 0xF0, 0x7D, 0x01, 0x02, 0x03, 0xF7 } }, { 2, { 0xB0, 7, 1 } }, { 9, { 0x90, 60, 100 } }, { 9, { 0x80, 60, 0 } } }));
    EXPECT_EQ (left, inL);

    // Back in use, the plug-in reads them again and hands the host none of them.
    host.dispatch (setBypass, 0, 0);
    host.process (inL, inR, left, right, { { 1, { 0x90, 61, 100 } } });
    EXPECT_TRUE (host.takeMidiOut().empty());
}
