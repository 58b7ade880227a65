/*
 * Tests the keyboard exchanges on their own. A recording port logs each call as a short string and
 * keeps the sysex payloads. Recording events keep the editor events, parameter events and identity
 * results, and supply the playing mode. The fixture wires a table, an object model, a transfer
 * record and the routing flag into a link and the transactions, then selects program 1 on all 16
 * channels as start-up does. The tests cover refreshing channel programs from master records, the
 * bytes of the object info request, identity parsing, channel select by playing mode, and when
 * status replies reach the transfer record.
 */
#include <gtest/gtest.h>
#include "link/FIFO_Class.h"
#include "link/KeyboardPort.h"
#include "link/KeyboardTransactions.h"
#include "link/MidiEventCode.h"
#include "link/ParameterLink.h"
#include "link/SysexRouter.h"
#include "model/ParameterTable.h"
#include "model/RV8Class.h"

#include <atomic>
#include <optional>
#include <string>

namespace
{
    using Bytes = std::vector<uint8_t>;
    using Pairs = std::vector<ParameterLink::HostPair>;

    // Master program records: 8 bytes a channel, the program number big-endian at bytes 2 and 3.
    Bytes programRecords (const std::vector<int>& programs, size_t size = 128)
    {
        // Records start as zeros, so channels past the given list hold program 0, which selects
        // nothing.
        Bytes records (size, 0);
        for (size_t c = 0; c < programs.size(); ++c)
            if (8 * c + 3 < size)
            {
                // Example: program 300 is written as 0x01 at byte 8c + 2 and 0x2C at byte 8c + 3.
                records[8 * c + 2] = (uint8_t) (programs[c] >> 8);
                records[8 * c + 3] = (uint8_t) (programs[c] & 0xFF);
            }
        return records;
    }

    // Each override logs its name and reports success. Only sendSysexPayload keeps its data, so
    // tests can compare the exact payloads sent.
    struct RecordingPort : KeyboardPort
    {
        std::vector<std::string> calls;
        std::vector<Bytes> payloads;
        bool sendNow (const juce::MidiBuffer& b) override                 { calls.push_back ("now " + std::to_string (b.getNumEvents())); return true; }
        bool sendAtHiResTime (const juce::MidiBuffer&, int, double) override { calls.push_back ("at"); return true; }
        bool sendSysex (juce::MemoryBlock) override                       { calls.push_back ("sysex"); return true; }
        bool sendSysexPayload (juce::MemoryBlock p) override
        {
            calls.push_back ("payload");
            payloads.emplace_back ((const uint8_t*) p.getData(), (const uint8_t*) p.getData() + p.getSize());
            return true;
        }
        bool queueChannelValue (uint8_t, uint8_t, uint8_t) override       { calls.push_back ("channel value"); return true; }
        // Logs the index and the third argument; the identity test reads "+0" as a send that goes
        // out at once.
        bool queueParameterSend (int i, int, int d, double) override      { calls.push_back ("parameter " + std::to_string (i) + " +" + std::to_string (d)); return true; }
        bool sendNoteOn (int, int, uint8_t) override                      { calls.push_back ("note on"); return true; }
        bool sendNoteOff (int, int) override                              { calls.push_back ("note off"); return true; }
        bool sendPitchBend (int, int) override                            { calls.push_back ("bend"); return true; }
        uint8_t getDeviceByte() const noexcept override                   { return 0; }
    };

    struct RecordingEvents : ParameterLink::Events, KeyboardTransactions::Events
    {
        std::vector<uint32_t> editorEvents;
        std::vector<std::pair<int, int>> parameterEvents;
        std::optional<juce::String> modelName;
        bool deviceMatch = false;
        // Read back through getPlayingMode: 1 is program mode, and 2 is the mode in which channel
        // select sends nothing.
        int playingMode = 1;
        void postEvent (uint32_t code) override                          { editorEvents.push_back (code); }
        void postParameterEvent (int index, int value) override          { parameterEvents.emplace_back (index, value); }
        void hostPairsQueued() override                                  {}
        void loadChannelObjects (int, int, int, int) override            {}
        void keyboardIdentified (const std::optional<juce::String>& name, bool match) override { modelName = name; deviceMatch = match; }
        void queuePitchBendForHost (int, int) override                   {}
        int getPlayingMode() const override                              { return playingMode; }
        double getSampleRate() const override                            { return 48000.0; }
        int getCurrentOutputDelay() const override                       { return 0; }
    };

    // The exchanges on their own: a table and link as start-up leaves them (program 1 everywhere),
    // an empty object model, a transfer record, a recording port and events.
    struct TransactionsTest : ::testing::Test
    {
        ParameterTable table;
        RV8Class model;
        FIFO_Class transferRecord;
        std::atomic<bool> transferRouting { false };
        RecordingPort port;
        RecordingEvents events;
        // Declared after everything they are given, so the table, model, record, flag, port and
        // events are constructed before the link and the transactions.
        ParameterLink link { table, model, port, events };
        KeyboardTransactions transactions { model, transferRecord, transferRouting, table, link, port, events };

        void SetUp() override
        {
            table.build();
            // Leaves a stored 1 on every channel, so a report of program 1 counts as unchanged and
            // only real changes queue host pairs.
            for (int ch = 0; ch < 16; ++ch)
                link.selectChannelObject (1, ch);
        }

        int program (int ch) { return table.value (ParameterTable::rowIndex (ch, ParameterTable::rowProgram)); }
        static int row (int ch, int entry) { return ParameterTable::rowIndex (ch, entry); }
    };
}

TEST_F (TransactionsTest, ProgramRecordsSelectChangedChannelsAndQueueHalvesOnce)
{
    std::vector<int> programs (16, 1);
    programs[0] = 5;
    programs[3] = 300;
    transactions.refreshChannelPrograms (programRecords (programs));

    EXPECT_EQ (program (0), 5);
    EXPECT_EQ (program (3), 300);
    EXPECT_EQ (program (1), 1);
    // Each changed channel queues two host pairs, rows 14 and 15, holding the program's 7-bit
    // halves. Program 300 is 2 * 128 + 44, giving 2 and 44; program 5 gives 0 and 5.
    EXPECT_EQ (link.takeHostPairs(),
               (Pairs { { row (0, 14), 0 }, { row (0, 15), 5 }, { row (3, 14), 2 }, { row (3, 15), 44 } }));
    // The refresh reaches the host through pairs only and posts no parameter events.
    EXPECT_TRUE (events.parameterEvents.empty());

    // The same report again changes nothing and queues nothing.
    transactions.refreshChannelPrograms (programRecords (programs));
    EXPECT_TRUE (link.takeHostPairs().empty());
}

TEST_F (TransactionsTest, ProgramOneMatchesAStoredZero)
{
    // Only a channel never selected holds 0: nothing stores a value below an entry's minimum.
    ParameterTable fresh;
    fresh.build();
    ParameterLink freshLink { fresh, model, port, events };
    KeyboardTransactions freshTransactions { model, transferRecord, transferRouting, fresh, freshLink, port, events };
    std::vector<int> programs (16, 1);
    // On a table never selected, program 1 is taken as equal to the stored 0, so the value stays 0
    // and nothing is queued.
    freshTransactions.refreshChannelPrograms (programRecords (programs));
    EXPECT_EQ (fresh.value (row (2, ParameterTable::rowProgram)), 0);
    EXPECT_TRUE (freshLink.takeHostPairs().empty());
}

TEST_F (TransactionsTest, ShortRecordsAndNumbersOfNoProgramSelectNothing)
{
    // Program numbers 0, 8192 and 0xFFFF select nothing, so those channels keep program 1.
    std::vector<int> programs (16, 7);
    programs[1] = 0;
    programs[2] = 8192;
    programs[4] = 0xFFFF;
    // 8 records and a half: channel 8's record is cut after its program number.
    transactions.refreshChannelPrograms (programRecords (programs, 8 * 8 + 4));

    // Channel 8's program bytes fall at 66 and 67, inside the 68 bytes, yet the test expects it to
    // stay at 1: only whole 8-byte records count.
    for (int ch : { 0, 3, 5, 6, 7 })
        EXPECT_EQ (program (ch), 7) << ch;
    for (int ch : { 1, 2, 4, 8, 9, 15 })
        EXPECT_EQ (program (ch), 1) << ch;

    link.takeHostPairs();
    // Empty records change nothing and queue nothing.
    transactions.refreshChannelPrograms ({});
    EXPECT_TRUE (link.takeHostPairs().empty());
}

TEST (ObjectInfoRequest, Bytes)
{
    // Type code and id each go as 7-bit halves, low half first. 138 = 1 * 128 + 10 gives 0A 01,
    // and 300 = 2 * 128 + 44 gives 2C 02. The first four bytes are zero here.
    EXPECT_EQ (KeyboardTransactions::buildObjectInfoRequest (138, 300),
               (Bytes { 0, 0, 0, 0, 0x5A, 0x20, 0x00, 0x0A, 0x01, 0x2C, 0x02, 0xF7 }));
    EXPECT_EQ (KeyboardTransactions::buildObjectInfoRequest (155, 7),
               (Bytes { 0, 0, 0, 0, 0x5A, 0x20, 0x00, 0x1B, 0x01, 0x07, 0x00, 0xF7 }));
    EXPECT_EQ (KeyboardTransactions::typeCodeForKind (2), 138);
    EXPECT_EQ (KeyboardTransactions::typeCodeForKind (11), 155);
    // Only kinds 2 and 11 have a type code; any other kind gives 0.
    EXPECT_EQ (KeyboardTransactions::typeCodeForKind (5), 0);
}

TEST_F (TransactionsTest, AnIdentityReplyNamesTheKeyboardAndTellsTheEditor)
{
    transactions.parseIdentityReply ({ 0xF0, 0x7E, 0x00, 0x06, 0x02, 0x07, 0x46, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7 });
    ASSERT_TRUE (events.modelName.has_value());
    EXPECT_EQ (*events.modelName, "ZENTROVA TZ5");
    EXPECT_TRUE (events.deviceMatch);
    EXPECT_EQ (events.editorEvents, (std::vector<uint32_t> { MidiEventCode::pack (MidiEventCode::KIND_CONNECTED, 0, 0, 0) }));
    // The identified keyboard gets one parameter 250 send through the parameter path, logged with
    // +0.
    EXPECT_EQ (port.calls, (std::vector<std::string> { "parameter 250 +0" })) << "the follow-up parameter goes at once";
}

TEST_F (TransactionsTest, ChannelSelectGoesOutInProgramModeOnly)
{
    struct Case { int playingMode; int channel; bool sent; };
    // Program mode sends the payload 40 and the channel, including channel 0; mode 2 sends no
    // payload.
    for (const auto c : { Case { 1, 7, true }, Case { 1, 0, true }, Case { 2, 7, false } })
    {
        SCOPED_TRACE (c.playingMode);
        events.playingMode = c.playingMode;
        port.payloads.clear();
        EXPECT_EQ (transactions.sendChannelSelect (c.channel), c.sent);
        const std::vector<Bytes> expected = c.sent ? std::vector<Bytes> { { 0x40, (uint8_t) c.channel } } : std::vector<Bytes> {};
        EXPECT_EQ (port.payloads, expected);
    }
}

TEST_F (TransactionsTest, StatusRepliesGoToTheTransferRecordOnlyWhileATransferRuns)
{
    // The keyboard's status reply: its frame, command 5A, then the status bytes.
    const Bytes status { 0xF0, 0x07, 0x46, 0x01, 0x00, SysexRouter::commandStatus, 0x01, 0x00, 0xF7 };
    auto message = status;
    transactions.handleSysex (message);
    // Outside a transfer the status reply goes to the dispatch, not to the record. The handler
    // takes the message and leaves the caller's vector empty.
    EXPECT_TRUE (message.empty());
    EXPECT_EQ (transferRecord.getPendingReplyCount(), 0u);

    // With the routing flag set, the same status reply becomes one pending reply in the transfer
    // record.
    transferRouting = true;
    message = status;
    transactions.handleSysex (message);
    EXPECT_EQ (transferRecord.getPendingReplyCount(), 1u);
}
