#pragma once

// The built plug-in in our VST 2 host with its editor open and the emulated keyboard on its saved
// ports (CTest runs these with the emulated keyboard and its transcript); skipped without them.

#include <gtest/gtest.h>

#include "HostedEditor.h"
#include "support/EmulatorTranscript.h"
#include "support/TestFolders.h"

class HostedEditorSession : public ::testing::Test
{
public:
    static constexpr int editorWidth = 1028, editorHeight = 730;

protected:

    void SetUp() override
    {
        const auto transcriptPath = juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATOR_TRANSCRIPT", {});
        if (transcriptPath.isEmpty() || juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATED_KEYBOARD", {}).isEmpty())
            GTEST_SKIP() << "runs only with the emulated keyboard enabled";
        if (! x11.open())
            GTEST_SKIP() << "needs a display (ctest runs this under xvfb-run): " << x11.error();
        transcript = juce::File (transcriptPath);
        transcript.deleteFile();
        ASSERT_TRUE (openHostedEditorOnEmulatedPorts (host, x11));
        host.idleFor (200);
    }

    // Also after an ASSERT ended SetUp or the test early: whatever was opened is closed (each step
    // does nothing when its part is not open), and the host itself, made after the display session,
    // goes before it, so the editor's window never outlives the session it lives in.
    void TearDown() override
    {
        host.closeEditor();
        host.suspend();
        host.unload();
    }

    // A click of the left button at (x, y) of the editor; false when the display takes no pointer input.
    bool clickAt (int x, int y)
    {
        if (! x11.movePointer (x, y))
            return false;
        host.idleFor (50);
        x11.pressButton (true);
        host.idleFor (50);
        x11.pressButton (false);
        host.idleFor (100);
        return true;
    }

    testsupport::UserFolder home;
    juce::File transcript;
    X11Session x11;
    VstTestHost host;
    std::vector<unsigned char> rgb;
};
