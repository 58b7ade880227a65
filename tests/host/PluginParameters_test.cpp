#include <gtest/gtest.h>
#include "VstTestHost.h"
#include "model/ParameterTable.h"
#include "support/TestFolders.h"

// The keyboard's parameters as a VST 2 host sees them through the built plug-in.
class PluginParameters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
        host.open (48000.0, 512);
    }

    testsupport::UserFolder home;
    VstTestHost host;
};

TEST_F (PluginParameters, CountNamesAndTexts)
{
    EXPECT_EQ (host.effect()->numParams, 2314);

    EXPECT_EQ (host.parameterName (ParameterTable::controllerIndex (2, 74)), "MIDI 74 Ch.3");
    EXPECT_EQ (host.parameterName (2303), "MIDI 127 Ch.16");

    // After start-up every channel plays program 1: high half 0, low half showing the whole number.
    EXPECT_EQ (host.parameterDisplay (11).rfind ("1 ", 0), 0u);
    EXPECT_EQ (host.parameterDisplay (15).rfind ("1 ", 0), 0u);
    EXPECT_FLOAT_EQ (host.getParameter (ParameterTable::playingMode), 0.0f);   // PROGRAM mode, the bottom of 1..2
    EXPECT_FLOAT_EQ (host.getParameter (11), 0.0f);
}

TEST_F (PluginParameters, HostAutomationStoresScaledValues)
{
    host.setParameter (ParameterTable::controllerIndex (2, 7), 100.0f / 127.0f);
    EXPECT_EQ (host.parameterDisplay (ParameterTable::controllerIndex (2, 7)), "100");
    EXPECT_NEAR (host.getParameter (ParameterTable::controllerIndex (2, 7)), 100.0f / 127.0f, 1e-6f);

    host.setParameter (9, 1.0f);   // pan fully right
    EXPECT_EQ (host.parameterDisplay (9), "R: 64");

    // Values just outside 0..1 stay in range.
    host.setParameter (10, 1.5f);
    EXPECT_EQ (host.parameterDisplay (10), "24 dB");
    host.setParameter (10, -0.5f);
    EXPECT_EQ (host.parameterDisplay (10), "-96 dB");

    // Effect chains of a channel are not the host's to change.
    host.setParameter (0, 0.5f);
    EXPECT_FLOAT_EQ (host.getParameter (0), 0.0f);
    EXPECT_TRUE (host.takeAutomation().empty());
}

// A host's write of a program's low half selects the program its halves spell even when the low half
// is what the plug-in already holds: the framework's wrapper would drop a value equal to what
// getParameter reads, so the host's exact value (the one getParameter gives) must still get through.
// The host sends each half as the plug-in reports it: the raw value normalised over the entry's range.
TEST_F (PluginParameters, AnEqualLowHalfFromTheHostSelectsTheProgramItsHalvesSpell)
{
    struct Case { int channel, high, program; };
    const Case cases[] = {
        { 0, 2, 257 },    // the channel held program 1: low half 1, written again
        { 0, 3, 385 },    // the same low half played back once more, under another bank
        { 6, 1, 129 },
        { 15, 63, 8065 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channel " + std::to_string (c.channel) + ", high half " + std::to_string (c.high));
        const int high = 16 * c.channel + 14, low = high + 1, program = 16 * c.channel + 11;
        const auto highRange = ParameterTable::rangeOf (high), lowRange = ParameterTable::rangeOf (low);
        host.setParameter (high, ParameterTable::normalise (c.high, highRange.minimum, highRange.maximum));
        const float heldLow = host.getParameter (low);
        EXPECT_EQ (heldLow, ParameterTable::normalise (1, lowRange.minimum, lowRange.maximum));
        host.setParameter (low, heldLow);
        EXPECT_EQ (host.parameterDisplay (program).rfind (std::to_string (c.program) + " ", 0), 0u) << host.parameterDisplay (program);
    }
}

// A host is offered every entry to automate but those a host write alone changes nothing of: each
// channel's program (its halves select it) and the current multi (so do its halves).
TEST_F (PluginParameters, OnlyEntriesAHostWriteChangesAreOfferedForAutomation)
{
    const int n = host.effect()->numParams;
    std::vector<int> notOffered, expected;
    for (int index = 0; index < n; ++index)
    {
        if (host.dispatch (effCanBeAutomated, index) == 0)
            notOffered.push_back (index);
        if ((index < ParameterTable::firstController && index % ParameterTable::entriesPerChannel == ParameterTable::rowProgram) || index == ParameterTable::currentMulti)
            expected.push_back (index);
    }
    EXPECT_EQ (notOffered, expected);
    EXPECT_EQ (expected.size(), 17u);
}
