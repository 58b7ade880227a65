#include <gtest/gtest.h>
#include "link/MidiCntrState.h"
#include "support/TestSupport.h"

#include <memory>

namespace
{
    using Bytes = std::vector<uint8_t>;
    using Pairs = std::vector<ParameterLink::HostPair>;

    // Master program records: 8 bytes a channel, the program number big-endian at bytes 2 and 3.
    Bytes programRecords (const std::vector<int>& programs, size_t size = 128)
    {
        Bytes records (size, 0);
        for (size_t c = 0; c < programs.size(); ++c)
            if (8 * c + 3 < size)
            {
                records[8 * c + 2] = (uint8_t) (programs[c] >> 8);
                records[8 * c + 3] = (uint8_t) (programs[c] & 0xFF);
            }
        return records;
    }

    struct TransactionsTest : ::testing::Test
    {
        testsupport::TempHome home;
        std::unique_ptr<MidiCntrState> controller = std::make_unique<MidiCntrState>();
        MidiCntrState& c = *controller;

        void SetUp() override
        {
            c.parameterLink.takeHostPairs();
            c.drainParameterEvents();
        }

        int program (int ch) { return c.parameterTable.value (ParameterTable::rowIndex (ch, ParameterTable::rowProgram)); }
        static int row (int ch, int entry) { return ParameterTable::rowIndex (ch, entry); }
    };
}

TEST_F (TransactionsTest, ProgramRecordsSelectChangedChannelsAndQueueHalvesOnce)
{
    std::vector<int> programs (16, 1);
    programs[0] = 5;
    programs[3] = 300;
    c.transactions.refreshChannelPrograms (programRecords (programs));

    EXPECT_EQ (program (0), 5);
    EXPECT_EQ (program (3), 300);
    EXPECT_EQ (program (1), 1);
    EXPECT_EQ (c.parameterLink.takeHostPairs(),
               (Pairs { { row (0, 14), 0 }, { row (0, 15), 5 }, { row (3, 14), 2 }, { row (3, 15), 44 } }));
    EXPECT_TRUE (c.drainParameterEvents().empty());

    // The same report again changes nothing and queues nothing.
    c.transactions.refreshChannelPrograms (programRecords (programs));
    EXPECT_TRUE (c.parameterLink.takeHostPairs().empty());
}

TEST_F (TransactionsTest, ProgramOneMatchesAStoredZero)
{
    c.parameterTable.setValue (row (2, ParameterTable::rowProgram), 0);
    std::vector<int> programs (16, 1);
    c.transactions.refreshChannelPrograms (programRecords (programs));
    EXPECT_EQ (program (2), 0);
    EXPECT_TRUE (c.parameterLink.takeHostPairs().empty());
}

TEST_F (TransactionsTest, ShortRecordsAndNumbersOfNoProgramSelectNothing)
{
    std::vector<int> programs (16, 7);
    programs[1] = 0;
    programs[2] = 8192;
    programs[4] = 0xFFFF;
    // 8 records and a half: channel 8's record is cut after its program number.
    c.transactions.refreshChannelPrograms (programRecords (programs, 8 * 8 + 4));

    for (int ch : { 0, 3, 5, 6, 7 })
        EXPECT_EQ (program (ch), 7) << ch;
    for (int ch : { 1, 2, 4, 8, 9, 15 })
        EXPECT_EQ (program (ch), 1) << ch;

    c.parameterLink.takeHostPairs();
    c.transactions.refreshChannelPrograms ({});
    EXPECT_TRUE (c.parameterLink.takeHostPairs().empty());
}

TEST (ObjectInfoRequest, Bytes)
{
    EXPECT_EQ (KeyboardTransactions::buildObjectInfoRequest (138, 300),
               (Bytes { 0, 0, 0, 0, 0x5A, 0x20, 0x00, 0x0A, 0x01, 0x2C, 0x02, 0xF7 }));
    EXPECT_EQ (KeyboardTransactions::buildObjectInfoRequest (155, 7),
               (Bytes { 0, 0, 0, 0, 0x5A, 0x20, 0x00, 0x1B, 0x01, 0x07, 0x00, 0xF7 }));
    EXPECT_EQ (KeyboardTransactions::typeCodeForKind (2), 138);
    EXPECT_EQ (KeyboardTransactions::typeCodeForKind (11), 155);
    EXPECT_EQ (KeyboardTransactions::typeCodeForKind (5), 0);
}
