#include <gtest/gtest.h>
#include "model/ParameterTable.h"
#include "store/ArrangementRecord.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "testhost/VstTestHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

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

// A validator's round trip, as hosts and users run it: every parameter set to a random value and the
// saved state restored. Then each value the state holds (what an arrangement records, and the halves
// that follow a channel's program number and the multi) is noted, set to a value well away from it,
// and the state restored as a host restores a project (the bank chunk, then the program chunk, which
// carries the live values): the noted value must come back, which it would not if the restore put
// nothing back. The bank chunk alone changes no live value, and the mixer's and controllers' live
// edits are kept by neither chunk. A channel's program number (entry 11) and its two halves (14, 15)
// describe one number and agree throughout.
TEST (HostStateChunks, ARestoredStateKeepsEveryValueTheHostNoted)
{
    testsupport::UserFolder home;
    VstTestHost host;
    ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
    host.open();
    host.resume();
    const int count = host.effect()->numParams;

    const auto state = host.getChunk (0);
    std::mt19937 first (1);
    for (int i = 0; i < count; ++i)
        host.setParameter (i, std::uniform_real_distribution<float> (0.0f, 1.0f) (first));
    host.setChunk (0, state);

    const auto raw = [&] (int index, int minimum, int maximum)
    {
        return minimum + (int) std::lround (host.getParameter (index) * (float) (maximum - minimum));
    };
    const auto programsAgree = [&]
    {
        for (int ch = 0; ch < 16; ++ch)
        {
            const int program = raw (ParameterTable::rowIndex (ch, ParameterTable::rowProgram), 1, 8191), high = raw (ParameterTable::rowIndex (ch, ParameterTable::rowProgramHigh), 0, 63), low = raw (ParameterTable::rowIndex (ch, ParameterTable::rowProgramLow), 0, 127);
            EXPECT_EQ (program, high * 128 + low) << "channel " << ch + 1;
        }
    };
    programsAgree();

    // Whole numbers and their halves in agreement: a selection the restore requested is complete
    // (the message thread completes it, and the host's idle runs that thread's messages).
    const auto whole = [&] (int index)
    {
        const auto range = ParameterTable::rangeOf (index);
        return range.minimum + (int) std::lround (host.getParameter (index) * (float) (range.maximum - range.minimum));
    };
    const auto selectionsComplete = [&]
    {
        for (int ch = 0; ch < ParameterTable::numChannels; ++ch)
            if (whole (ParameterTable::rowIndex (ch, ParameterTable::rowProgram))
                != whole (ParameterTable::rowIndex (ch, ParameterTable::rowProgramHigh)) * 128
                   + whole (ParameterTable::rowIndex (ch, ParameterTable::rowProgramLow)))
                return false;
        return whole (ParameterTable::currentMulti) == whole (ParameterTable::multiHigh) * 128 + whole (ParameterTable::multiLow);
    };

    std::vector<int> held;
    for (const auto& field : ArrangementRecord::fields())
        held.push_back (field.parameterIndex);
    for (int ch = 0; ch < ParameterTable::numChannels; ++ch)
        for (int row : { ParameterTable::rowProgramHigh, ParameterTable::rowProgramLow })
            held.push_back (ParameterTable::rowIndex (ch, row));
    held.push_back (ParameterTable::multiHigh);
    held.push_back (ParameterTable::multiLow);

    const auto bank = host.getChunk (0);
    const auto program = host.getChunk (1);
    std::mt19937 again (2);
    // One bound for all the waits: a restore that never completes fails the test without waiting
    // the bound again for each entry.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (testsupport::waitBoundMs);
    for (int i : held)
    {
        const float noted = host.getParameter (i);
        const float away = std::fmod (noted + std::uniform_real_distribution<float> (0.25f, 0.75f) (again), 1.0f);
        host.setParameter (i, away);
        host.setChunk (0, bank);
        host.setChunk (1, program);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        EXPECT_TRUE (host.idleUntil (selectionsComplete, (int) std::max<std::chrono::milliseconds::rep> (0, left.count())));
        EXPECT_NEAR (host.getParameter (i), noted, 0.1f) << i << " " << host.parameterName (i);
    }
    programsAgree();
    EXPECT_EQ (host.getChunk (0), bank);
    EXPECT_EQ (host.getChunk (1), program);
    host.suspend();
}
