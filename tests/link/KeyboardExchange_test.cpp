// The controller and the emulated keyboard talking through the virtual device layer: identity,
// object requests, program writes and the master's program report.
#include <gtest/gtest.h>
#include "link/MidiCntrState.h"
#include "model/ByteView.h"
#include "model/ObjectMessage.h"
#include "model/ProgramImage.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "emulator/EmulatedKeyboard.h"

#include <memory>

namespace
{
    using Bytes = std::vector<uint8_t>;
    using Pairs = std::vector<ParameterLink::HostPair>;
    using Kind = ReceivedMidi::Kind;

    Bytes toBytes (const juce::MemoryBlock& b)
    {
        const auto* p = static_cast<const uint8_t*> (b.getData());
        return { p, p + b.getSize() };
    }

    // A master reply for part number 3 (the channels' program records), as the keyboard sends it.
    Bytes masterReport (const Bytes& records, int a4 = 1)
    {
        auto report = toBytes (ObjectMessage::toWire (ObjectMessage::buildObjectWriteFrame (0, 3, a4, juce::MemoryBlock (records.data(), records.size()))));
        report[5] = 0x04;   // command 4: master part
        return report;
    }

    struct KeyboardExchange : ::testing::Test
    {
        testsupport::TempFolder home;
        VirtualMidiDevices devices;
        EmulatedKeyboard keyboard { devices };
        std::unique_ptr<MidiCntrState> controller = std::make_unique<MidiCntrState> (devices);
        MidiCntrState& c = *controller;

        void SetUp() override
        {
            c.getConnection().selectInputPort (1);
            c.getConnection().selectOutputPort (1);
            ASSERT_TRUE (c.getConnection().getPorts().isInputOpen() && c.getConnection().getPorts().isOutputOpen());
            c.drainMidiEvents();
            c.getParameterLink().takeHostPairs();
        }

        void TearDown() override
        {
            controller.reset();   // ports close before the devices go
        }

        // Polls the keyboard and waits for the connected event; returns how many came.
        size_t pollAndWaitForConnected (size_t expected = 1)
        {
            c.getConnection().pollKeyboard();
            size_t connected = 0;
            testsupport::pumpUntil ([&]
            {
                for (auto e : c.drainMidiEvents())
                    connected += MidiEventCode::kindOf (e) == MidiEventCode::KIND_CONNECTED ? 1u : 0u;
                return connected >= expected;
            });
            return connected;
        }

        std::vector<ReceivedAddressSequence> parameter250Sequences()
        {
            std::vector<ReceivedAddressSequence> found;
            for (const auto& s : keyboard.received().addressSequences())
                if (s.channel == 15 && s.a1 == 1 && s.a2 == 0 && s.a3 == 1 && s.a4 == 0 && s.a5 == 20 && s.value == -1)
                    found.push_back (s);
            return found;
        }

        // Waits until the emulator has decoded n object messages.
        std::vector<EmulatedObjectMemory::Decoded> waitForDecoded (size_t n)
        {
            testsupport::pumpUntil ([&] { return keyboard.objects().decoded().size() >= n; });
            return keyboard.objects().decoded();
        }

        // A program of the bank that has a virtual parameter area and an assignment block.
        int programWithArea()
        {
            auto& store = c.getObjectModel().getProgramBank().store;
            for (int id = 1; id < 200; ++id)
                if (store.hasObject (id))
                {
                    const auto image = store.getObject (id);
                    if (ProgramImage::vptAreaSize (ByteView (image)) > 0 && ProgramImage::postVptBlockSize (ByteView (image)) > 0)
                        return id;
                }
            return 0;
        }
    };
}

//======================================================================================================
TEST_F (KeyboardExchange, IdentityVariants)
{
    struct Case
    {
        const char* what;
        EmulatedKeyboard::Identity identity;
        juce::String nameBefore, nameAfter;
        bool match;
    };
    const Case cases[] {
        { "the served model", { 0x46, 0x00, 0x01, 0x00 }, "", "ZENTROVA TZ5", true },
        { "another member of the family", { 0x46, 0x00, 0x09, 0x00 }, "ZENTROVA TZ5", "Connected - Device Unknown", false },
        { "another family keeps the name", { 0x21, 0x00, 0x01, 0x00 }, "ZENTROVA TZ5", "ZENTROVA TZ5", false },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        keyboard.received().clear();
        keyboard.setIdentity (k.identity);
        c.getConnection().setModelName (k.nameBefore);

        EXPECT_EQ (pollAndWaitForConnected(), 1u);
        EXPECT_EQ (c.getConnection().getModelName(), k.nameAfter);
        EXPECT_EQ (c.getConnection().isDeviceMatch(), k.match);

        // Parameter 250 with -1 after every reply: channel 16, 1 0 1 0 20, controllers 118 = 63, 119 = 127.
        ASSERT_TRUE (keyboard.received().waitUntil ([] (const auto& log) { return ReceivedMidiLog::addressSequencesIn (log).size() >= 1; }, 10000));
        EXPECT_EQ (parameter250Sequences().size(), 1u);
        const auto controllers = keyboard.received().ofKind (Kind::controller);
        ASSERT_GE (controllers.size(), 2u);
        EXPECT_EQ (controllers[controllers.size() - 2].bytes, (Bytes { 0xBF, 118, 63 }));
        EXPECT_EQ (controllers.back().bytes, (Bytes { 0xBF, 119, 127 }));
    }
}

TEST_F (KeyboardExchange, TheEchoedRequestIsNotAReply)
{
    // The request comes back before a reply of a family we do not know: only the reply counts.
    keyboard.setIdentity ({ 0x21, 0x00, 0x01, 0x00, true, true });
    c.getConnection().setModelName ("before");
    EXPECT_EQ (pollAndWaitForConnected(), 1u);
    testsupport::pumpFor (20);
    for (auto e : c.drainMidiEvents())
        EXPECT_NE (MidiEventCode::kindOf (e), MidiEventCode::KIND_CONNECTED);
    EXPECT_EQ (parameter250Sequences().size(), 1u);
    EXPECT_EQ (c.getConnection().getModelName(), "before");
    EXPECT_FALSE (c.getConnection().isDeviceMatch());
}

TEST_F (KeyboardExchange, ATruncatedReplyReadsMissingBytesAsZero)
{
    keyboard.setIdentity ({ 0x46, 0x00, 0x01, 0x00, false });
    c.getConnection().setModelName ("before");
    c.getConnection().pollKeyboard();
    ASSERT_TRUE (keyboard.received().waitForCount (Kind::identityRequest, 1, 10000));

    // Ends after the family's high byte: the member reads as 0, a member without a row.
    keyboard.sendBytes ({ 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x07, 0x46, 0xF7 });
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return c.getConnection().getModelName() == "Connected - Device Unknown"; }));
    EXPECT_FALSE (c.getConnection().isDeviceMatch());
}

//======================================================================================================
TEST_F (KeyboardExchange, RequestObjectSendsTheInfoRequestAndArmsTheRecord)
{
    auto& record = c.getTransfers().getRecord();

    // Kinds other than programs and multis, and id 0, send nothing and leave the record alone.
    EXPECT_FALSE (c.getTransactions().requestObject (5, 300));
    EXPECT_FALSE (c.getTransactions().requestObject (2, 0));
    EXPECT_FALSE (c.getTransactions().requestObject (11, -1));
    EXPECT_FALSE (record.transferActive);
    EXPECT_EQ (record.transferId, 0);
    EXPECT_EQ (record.transferTypeCode, 0);

    ASSERT_TRUE (c.getTransactions().requestObject (2, 300));
    EXPECT_TRUE (record.transferActive);
    EXPECT_EQ (record.transferId, 300);
    EXPECT_EQ (record.transferFirstId, 300);
    EXPECT_EQ (record.transferLastId, 300);
    EXPECT_EQ (record.transferTypeCode, 138);
    EXPECT_EQ (record.transferMode, 787);

    ASSERT_TRUE (keyboard.received().waitForCount (Kind::objectInfoRequest, 1, 10000));
    const auto sent = keyboard.received().all();
    ASSERT_EQ (sent.size(), 1u) << "the refused requests sent nothing";
    EXPECT_EQ (sent[0].bytes, (Bytes { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x20, 0x00, 0x0A, 0x01, 0x2C, 0x02, 0xF7 }));

    // The keyboard holds no program 300 and refuses; the refusal reaches the record.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return record.getPendingReplyCount() >= 1; }));
    std::vector<uint8_t> reply;
    ASSERT_TRUE (record.takeReply (reply));
    const auto refusal = EmulatedObjectMemory::refusal (138, 300);
    EXPECT_EQ (reply, Bytes (refusal.begin() + 1, refusal.end()));

    // A multi: type bytes 1B 01; the keyboard answers with size and name.
    EmulatedObjectMemory::StoredObject multi;
    multi.name = "Split Pad";
    multi.parts[0] = Bytes (100, 1);
    keyboard.objects().putObject (155, 7, multi);
    ASSERT_TRUE (c.getTransactions().requestObject (11, 7));
    ASSERT_TRUE (keyboard.received().waitForCount (Kind::objectInfoRequest, 2, 10000));
    EXPECT_EQ (keyboard.received().ofKind (Kind::objectInfoRequest).back().bytes,
               (Bytes { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x5A, 0x20, 0x00, 0x1B, 0x01, 0x07, 0x00, 0xF7 }));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return record.getPendingReplyCount() >= 1; }));
    ASSERT_TRUE (record.takeReply (reply));
    ASSERT_EQ (reply.size(), 36u);
    EXPECT_EQ (reply[5], 0x05);
    EXPECT_EQ (reply[11] + 128 * reply[12] + 16384 * reply[13], 120);   // 20 name bytes and the part
    EXPECT_EQ (juce::String ((const char*) reply.data() + 15, 9), "Split Pad");
}

TEST_F (KeyboardExchange, WhileATransferIsRoutedOnlyStatusRepliesReachTheRecord)
{
    auto& record = c.getTransfers().getRecord();
    c.getTransfers().getRoutingFlag() = true;
    keyboard.objects().setInfoAnswer (EmulatedObjectMemory::InfoAnswer::refuse);

    // An unsolicited master report, then the status reply the engine waits for.
    Bytes records (128, 0);
    records[3] = 9;   // channel 1: program 9
    keyboard.sendBytes (masterReport (records));
    ASSERT_TRUE (c.getTransactions().requestObject (2, 12));

    ASSERT_TRUE (testsupport::pumpUntil ([&] { return record.getPendingReplyCount() >= 1; }));
    testsupport::pumpFor (20);
    EXPECT_EQ (record.getPendingReplyCount(), 1u);
    std::vector<uint8_t> reply;
    ASSERT_TRUE (record.takeReply (reply));
    EXPECT_EQ (reply[5], 0x03) << "the refusal, not the report";

    // The report still reached the master and the channel.
    EXPECT_EQ (c.getParameterLink().getChannelProgramId (0), 9);
}

//======================================================================================================
TEST_F (KeyboardExchange, ProgramWriteRoundTrip)
{
    const int id = programWithArea();
    ASSERT_GT (id, 0) << "the factory bank holds a program with a parameter area";
    const auto image = c.getObjectModel().getProgramBank().store.getObject (id);
    const ByteView view (image);
    const auto area = ProgramImage::vptArea (view);
    const auto assign = ProgramImage::postVptBlock (view);
    auto commonAndName = ProgramImage::commonBlock (view);
    const auto name = view.copy (0, 20);
    commonAndName.insert (commonAndName.end(), name.begin(), name.end());
    ASSERT_EQ (commonAndName.size(), 153u);

    // A program the bank does not hold sends nothing at all.
    EXPECT_FALSE (c.getTransactions().writeObjectToKeyboard (8000, 2));

    ASSERT_TRUE (c.getTransactions().writeObjectToKeyboard (id, 2));
    ASSERT_TRUE (c.getTransactions().sendObjectRename (2, 500, 2, "My Strings"));
    const auto decoded = waitForDecoded (4);
    ASSERT_EQ (decoded.size(), 4u);

    struct Expected { int part, a4; const Bytes* data; };
    const Expected parts[] { { 4, 3, &area }, { 5, 3, &assign }, { 0, 1, &commonAndName } };
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (decoded[i].command, 2);
        EXPECT_EQ (decoded[i].id, 0);
        EXPECT_EQ (decoded[i].a1, 2);
        EXPECT_EQ (decoded[i].a2, parts[i].part);
        EXPECT_EQ (decoded[i].a3, 0);
        EXPECT_EQ (decoded[i].a4, parts[i].a4);
        EXPECT_EQ (decoded[i].payload, *parts[i].data);
    }
    const auto edit = keyboard.objects().editBuffer (2);
    EXPECT_EQ (edit.partOrder, (std::vector<int> { 4, 5, 0 }));

    // Store-with-name: 31 bytes, id 500 = 03 74, the name block of 16 characters and two zeros.
    const auto& store = decoded[3];
    ASSERT_EQ (store.wire.size(), 31u);
    EXPECT_EQ (Bytes (store.wire.begin(), store.wire.begin() + 12), (Bytes { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x02, 0x03, 0x74, 0x02, 0x00, 0x00, 0x11 }));

    const auto stored = keyboard.objects().stored (138, 500);
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->name.trimEnd(), juce::String ("My Strings"));
    EXPECT_EQ (stored->parts.at (4), area);
    EXPECT_EQ (stored->parts.at (5), assign);
    EXPECT_EQ (stored->parts.at (0), commonAndName);
}

TEST_F (KeyboardExchange, AnIgnoredWriteLeavesTheKeyboardsMemoryAlone)
{
    const int id = programWithArea();
    keyboard.objects().setIgnoreWrites (true);
    ASSERT_TRUE (c.getTransactions().writeObjectToKeyboard (id, 0));
    ASSERT_TRUE (c.getTransactions().sendObjectRename (2, 20, 0, "X"));
    EXPECT_EQ (waitForDecoded (4).size(), 4u) << "decoded and recorded all the same";
    EXPECT_TRUE (keyboard.objects().editBuffer (0).parts.empty());
    EXPECT_FALSE (keyboard.objects().stored (138, 20).has_value());
    EXPECT_FALSE (c.getTransactions().sendObjectRename (2, 0, 0, "none"));
}

//======================================================================================================
TEST_F (KeyboardExchange, MasterProgramReportRefreshesChannelsOnceWithoutEcho)
{
    Bytes records (128, 0);
    for (int ch = 0; ch < 16; ++ch)
        records[(size_t) (8 * ch + 3)] = 1;
    records[3] = 5;                                    // channel 1: program 5
    records[8 * 4 + 2] = 0x01; records[8 * 4 + 3] = 0x2C;   // channel 5: program 300
    records[8 * 6 + 2] = 0x20; records[8 * 6 + 3] = 0x00;   // channel 7: 8192, no program

    const auto report = masterReport (records);
    keyboard.received().clear();
    keyboard.sendBytes (report);

    ASSERT_TRUE (testsupport::pumpUntil ([&] { return c.getParameterLink().getChannelProgramId (4) == 300; }));
    EXPECT_EQ (c.getParameterLink().getChannelProgramId (0), 5);
    EXPECT_EQ (c.getParameterLink().getChannelProgramId (6), 1);
    EXPECT_EQ (c.getObjectModel().getMaster().getPart (4), records);

    const auto row = [] (int ch, int e) { return ParameterTable::rowIndex (ch, e); };
    Pairs pairs;
    testsupport::pumpUntil ([&]
    {
        for (const auto& p : c.getParameterLink().takeHostPairs())
            pairs.push_back (p);
        return pairs.size() >= 4;
    });
    EXPECT_EQ (pairs, (Pairs { { row (0, 14), 0 }, { row (0, 15), 5 }, { row (4, 14), 2 }, { row (4, 15), 44 } }));

    // The same report again: nothing changes, nothing for the host.
    keyboard.sendBytes (report);
    testsupport::pumpFor (150);   // past the program-select window, so an echo would have gone out
    EXPECT_TRUE (c.getParameterLink().takeHostPairs().empty());
    EXPECT_EQ (keyboard.received().size(), 0u) << "nothing goes back to the keyboard";

    // A report of a part other than 3, or one that is not a reply (a4 0), refreshes nothing.
    records[3] = 77;
    keyboard.sendBytes (masterReport (records, 0));
    testsupport::pumpFor (50);
    EXPECT_EQ (c.getParameterLink().getChannelProgramId (0), 5);
}

//======================================================================================================
TEST_F (KeyboardExchange, EditorSendersReachTheKeyboard)
{
    c.getParameterLink().setPlayingMode (2);
    EXPECT_FALSE (c.sendChannelSelect (4)) << "multi mode sends no channel select";
    c.getParameterLink().setPlayingMode (1);
    EXPECT_TRUE (c.sendChannelSelect (3));
    EXPECT_TRUE (c.sendNoteOn (0, 60, 200));                // velocity with bit 7 set goes as 127
    EXPECT_FALSE (c.sendNoteOff (15, 128));
    EXPECT_FALSE (c.sendNoteOn (16, 60, 100));
    EXPECT_TRUE (c.sendNoteOff (15, 60));
    EXPECT_TRUE (c.sendPitchBend (-1, 0x2345, true));       // below the first channel goes as the first
    EXPECT_TRUE (c.getTransactions().sendAddressedCommand (0, 3, 1));

    // An edit whose value comes from the program image: the bit is set in the channel's edit first.
    auto& edit = c.getObjectModel().getProgramEdit (2);
    edit.setImageByte (61, 6);
    ASSERT_EQ (edit.getImageByte (61), 6);
    EXPECT_TRUE (c.getTransactions().sendAddressedEdit (1, 1, 2, 0, 1, 0, 2, 1));
    EXPECT_EQ (edit.getImageByte (61), 7);

    ASSERT_TRUE (keyboard.received().waitUntil ([] (const auto& log) { return ReceivedMidiLog::addressSequencesIn (log).size() >= 2; }, 10000));
    const auto all = keyboard.received().all();
    ASSERT_GE (all.size(), 4u);
    EXPECT_EQ (all[0].bytes, (Bytes { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x40, 0x03, 0xF7 }));
    EXPECT_EQ (all[1].bytes, (Bytes { 0x90, 0x3C, 0x7F }));
    EXPECT_EQ (all[2].bytes, (Bytes { 0x8F, 0x3C, 0x00 }));
    EXPECT_EQ (all[3].bytes, (Bytes { 0xE0, 0x45, 0x46 }));

    const auto sequences = keyboard.received().addressSequences();
    ASSERT_EQ (sequences.size(), 2u);
    EXPECT_EQ (Bytes (all[4].bytes), (Bytes { 0xB0, 0x6E, 0x01 }));
    EXPECT_EQ ((std::vector<int> { sequences[0].channel, sequences[0].a1, sequences[0].a2, sequences[0].a3, sequences[0].a4, sequences[0].a5, sequences[0].value }),
               (std::vector<int> { 0, 1, 0, 0, 0, 3, 1 }));
    EXPECT_EQ ((std::vector<int> { sequences[1].channel, sequences[1].a1, sequences[1].a5, sequences[1].value }),
               (std::vector<int> { 2, 1, 2, 7 }));

    // The bend went to the host as well.
    juce::MidiBuffer toHost;
    c.getHostBoundQueue().drainInto (toHost, 64);
    ASSERT_EQ (toHost.getNumEvents(), 1);
    EXPECT_TRUE ((*toHost.begin()).getMessage().isPitchWheel());
}

//======================================================================================================
TEST_F (KeyboardExchange, ProgramEditAndMultiPartsFromTheKeyboardLandInTheModel)
{
    // A reply of one part (a4 = 1) as the keyboard sends it: command, a1 (channel or zone owner), a2 (part).
    auto part = [] (uint8_t command, int a1, int a2, const Bytes& data, int a3 = 0)
    {
        auto wire = toBytes (ObjectMessage::toWire (ObjectMessage::buildObjectWriteFrame (a1, a2, 1, juce::MemoryBlock (data.data(), data.size()))));
        wire[5] = command;
        wire[10] = (uint8_t) a3;
        return wire;
    };
    Bytes block (40);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (uint8_t) (i * 7 + 3);

    // Program part 6 of channel 3's program edit.
    keyboard.sendBytes (part (2, 3, 6, block));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return c.getObjectModel().getProgramEdit (3).getPart6Block() == block; }));

    // Channel 16 and above, and a layer part of the wrong size, change nothing.
    const auto before = c.getObjectModel().getProgramEdit (3).getProgramImage();
    Bytes other (block.rbegin(), block.rend());
    keyboard.sendBytes (part (2, 16, 6, other));
    keyboard.sendBytes (part (2, 3, 1, other));
    keyboard.sendBytes (part (2, 3, 6, block));   // a marker that the two before it have been handled
    testsupport::pumpFor (150);
    EXPECT_EQ (c.getObjectModel().getProgramEdit (3).getProgramImage(), before);
    EXPECT_EQ (c.getObjectModel().getProgramEdit (3).getPart6Block(), block);

    // Zone 0 of the current multi.
    Bytes zone (64, 0);
    zone[0] = 0x12; zone[1] = 0x34;
    keyboard.sendBytes (part (11, 0, 2, zone, 0));
    ASSERT_TRUE (testsupport::pumpUntil ([&]
    {
        const auto data = c.getObjectModel().getCurrentMulti().getZoneData (0);
        return data.size() == zone.size() && data[0] == 0x12 && data[1] == 0x34;
    }));
    EXPECT_EQ (c.getObjectModel().getCurrentMulti().getZoneData (0), zone);
}
