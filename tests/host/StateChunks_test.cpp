#include <gtest/gtest.h>
#include "support/TestFolders.h"
#include "testhost/VstTestHost.h"

// The host keeps the bank chunk (index 0) and the program chunk (index 1) in its project and hands
// them back to a new instance; that instance must give the same bytes back.
TEST (HostStateChunks, ChunksTravelIntoASecondInstanceByteForByte)
{
    testsupport::UserFolder home;

    VstTestHost first;
    ASSERT_TRUE (first.load (OMBREL_VST_PATH)) << first.error();
    first.open();
    EXPECT_EQ (first.programName (0), "EDM" + std::string (21, ' '));
    first.setProgramName ("Renamed");        // renames the current program, slot 0
    first.setProgram (2);

    const auto bank = first.getChunk (0);
    const auto program = first.getChunk (1);
    ASSERT_EQ (bank.size(), 19225u);
    ASSERT_EQ (program.size(), 327u);
    EXPECT_EQ (std::string (bank.begin(), bank.begin() + 25), "TZ5_Plugin_BankVersion100");
    EXPECT_EQ (std::string (bank.begin() + 25, bank.begin() + 32), "Renamed");
    EXPECT_EQ (std::string (program.begin(), program.begin() + 27), "TZ5PluginSettingsVersion100");
    EXPECT_EQ (std::string (program.begin() + 27, program.begin() + 31), "Rock");

    VstTestHost second;
    ASSERT_TRUE (second.load (OMBREL_VST_PATH)) << second.error();
    second.open();
    second.setChunk (0, bank);
    second.setProgram (2);
    second.setChunk (1, program);
    EXPECT_EQ (second.getChunk (0), bank);
    EXPECT_EQ (second.getChunk (1), program);
    EXPECT_EQ (second.programName (0), "Renamed" + std::string (17, ' '));

    // Garbage from a host leaves both instances working with 64 slots.
    second.setChunk (0, std::vector<uint8_t> (19, 0xEE));
    second.setChunk (1, std::vector<uint8_t> (500, 0xEE));
    EXPECT_EQ (second.getChunk (0), bank);
    EXPECT_EQ (second.getChunk (0).size(), 19225u);

    second.unload();
    first.unload();
    EXPECT_EQ (home.dir().getChildFile ("preset bank.tz5arrbank").getSize(), 19225);
    EXPECT_EQ (home.dir().getChildFile ("preset.tz5arr").getSize(), 327);
}
