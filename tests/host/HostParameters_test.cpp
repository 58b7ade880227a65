#include <gtest/gtest.h>
#include "VstTestHost.h"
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

    EXPECT_EQ (host.parameterName (256 + 2 * 128 + 74), "MIDI 74 Ch.3");
    EXPECT_EQ (host.parameterName (2303), "MIDI 127 Ch.16");

    // After start-up every channel plays program 1: high half 0, low half showing the whole number.
    EXPECT_EQ (host.parameterDisplay (11).rfind ("1 ", 0), 0u);
    EXPECT_EQ (host.parameterDisplay (15).rfind ("1 ", 0), 0u);
    EXPECT_FLOAT_EQ (host.getParameter (2305), 0.0f);   // PROGRAM mode, the bottom of 1..2
    EXPECT_FLOAT_EQ (host.getParameter (11), 0.0f);
}

TEST_F (PluginParameters, HostAutomationStoresScaledValues)
{
    host.setParameter (519, 100.0f / 127.0f);
    EXPECT_EQ (host.parameterDisplay (519), "100");
    EXPECT_NEAR (host.getParameter (519), 100.0f / 127.0f, 1e-6f);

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
