/*
 * Checks ObjMasterClass's stored parts and readers, then ObjectMessageDispatch. The dispatcher
 * takes raw object messages, checks their command, channel, part and size, unpacks the 7-bit
 * payload, and writes it into the master, the multi or one of 16 program edit objects; status
 * replies go to a callback instead. The Dispatch fixture hands the dispatcher its own objects, so
 * each test inspects them directly; the multi is loaded with two zones first. Every store sets a
 * change code that juce change broadcasts deliver to listeners on the message thread.
 */
#include <gtest/gtest.h>

#include "model/ObjectMessageDispatch.h"
#include "support/ModelImages.h"
#include "support/TestSupport.h"

using namespace modelimages;

TEST (Master, PartsAndReaders)
{
    ObjMasterClass master;
    // A fresh master reads 0 everywhere, and part 1 comes back as 200 zero bytes.
    EXPECT_EQ (master.getChannelProgram (5), 0);
    EXPECT_EQ (master.getHundredthsValue(), 0);
    EXPECT_EQ (master.getPart (1), Bytes (200, 0));

    // Channel n's program is the big-endian word at bytes 8n + 2 and 8n + 3 of part 4: 0x002A
    // gives 42 for channel 5, and 0x1FFF gives 8191 for channel 15.
    Bytes part4 (128, 0);
    part4[8 * 5 + 2] = 0x00;
    part4[8 * 5 + 3] = 0x2A;
    part4[8 * 15 + 2] = 0x1F;
    part4[8 * 15 + 3] = 0xFF;
    master.setPart4 (part4);
    EXPECT_EQ (master.getChangeCode(), 4);
    EXPECT_EQ (master.getChannelProgram (5), 42);
    EXPECT_EQ (master.getChannelProgram (15), 8191);
    // Channels outside 0 to 15 read 0.
    EXPECT_EQ (master.getChannelProgram (16), 0);
    EXPECT_EQ (master.getChannelProgram (-1), 0);

    Bytes part3 (30, 0);
    // The hundredths value comes from bytes 23 and 24 of part 3. 0x2EE0 is 12000 and reads as 120;
    // 0x0063 is 99 and reads as 0.
    part3[23] = 0x2E;
    part3[24] = 0xE0;
    master.setPart3 (part3);
    EXPECT_EQ (master.getHundredthsValue(), 120);
    part3[23] = 0x00;
    part3[24] = 0x63;
    master.setPart3 (part3);
    EXPECT_EQ (master.getHundredthsValue(), 0);

    // Short parts are stored as they come and read as zeros past their end.
    master.setPart4 (Bytes (10, 0x11));
    EXPECT_EQ (master.getPart (4), Bytes (10, 0x11));
    // With ten bytes of 0x11, channel 0's word at bytes 2 and 3 is present and reads 0x1111.
    // Channel 1 would need bytes 10 and 11, which lie past the end.
    EXPECT_EQ (master.getChannelProgram (0), 0x1111);
    EXPECT_EQ (master.getChannelProgram (1), 0);
    master.setPart3 ({});
    EXPECT_EQ (master.getHundredthsValue(), 0);
}

//======================================================================================================
class Dispatch : public ::testing::Test
{
protected:
    // Collects the 16 pointers the dispatcher takes from the fixture's own edits. The lambda
    // copies each status reply into statusReplies.
    Dispatch()
    {
        std::array<ObjProgramEditClass*, 16> ptrs {};
        for (size_t i = 0; i < 16; ++i)
            ptrs[i] = &edits[i];
        dispatch = std::make_unique<ObjectMessageDispatch> (ptrs, multi, master,
            [this] (const uint8_t* m, size_t n) { statusReplies.emplace_back (m, m + n); });
        multi.loadMulti (modelimages::multi (zoneShapes (2)).image);
    }

    std::array<ObjProgramEditClass, 16> edits;
    ObjMultiClass multi;
    ObjMasterClass master;
    std::vector<Bytes> statusReplies;
    // dispatch is declared last, so it is built after the objects it points to and destroyed
    // before them.
    std::unique_ptr<ObjectMessageDispatch> dispatch;
};

TEST_F (Dispatch, MasterPartsLandInTheirBlocks)
{
    // Message parts map to master blocks as 0 to 3, 1 to 2, 2 to 1 and 3 to 4, and each store sets
    // the change code to the block number.
    const std::pair<int, int> order[] = { { 0, 3 }, { 1, 2 }, { 2, 1 }, { 3, 4 } };
    for (auto [messagePart, block] : order)
    {
        Bytes data (150);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (uint8_t) (i * 3 + (size_t) messagePart);
        dispatch->handleObjectMessage (reply (4, 0, messagePart, 0, pack7 (data)));
        EXPECT_EQ (master.getPart (block), data) << messagePart;
        EXPECT_EQ (master.getChangeCode(), block);
    }
    const auto before = master.getPart (1);
    // Part 4, an a4 of 0 and channel 32 are each dropped, so part 1 keeps its contents.
    dispatch->handleObjectMessage (reply (4, 0, 4, 0, pack7 (Bytes (20, 1))));
    dispatch->handleObjectMessage (reply (4, 0, 2, 0, pack7 (Bytes (20, 1)), 0));
    dispatch->handleObjectMessage (reply (4, 32, 2, 0, pack7 (Bytes (20, 1))));
    EXPECT_EQ (master.getPart (1), before);
}

TEST_F (Dispatch, ProgramEditPartsByChannelAndSize)
{
    Bytes part6 (77);
    for (size_t i = 0; i < part6.size(); ++i)
        part6[i] = (uint8_t) (255 - i);
    // Part 6 on channel 5 lands only in edits[5], unpacked.
    dispatch->handleObjectMessage (reply (2, 5, 6, 0, pack7 (part6)));
    EXPECT_EQ (edits[5].getPart6Block(), part6);
    EXPECT_EQ (edits[5].getChangeCode(), 36);

    // Program part 4 of any size from 13 bytes on; the header and F7 alone (12 bytes) is too short.
    dispatch->handleObjectMessage (reply (2, 3, 4, 0, { 0xF7 }));
    EXPECT_EQ (edits[3].getChangeCode(), 0);
    dispatch->handleObjectMessage (reply (2, 3, 4, 0, { 0x00, 0xF7 }));
    EXPECT_EQ (edits[3].getChangeCode(), 33);

    // Program part 2 only at 118 bytes.
    dispatch->handleObjectMessage (reply (2, 4, 2, 0, Bytes (106, 0)));
    EXPECT_EQ (edits[4].getChangeCode(), 0);
    dispatch->handleObjectMessage (reply (2, 4, 2, 0, Bytes (107, 0)));
    EXPECT_EQ (edits[4].getChangeCode(), 35);

    // A layer part of the right size finds no layer sub-object: nothing changes.
    dispatch->handleObjectMessage (reply (2, 6, 1, 2, Bytes (365, 0)));
    EXPECT_EQ (edits[6].getChangeCode(), 0);
    EXPECT_EQ (edits[6].getLayerCountHeld(), 0);

    // Channel 16 and above, a4 other than 1, part 0 and other commands change nothing.
    for (const auto& m : { reply (2, 16, 6, 0, pack7 ({ 1, 2 })), reply (2, 127, 4, 0, { 0xF7 }),
                           reply (2, 7, 6, 0, pack7 ({ 1, 2 }), 3), reply (2, 7, 0, 0, { 0xF7 }),
                           reply (5, 7, 6, 0, pack7 ({ 1, 2 })), reply (13, 7, 6, 0, pack7 ({ 1, 2 })) })
        dispatch->handleObjectMessage (m);
    // Only edits 3, 4 and 5 may have changed; every rejected message above leaves the others at 0.
    for (auto& e : edits)
    {
        if (&e != &edits[3] && &e != &edits[4] && &e != &edits[5])
        {
            EXPECT_EQ (e.getChangeCode(), 0);
        }
    }
}

TEST_F (Dispatch, MultiPartsBySize)
{
    // Multi part 0: 20 name bytes as they are, then the packed 45-byte block.
    Bytes name (20, 'Q');
    Bytes block (45);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (uint8_t) (0x80 + i);
    block[44] = 3;
    Bytes payload = name;
    const auto packed = pack7 (block);
    payload.insert (payload.end(), packed.begin(), packed.end());
    auto namePart = reply (11, 0, 0, 0, payload);
    ASSERT_EQ (namePart.size(), 84u);
    dispatch->handleObjectMessage (namePart);
    auto common = multi.getCommonBlock();
    EXPECT_EQ (Bytes (common.begin(), common.begin() + 20), name);
    // The unpacked 45 bytes land at offset 23 of the common block, after the 20 name bytes.
    EXPECT_EQ (Bytes (common.begin() + 23, common.begin() + 68), block);
    EXPECT_EQ (multi.getChangeCode(), 16);

    // A longer message with the same part is not taken as a name part, so the name's first byte
    // stays 'Q'.
    auto longer = namePart;
    longer.insert (longer.end() - 1, 0);
    longer[11] = 'Z';
    dispatch->handleObjectMessage (longer);
    EXPECT_EQ (multi.getCommonBlock()[0], 'Q');

    // Multi part 1: the 394-byte common block at 463 bytes.
    Bytes commonBlock (394);
    for (size_t i = 0; i < commonBlock.size(); ++i)
        commonBlock[i] = (uint8_t) (i * 5);
    auto commonPart = reply (11, 0, 1, 0, pack7 (commonBlock));
    ASSERT_EQ (commonPart.size(), 463u);
    dispatch->handleObjectMessage (commonPart);
    const auto stored = multi.getCommonBlock();
    // The 394 bytes follow byte 68, where part 0's data ends, so the common block totals 462
    // bytes.
    EXPECT_EQ (Bytes (stored.begin() + 68, stored.end()), commonBlock);
    EXPECT_EQ (multi.getChangeCode(), 17);

    // Multi part 2: a zone, any size, stored under a3.
    const auto zone = modelimages::zone (zoneShapes (3)[2]);
    // Zone 1 exists in the two-zone multi. Storing it updates the zone's positions from the new
    // bytes and sets change code 1.
    dispatch->handleObjectMessage (reply (11, 0, 2, 1, pack7 (zone.bytes)));
    EXPECT_EQ (multi.getZoneData (1), zone.bytes);
    EXPECT_EQ (multi.getZonePositions (1).mainEnd, zone.mainEnd);
    EXPECT_EQ (multi.getChangeCode(), 1);
    dispatch->handleObjectMessage (reply (11, 0, 2, 9, pack7 (zone.bytes)));   // beyond count + 1
    EXPECT_TRUE (multi.getZoneData (9).empty());
}

TEST_F (Dispatch, StatusRepliesAndShortMessages)
{
    // A bare 5-byte status header counts as a status reply, and so does command 0x5A on channel 32
    // with an a4 of 0. Both reach the callback, the first byte for byte.
    const Bytes status { 0x07, 0x46, 0x01, 0x00, 0x5A };
    dispatch->handleObjectMessage (status);
    dispatch->handleObjectMessage (reply (0x5A, 32, 0, 0, { 1, 2, 0xF7 }, 0));
    ASSERT_EQ (statusReplies.size(), 2u);
    EXPECT_EQ (statusReplies[0], status);

    const auto before = master.getPart (3);
    // Empty, 4-byte, command 0x5B, payload-less and 12-byte junk messages each change nothing and
    // send no status reply.
    for (const auto& m : { Bytes {}, Bytes { 0x07, 0x46, 0x01, 0x00 }, reply (0x5B, 0, 0, 0, { 0xF7 }),
                           reply (4, 0, 0, 0, {}), Bytes (12, 1) })
        dispatch->handleObjectMessage (m);
    EXPECT_EQ (master.getPart (3), before);
    EXPECT_EQ (statusReplies.size(), 2u);
    // A null message with length 40 comes last, and nothing is asserted after it; the call only
    // has to return.
    dispatch->handleObjectMessage (nullptr, 40);
}

TEST_F (Dispatch, ChangeMessagesReachListenersOnTheMessageThread)
{
    struct Listener : juce::ChangeListener
    {
        std::vector<int> codes;
        ObjMasterClass* master = nullptr;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { codes.push_back (master->getChangeCode()); }
    } listener;
    // The listener reads the change code when its callback runs, not when the store happened.
    listener.master = &master;
    master.addChangeListener (&listener);

    dispatch->handleObjectMessage (reply (4, 0, 0, 0, pack7 (Bytes (8, 1))));
    dispatch->handleObjectMessage (reply (4, 0, 1, 0, pack7 (Bytes (8, 1))));
    // Coalesced: one callback with the last code.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return ! listener.codes.empty(); }));
    // Pumping for another 20 shows that no second callback arrives for the first store.
    testsupport::pumpFor (20);
    EXPECT_EQ (listener.codes, std::vector<int> { 2 });
    master.removeChangeListener (&listener);
}
