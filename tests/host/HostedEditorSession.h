#pragma once

// The built plug-in in our VST 2 host with its editor open and the emulated keyboard on its saved
// ports (CTest runs these only in host.emulated, with the emulated keyboard and its transcript);
// without them a test is skipped, or fails in a run that must run every test.

#include <gtest/gtest.h>

#include "HostedEditor.h"
#include "support/EmulatorTranscript.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

class HostedEditorSession : public ::testing::Test
{
public:
    static constexpr int editorWidth = 1028, editorHeight = 730;
    // Where the pointer rests while the editor is looked at: the tab bar's empty right end.
    static constexpr int restX = 1000, restY = 4;

    struct Region { int x, y, w, h; };

    // The region of a picture of the whole editor, row by row.
    static std::vector<unsigned char> crop (const std::vector<unsigned char>& picture, Region r)
    {
        std::vector<unsigned char> out;
        out.reserve ((size_t) (r.w * r.h * 3));
        for (int y = r.y; y < r.y + r.h; ++y)
        {
            const auto* row = &picture[(size_t) (y * editorWidth + r.x) * 3];
            out.insert (out.end(), row, row + r.w * 3);
        }
        return out;
    }

protected:

    void SetUp() override
    {
        const auto transcriptPath = juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATOR_TRANSCRIPT", {});
        if (transcriptPath.isEmpty() || juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATED_KEYBOARD", {}).isEmpty())
            OMBREL_MISSING_PREREQUISITE ("runs only with the emulated keyboard enabled");
        if (! x11.open())
            OMBREL_MISSING_PREREQUISITE ("needs a display (ctest runs this under xvfb-run): " << x11.error());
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

    // A click of the left button at (x, y) of the editor, then idleAfterMs of the host's idle; false
    // when the display takes no pointer input.
    bool clickAt (int x, int y, int idleAfterMs = 100)
    {
        if (! x11.movePointer (x, y))
            return false;
        host.idleFor (50);
        x11.pressButton (true);
        host.idleFor (50);
        x11.pressButton (false);
        if (idleAfterMs > 0)
            host.idleFor (idleAfterMs);
        return true;
    }

    // The region as the editor shows it now, with the pointer out of the way.
    std::vector<unsigned char> look (Region r)
    {
        x11.movePointer (restX, restY);
        host.idleFor (150);
        if (! x11.capture (host.editorParent(), editorWidth, editorHeight, rgb))
            return {};
        return crop (rgb, r);
    }

    // Idles until the region shows what it showed before (bounded); false when it never does.
    bool waitToShow (Region r, const std::vector<unsigned char>& expected)
    {
        x11.movePointer (restX, restY);
        return host.idleUntil ([&]
        {
            return x11.capture (host.editorParent(), editorWidth, editorHeight, rgb)
                && hostededitor::looksLike (crop (rgb, r), expected);
        }, testsupport::waitBoundMs);
    }

    // How much of a tab is drawn in the lit tab's blue, as the last capture shows it.
    int blueness (Region r) const
    {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
            {
                const auto* p = &rgb[(size_t) (y * editorWidth + x) * 3];
                n += (p[2] > p[0] + 60) ? 1 : 0;
            }
        return n;
    }

    testsupport::UserFolder home;
    juce::File transcript;
    X11Session x11;
    VstTestHost host;
    std::vector<unsigned char> rgb;
};
