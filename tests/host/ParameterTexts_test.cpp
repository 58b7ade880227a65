/*
 * Loads the built plug-in through VstTestHost, opens it at 48000 Hz with 512-sample blocks, and
 * checks the parameter names and value texts a host reads back. Each test gets a fresh host and
 * user folder. Writes within a test build on one another, as the program halves do, so the order
 * of the expectations matters.
 */
#include <gtest/gtest.h>
#include "VstTestHost.h"
#include "support/TestFolders.h"

#include <string>
#include "model/ParameterTable.h"

// Parameter names and value texts as a VST 2 host reads them: a few entries of every display code
// that the parameter table uses.
namespace
{
    // Every channel owns 16 consecutive entries, so channelEntry (15, 10) is 16 * 15 + 10 = 250.
    constexpr int channelEntry (int channel, int k)     { return 16 * channel + k; }
    // Controller entries take their index from the parameter table itself, not from the
    // 16-per-channel stride.
    constexpr int controllerEntry (int channel, int n)  { return ParameterTable::controllerIndex (channel, n); }

    bool startsWith (const std::string& text, const std::string& prefix)
    {
        // A text shorter than the prefix compares unequal, so it yields false.
        return text.compare (0, prefix.size(), prefix) == 0;
    }
}

class ParameterTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed load stops the test here and shows the host's own error text.
        ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
        host.open (48000.0, 512);
    }

    // Writes first and reads the display straight after, so the text reflects this value.
    std::string textAfterSetting (int index, float x)
    {
        host.setParameter (index, x);
        return host.parameterDisplay (index);
    }

    // Declared before host, so it is built first and destroyed after the host.
    testsupport::UserFolder home;
    VstTestHost host;
};

TEST_F (ParameterTexts, NamesFromTheNameLists)
{
    const std::pair<int, const char*> names[] = {
        { channelEntry (0, 0), "RFU Ch.1" },
        { channelEntry (0, 9), "Pan Ch.1" },
        { channelEntry (15, 10), "Level Ch.16" },
        { channelEntry (3, 1), "Insert Out Ch.4" },
        { channelEntry (4, 4), "Aux 1 Level Ch.5" },
        { channelEntry (5, 11), "Program Ch.6" },
        { channelEntry (5, 14), "Program Bank Ch.6" },
        { channelEntry (5, 15), "Program No. Ch.6" },
        { controllerEntry (0, 0), "MIDI 0 Ch.1" },
        { ParameterTable::currentMulti, "RFU Multi" },
        { ParameterTable::playingMode, "Playing Mode" },
        { ParameterTable::aux1Override, "AUX 1 Override" },
        { ParameterTable::aux1OverrideOn, "AUX 1 Ovr On/Off" },
        { ParameterTable::aux2OverrideMod, "AUX 2 Ovr Mod" },
        { ParameterTable::multiHigh, "Multi Bank No" },
        { ParameterTable::multiLow, "Multi Prog No" },
    };
    // The index goes with each failure, because several names share a channel.
    for (const auto& [index, name] : names)
        EXPECT_EQ (host.parameterName (index), name) << index;
}

TEST_F (ParameterTexts, ValueTextsByDisplayCode)
{
    // 778 on/off, 782 percent, 118 level or OFF, 107 balance, 108 decibels.
    EXPECT_EQ (textAfterSetting (channelEntry (2, 1), 1.0f), "ON");
    EXPECT_EQ (textAfterSetting (channelEntry (2, 1), 0.0f), "OFF");
    EXPECT_EQ (textAfterSetting (channelEntry (4, 4), 0.5f), "50%");
    EXPECT_EQ (textAfterSetting (channelEntry (6, 7), 0.0f), "OFF");
    // 0 shows OFF, 96/120 shows 0 dB and 1.0 shows 24 dB, so the top 24 of 120 steps lie above 0
    // dB.
    EXPECT_EQ (textAfterSetting (channelEntry (6, 7), 96.0f / 120.0f), "0 dB");
    EXPECT_EQ (textAfterSetting (channelEntry (6, 7), 1.0f), "24 dB");
    // The middle shows no side; either end shows 64 toward its side.
    EXPECT_EQ (textAfterSetting (channelEntry (7, 9), 0.5f), "< 0 >");
    EXPECT_EQ (textAfterSetting (channelEntry (7, 9), 0.0f), "L: 64");
    EXPECT_EQ (textAfterSetting (channelEntry (7, 9), 1.0f), "R: 64");
    EXPECT_EQ (textAfterSetting (channelEntry (8, 10), 0.0f), "-96 dB");

    // 0: plain numbers.
    EXPECT_EQ (textAfterSetting (controllerEntry (12, 74), 100.0f / 127.0f), "100");
    // A raw 200 normalised over 0..255 reads back as the plain number.
    EXPECT_EQ (textAfterSetting (ParameterTable::aux1OverrideMod, 200.0f / 255.0f), "200");

    // 400: the playing mode.
    EXPECT_EQ (host.parameterDisplay (ParameterTable::playingMode), "PROGRAM");
    EXPECT_EQ (textAfterSetting (ParameterTable::playingMode, 1.0f), "MULTI");

    // 744: bank numbers count from 1.
    EXPECT_EQ (host.parameterDisplay (ParameterTable::multiHigh), "Bank 1");
    // The top of the high half's range shows as bank 64 because banks count from 1.
    EXPECT_EQ (textAfterSetting (channelEntry (11, 14), 1.0f), "Bank 64");

    // 2102: the low half shows the whole program number, built with the high half.
    EXPECT_TRUE (startsWith (host.parameterDisplay (channelEntry (11, 15)), "8065 "))
        << host.parameterDisplay (channelEntry (11, 15));

    // Object numbers with their names: 2100 programs, 2200 effect chains, 2800 multis. Names keep
    // their trailing blanks; an object that does not exist shows its number and a blank.
    EXPECT_EQ (host.parameterDisplay (channelEntry (10, 11)), "1 Concert Grand       ");
    // The low half shows the same number and name as the channel's program entry.
    EXPECT_EQ (host.parameterDisplay (channelEntry (10, 15)), "1 Concert Grand       ");
    // Both halves are driven to their top values, so the program they spell names no existing
    // object.
    host.setParameter (channelEntry (10, 14), 1.0f);   // the program chosen through its halves
    host.setParameter (channelEntry (10, 15), 1.0f);
    // Only the number and a blank remain because no program 8191 exists.
    EXPECT_EQ (host.parameterDisplay (channelEntry (10, 11)), "8191 ");
    EXPECT_EQ (host.parameterDisplay (channelEntry (9, 0)), "NONE");
    EXPECT_EQ (host.parameterDisplay (ParameterTable::aux1Override), "1 Concert Hall        ");
    // A raw 16 over 0..2047 selects object 17, since numbers show from 1.
    EXPECT_EQ (textAfterSetting (ParameterTable::aux1Override, 16.0f / 2047.0f), "17 Chorus Delay        ");
    EXPECT_EQ (host.parameterDisplay (ParameterTable::currentMulti), "1 Piano Strings Split ");
    EXPECT_EQ (host.parameterDisplay (ParameterTable::multiLow), "1 Piano Strings Split ");
}
