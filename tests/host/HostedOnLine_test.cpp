#include <gtest/gtest.h>

#include "PngFile.h"
#include "VstTestHost.h"
#include "X11Session.h"
#include "HostedEditor.h"
#include "store/WholeFile.h"
#include "store/PortFile.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

#include <cstdlib>

namespace
{
    // The rightmost column of the footer's status box with white text in it, -1 for none.
    int footerTextRight (const std::vector<unsigned char>& rgb, int width)
    {
        int right = -1;
        for (int y = 706 + 3; y < 706 + 17; ++y)
            for (int x = 16 + 10; x < 16 + 510; ++x)
            {
                const auto* p = &rgb[(size_t) (y * width + x) * 3];
                if (p[0] > 160 && p[1] > 160 && p[2] > 160)
                    right = std::max (right, x);
            }
        return right;
    }

    // Idles the host (bounded) until the footer's line reaches past where "OFF-LINE" ends; the line's
    // right end as last seen, the editor's picture left in rgb.
    int waitForFooterLine (VstTestHost& host, X11Session& x11, std::vector<unsigned char>& rgb)
    {
        int right = -1;
        for (int i = 0; i < 200 && right <= 110; ++i)
        {
            host.idleFor (50);
            if (x11.capture (host.editorParent(), 1028, 730, rgb))
                right = footerTextRight (rgb, 1028);
        }
        return right;
    }
}

// The built plug-in in our VST 2 host, with the emulated keyboard on its saved ports: opening the
// editor sends the identity request, and the keyboard's reply puts "ZENTROVA TZ5: ON-LINE" in the
// footer (a line that reaches well past where "OFF-LINE" ends).
TEST (HostedOnLine, TheEditorShowsTheKeyboardOnLine)
{
    // The plug-in picks its devices once per process: CTest runs this with the emulated keyboard
    // enabled from the start.
    if (juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATED_KEYBOARD", {}).isEmpty())
        OMBREL_MISSING_PREREQUISITE ("runs only with the emulated keyboard enabled");
    X11Session x11;
    if (! x11.open())
        OMBREL_MISSING_PREREQUISITE ("needs a display (ctest runs this under xvfb-run): " << x11.error());
    VstTestHost host;
    ASSERT_TRUE (openHostedEditorOnEmulatedPorts (host, x11));

    std::vector<unsigned char> rgb;
    EXPECT_GT (waitForFooterLine (host, x11, rgb), 110) << "the model's line, not OFF-LINE";
    if (! rgb.empty())
        writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_online.png", 1028, 730, rgb);

    // Audio passes as before.
    std::vector<float> in (512, 0.5f), outL, outR;
    host.process (in, in, outL, outR);
    EXPECT_EQ (outL, in);

    host.closeEditor();
    host.suspend();
    host.unload();
}

// The first start of a new profile with the emulated keyboard asked for, as `scripts/run` does it
// headless: no port file yet, so the plug-in starts on the keyboard's ports, the editor's footer shows
// it on-line and the port file keeps the choice.
TEST (HostedOnLine, ANewProfileStartsOnTheEmulatedKeyboard)
{
    if (juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATED_KEYBOARD", {}).isEmpty())
        OMBREL_MISSING_PREREQUISITE ("runs only with the emulated keyboard enabled");
    X11Session x11;
    if (! x11.open())
        OMBREL_MISSING_PREREQUISITE ("needs a display (ctest runs this under xvfb-run): " << x11.error());
    testsupport::UserFolder home;   // empty: a new profile
    ASSERT_FALSE (home.folder().portFile().exists());

    VstTestHost host;
    ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
    host.open (48000.0, 512);
    host.resume();
    ASSERT_TRUE (host.openEditor (x11));

    std::vector<unsigned char> rgb;
    EXPECT_GT (waitForFooterLine (host, x11, rgb), 110) << "the model's line, not OFF-LINE";

    const juce::String port ("TZ5 Emulated Keyboard");
    PortNameList saved { "?", "?", "?" };
    EXPECT_TRUE (PortFile::decode (WholeFile::readToBlock (home.folder().portFile()), saved));
    EXPECT_EQ (saved[0], port);
    EXPECT_EQ (saved[1], port);

    host.closeEditor();
    host.suspend();
    host.unload();
}
