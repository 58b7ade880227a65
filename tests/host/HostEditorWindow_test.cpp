#include <gtest/gtest.h>

#include "HostedEditor.h"
#include "PngFile.h"
#include "VstTestHost.h"
#include "X11Session.h"
#include "support/TestSupport.h"

#include <chrono>
#include <cstdlib>

namespace
{
    // One connection for the whole program, as a desktop outlives every plug-in a host loads: a bare
    // X server that loses its last client resets and forgets every atom, while the plug-in's
    // toolkit may still hold the ones it looked up.
    X11Session& desktop()
    {
        static X11Session session;
        return session;
    }

    struct HostEditorWindow : ::testing::Test
    {
        VstTestHost host;
        X11Session& x11 = desktop();
        int errorsBefore = 0;

        void SetUp() override
        {
            // Connect first, as a host's desktop exists before any plug-in is loaded.
            x11.open();
            errorsBefore = X11Session::errorCount();
            ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
            host.open (48000.0, 512);
            host.resume();
        }

        void TearDown() override
        {
            host.closeEditor();
            host.suspend();
            host.unload();
        }

        bool needsDisplay()
        {
            if (x11.open())
                return true;
            return false;
        }

        // The number of pixels of the parent window that the plug-in has drawn (not the parent's black).
        int drawnPixels (int w, int h)
        {
            std::vector<unsigned char> rgb;
            if (! x11.capture (host.editorParent(), w, h, rgb))
                return -1;
            int n = 0;
            for (size_t i = 0; i < rgb.size(); i += 3)
                n += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0 ? 1 : 0;
            return n;
        }
    };
}

TEST_F (HostEditorWindow, ReportsItsSizeBeforeOpening)
{
    int w = 0, h = 0;
    ASSERT_TRUE (host.editorRect (w, h));
    EXPECT_EQ (w, 1028);
    EXPECT_EQ (h, 730);

    // At the scale a host asked the editor to draw at, in the host's pixels.
    EXPECT_EQ (host.dispatch (effVendorSpecific, HostOpcodes::contentScaleIndex, HostOpcodes::contentScaleValue, nullptr, 1.5f), 1);
    ASSERT_TRUE (host.editorRect (w, h));
    EXPECT_EQ (w, 1542);
    EXPECT_EQ (h, 1095);
}

// Hosts ask for the size (effEditGetRect) before they open the editor (effEditOpen): the first editor
// the user sees shows the splash, which goes by itself 2000 ms after its first picture; the next
// editor shows none.
TEST_F (HostEditorWindow, TheFirstEditorAHostOpensShowsTheSplashForTwoSeconds)
{
    if (! needsDisplay())
        OMBREL_MISSING_PREREQUISITE ("needs a display (ctest runs this under xvfb-run): " << x11.error());

    const auto opened = std::chrono::steady_clock::now();
    ASSERT_TRUE (host.openEditor (x11));   // the size question, then the open
    auto rgb = hostededitor::firstPicture (host, x11);
    ASSERT_FALSE (rgb.empty());
    // The splash's two seconds run from its first picture on screen, so however long a busy machine
    // takes to draw that picture, it shows the splash.
    EXPECT_TRUE (hostededitor::showsSplash (rgb)) << "the first picture shows the mixer, not the splash";
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_editor_splash.png", 1028, 730, rgb);

    bool shown = true;
    for (int i = 0; i < 400 && shown; ++i)
    {
        host.idleFor (25);
        shown = ! x11.capture (host.editorParent(), 1028, 730, rgb) || hostededitor::showsSplash (rgb);
    }
    EXPECT_FALSE (shown) << "the splash stayed";
    EXPECT_GE (std::chrono::steady_clock::now() - opened, std::chrono::milliseconds (2000));

    host.closeEditor();
    host.idleFor (50);
    ASSERT_TRUE (host.openEditor (x11));
    rgb = hostededitor::firstPicture (host, x11);
    ASSERT_FALSE (rgb.empty());
    EXPECT_FALSE (hostededitor::showsSplash (rgb));
}

TEST_F (HostEditorWindow, OpensIdlesClosesAndOpensAgain)
{
    if (! needsDisplay())
        OMBREL_MISSING_PREREQUISITE ("needs a display (ctest runs this under xvfb-run): " << x11.error());

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_TRUE (host.openEditor (x11));
        ASSERT_TRUE (hostededitor::closeSplash (host, x11));
        host.idleFor (400);
        host.idleUntil ([&] { return drawnPixels (1028, 730) > 1028 * 730 / 2; });   // a loaded machine may paint late

        // The plug-in's window sits in the parent at the editor's size and has drawn its frame.
        const auto child = x11.firstChild (host.editorParent());
        ASSERT_NE (child, 0ul);
        int w = 0, h = 0;
        ASSERT_TRUE (x11.windowSize (child, w, h));
        EXPECT_EQ (w, 1028);
        EXPECT_EQ (h, 730);
        EXPECT_GT (drawnPixels (1028, 730), 1028 * 730 / 2);

        // Audio keeps flowing with the editor open.
        std::vector<float> in (512, 0.25f), outL, outR;
        host.process (in, in, outL, outR);
        EXPECT_EQ (outL, in);

        if (round == 0)
        {
            std::vector<unsigned char> rgb;
            if (x11.capture (host.editorParent(), 1028, 730, rgb))
                writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_editor.png", 1028, 730, rgb);
        }
        host.closeEditor();
        host.idleFor (50);
    }
    EXPECT_EQ (X11Session::errorCount(), errorsBefore);
}

TEST_F (HostEditorWindow, ASizeChosenWithTheCornerIsTheNextEditorsSize)
{
    if (! needsDisplay())
        OMBREL_MISSING_PREREQUISITE ("needs a display (ctest runs this under xvfb-run): " << x11.error());
    ASSERT_TRUE (host.openEditor (x11));
    ASSERT_TRUE (hostededitor::closeSplash (host, x11));
    host.idleFor (300);

    // Drag the resize corner (the last 16 x 16 pixels) 128 left and 130 up: 900 x 600.
    if (! x11.movePointer (1020, 722))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    host.idleFor (100);
    x11.pressButton (true);
    host.idleFor (100);
    for (int step = 1; step <= 8; ++step)
    {
        x11.movePointer (1020 - 16 * step, 722 - (130 * step) / 8);
        host.idleFor (40);
    }
    x11.pressButton (false);
    // A loaded machine may take a while to deliver the pointer events: idle until the last one shows.
    host.idleUntil ([&] { return ! host.sizeRequests.empty() && host.sizeRequests.back() == std::pair<int, int> { 900, 600 }; });

    ASSERT_FALSE (host.sizeRequests.empty());
    EXPECT_EQ (host.sizeRequests.back(), (std::pair<int, int> { 900, 600 }));

    host.closeEditor();
    host.idleFor (50);

    int w = 0, h = 0;
    ASSERT_TRUE (host.editorRect (w, h));
    EXPECT_EQ (w, 900);
    EXPECT_EQ (h, 600);

    ASSERT_TRUE (host.openEditor (x11));
    host.idleFor (200);
    host.idleUntil ([&] { return x11.windowSize (x11.firstChild (host.editorParent()), w, h) && w == 900; });
    ASSERT_TRUE (x11.windowSize (x11.firstChild (host.editorParent()), w, h));
    EXPECT_EQ (w, 900);
    EXPECT_EQ (h, 600);
}
