/*
 * Checks the plug-in's identity, audio path and shutdown as a VST 2 host sees them. SetUp only
 * loads the library, and each test opens it itself. The effect fields checked first are therefore
 * read before any open call.
 */
#include <gtest/gtest.h>
#include "VstTestHost.h"
#include "support/TestFolders.h"

#include <cmath>

// These tests load the built plug-in library through its VST 2 entry point, as a host does.
class PluginHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
    }

    testsupport::UserFolder home;
    VstTestHost host;
};

TEST_F (PluginHost, IdentityAsTheHostSeesIt)
{
    auto* fx = host.effect();
    EXPECT_EQ (fx->magic, kEffectMagic);
    EXPECT_EQ (fx->uniqueID, CCONST ('Z', 'T', 'Z', '5'));
    // The same value is expected from vendorVersion below.
    EXPECT_EQ (fx->version, 0x010100);
    EXPECT_EQ (fx->numInputs, 2);
    EXPECT_EQ (fx->numOutputs, 2);
    EXPECT_EQ (fx->numPrograms, 64);
    // Each flag is tested on its own, so a failure names the missing one.
    for (int flag : { (int) effFlagsHasEditor, (int) effFlagsCanReplacing, (int) effFlagsProgramChunks, (int) effFlagsIsSynth })
        EXPECT_NE (fx->flags & flag, 0) << "flag " << flag;

    host.open();
    EXPECT_EQ (host.category(), (int) kPlugCategSynth);
    EXPECT_EQ (host.effectName(), "TZ5 Ombrel");
    EXPECT_EQ (host.productString(), "TZ5 Ombrel");
    EXPECT_EQ (host.vendorString(), "Zentrova");
    EXPECT_EQ (host.vendorVersion(), 0x010100);
}

TEST_F (PluginHost, AudioPassesThroughBitExact)
{
    host.open (48000.0, 512);
    host.resume();
    std::vector<float> inL (512), inR (512), outL, outR;
    for (int block = 0; block < 4; ++block)
    {
        for (size_t i = 0; i < 512; ++i)
        {
            // The block offset keeps the sine continuous across the four blocks.
            inL[i] = std::sin (0.013f * (float) (i + 512u * (size_t) block));
            inR[i] = (float) i / 512.0f - 0.5f;
        }
        // A note-on at sample 10 and a controller-7 message at sample 20 must leave the output
        // bit-equal to the input.
        host.process (inL, inR, outL, outR,
                      { { 10, { 0x90, 60, 100 } }, { 20, { 0xB0, 7, 100 } } });
        ASSERT_EQ (outL, inL);
        ASSERT_EQ (outR, inR);
    }
    host.suspend();
}

TEST_F (PluginHost, CloseRunsTheShutdown)
{
    host.open();
    host.resume();
    host.suspend();
    host.close();
    // After close the host releases the effect and reports none.
    EXPECT_EQ (host.effect(), nullptr);
}
