// The receive dispatch writes program edits, the current multi, the master and the transfer record
// on the MIDI input thread while the editor and host threads read them. Run under ThreadSanitizer
// (link_tests in the TSAN build) this proves the guards; in the plain build it checks that every
// read sees a whole object, never a mix of two.
#include <gtest/gtest.h>

#include <thread>

#include "link/FIFO_Class.h"
#include "model/ObjectMessageDispatch.h"
#include "support/ModelImages.h"
#include "support/TestSupport.h"

using namespace modelimages;

TEST (ModelThreads, DispatchWritesWhileReadersRead)
{
    std::array<ObjProgramEditClass, 16> edits;
    std::array<ObjProgramEditClass*, 16> ptrs {};
    for (size_t i = 0; i < 16; ++i)
        ptrs[i] = &edits[i];
    ObjMultiClass multi;
    ObjMasterClass master;
    FIFO_Class record;
    ObjectMessageDispatch dispatch (ptrs, multi, master,
                                    [&] (const uint8_t* m, size_t n) { record.storeStatusReply (m, n); });

    const auto multiA = modelimages::multi (zoneSpecs (4));
    multi.loadMulti (multiA.image);
    multi.setCommonBlock (Bytes (394, 1));

    // Two fillings of every part; a reader must always see one of them whole.
    const Bytes partA (300, 0x11), partB (300, 0x22);
    const auto zoneA = zone (zoneSpecs (2)[0]), zoneB = zone (zoneSpecs (2)[1]);
    std::vector<Bytes> messages;
    for (int round = 0; round < 2; ++round)
    {
        const auto& part = round == 0 ? partA : partB;
        messages.push_back (reply (4, 0, 0, 0, pack7 (part)));
        messages.push_back (reply (4, 0, 3, 0, pack7 (part)));
        messages.push_back (reply (2, 3, 6, 0, pack7 (part)));
        messages.push_back (reply (11, 0, 2, 1, pack7 (round == 0 ? zoneA.bytes : zoneB.bytes)));
        messages.push_back (reply (11, 0, 1, 0, pack7 (Bytes (394, (uint8_t) (round + 1)))));
        messages.push_back (reply (0x5A, 0, 0, 0, { (uint8_t) round, 0xF7 }, 0));
    }

    std::atomic<bool> stop { false };
    std::atomic<int> mixed { 0 }, reads { 0 };
    const auto whole = [] (const Bytes& b) {
        return b.empty() || std::all_of (b.begin(), b.end(), [&] (uint8_t v) { return v == b.front(); });
    };

    std::thread midiThread ([&] {
        // Writes go on until the readers have really overlapped them (a loaded machine may start the
        // readers late), bounded in time.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        for (int i = 0; i < 400 || (reads.load() < 100 && juce::Time::getMillisecondCounter() < deadline); ++i)
            for (const auto& m : messages)
                dispatch.handleObjectMessage (m);
        stop = true;
    });

    auto reader = [&] {
        while (! stop.load())
        {
            if (! whole (master.getPart (4)) || ! whole (master.getPart (3)) || ! whole (edits[3].getPart6Block()))
                ++mixed;
            const auto z = multi.getZoneData (1);
            if (! z.empty() && z != zoneA.bytes && z != zoneB.bytes)
                ++mixed;
            const auto common = multi.getCommonBlock();
            if (common.size() == 462 && common[68] != common[461])
                ++mixed;
            multi.getMultiParameter (470, 1, 17);
            multi.getMultiParameter (43, 1, 93);
            edits[3].getProgramName();
            edits[3].getLayerHolder().getAssignText (0);
            master.getChannelProgram (4);
            ++reads;
        }
    };
    std::thread hostThread (reader);

    // The message thread reads as the editor does and takes the transfer record's replies.
    Bytes r;
    size_t taken = 0;
    while (! stop.load())
    {
        reader();
        while (record.takeReply (r))
            ++taken;
        testsupport::pumpFor (1);
    }
    midiThread.join();
    hostThread.join();
    while (record.takeReply (r))
        ++taken;

    EXPECT_EQ (mixed.load(), 0);
    EXPECT_GT (reads.load(), 0);
    EXPECT_GT (taken, 0u);
    EXPECT_EQ (record.getReplyBlock(), messages.back());
}

TEST (ModelThreads, ProgramSelectionWhileTheDispatchParses)
{
    // Selecting a program (message thread) while the channel's tables are read (host thread):
    // list 4 and the assignments always come from one program.
    ObjProgramEditClass edit;
    const auto imageA = programImage (1, entryBlock ({ { 71, 1, text ("Alpha") } }), assignBlock ({ { 0, 71, 1, 127 }, { 0, 71, 1, 127 }, { 0, 71, 1, 127 }, { 0, 71, 1, 127 } }));
    const auto imageB = programImage (3, entryBlock ({ { 72, 2, text ("Beta") } }), assignBlock ({ { 0, 72, 2, 127 }, { 0, 72, 2, 127 }, { 0, 72, 2, 127 }, { 0, 72, 2, 127 } }));

    std::atomic<bool> stop { false };
    std::atomic<int> mixed { 0 };
    std::thread writer ([&] {
        for (int i = 0; i < 2000; ++i)
        {
            edit.setProgramImage (i % 2 == 0 ? imageA : imageB);
            edit.parseProgramImage();
        }
        stop = true;
    });
    while (! stop.load())
    {
        const auto text = edit.getLayerHolder().getAssignText (0);
        if (text.isNotEmpty() && text != "Alpha" && text != "Beta")
            ++mixed;
    }
    writer.join();
    EXPECT_EQ (mixed.load(), 0);
}
