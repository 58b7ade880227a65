#include <gtest/gtest.h>

#include "HostedEditorSession.h"
#include "PngFile.h"

#include <functional>

// What the pages show after the host changes the state they show, through our VST 2 host with real
// pointer input: each view is compared, pixel for pixel, with the same view when the same state was
// chosen in the editor itself, and the host's reads with the reads it had then.
namespace
{
    constexpr int editorWidth = HostedEditorSession::editorWidth, editorHeight = HostedEditorSession::editorHeight;

    struct Region { int x, y, w, h; };

    // Editor positions at 1028 x 730. The tab bar at (16, 0): PROGRAM at 42, MULTI at 143, MIXER at
    // 252 (12 down, 33 high).
    constexpr Region programTab { 16 + 42, 12, 96, 33 }, multiTab { 16 + 143, 12, 96, 33 };
    constexpr int tabY = 12 + 16;
    constexpr int programTabX = 16 + 42 + 48, multiTabX = 16 + 143 + 48, mixerTabX = 16 + 252 + 45;
    // Where the pointer rests while the editor is looked at: the tab bar's empty right end.
    constexpr int restX = 1000, restY = 4;

    // The mixer page at (16, 64): a channel's strip 11 pixels in, 61 apart, its program button 18 down.
    constexpr int stripX (int channel) { return 16 + 11 + 61 * channel; }
    constexpr Region mixerStrip (int channel) { return { stripX (channel), 64, 61, 640 }; }
    constexpr int channelButtonY = 64 + 18 + 22;

    // The program page below the mixer strip at (16, 126): its display, the browser's organ button,
    // the browser's rows; the display again where it sits over the browser (a click closes it).
    constexpr int pageX = 16, pageY = 126;
    constexpr int displayX = pageX + 10 + 140, displayY = pageY + 10 + 100;
    constexpr int displayOverBrowserX = pageX + 360 + 140, displayOverBrowserY = pageY + 22 + 75;
    constexpr int organButtonX = pageX + 796 + 43, organButtonY = pageY + 218 + 17;
    constexpr int programRowX = pageX + 60;
    constexpr int programRowY (int row) { return pageY + 34 * row + 17; }

    // The MULTI page at (16, 64): its list at (24, 24) with rows 34 high; its display at (350, 16)
    // and the zone rows at (290, 174, 670, 460).
    constexpr int multiRowX = 16 + 24 + 60;
    constexpr int multiRowY (int row) { return 64 + 24 + 34 * row + 17; }
    constexpr Region multiShown { 16 + 290, 64 + 16, 670, 618 };

    std::vector<unsigned char> crop (const std::vector<unsigned char>& rgb, Region r)
    {
        std::vector<unsigned char> out;
        out.reserve ((size_t) (r.w * r.h * 3));
        for (int y = r.y; y < r.y + r.h; ++y)
        {
            const auto* row = &rgb[(size_t) (y * editorWidth + r.x) * 3];
            out.insert (out.end(), row, row + r.w * 3);
        }
        return out;
    }
}

class HostedViews : public HostedEditorSession
{
protected:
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
        for (int i = 0; i < 100; ++i)
        {
            host.idleFor (50);
            if (x11.capture (host.editorParent(), editorWidth, editorHeight, rgb) && crop (rgb, r) == expected)
                return true;
        }
        return false;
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

    bool litAlone (Region tab, Region other) const  { return blueness (tab) > 2 * blueness (other) + 50; }

    // Idles until one tab is lit and the other not (bounded).
    bool waitUntilLit (Region tab, Region other)
    {
        x11.movePointer (restX, restY);
        for (int i = 0; i < 100; ++i)
        {
            host.idleFor (50);
            if (x11.capture (host.editorParent(), editorWidth, editorHeight, rgb) && litAlone (tab, other))
                return true;
        }
        return false;
    }

    // Idles until the host has been told of the parameter (bounded).
    bool waitForAutomation (int index)
    {
        for (int i = 0; i < 100; ++i)
        {
            host.idleFor (50);
            for (auto& r : host.takeAutomation())
                if (r.opcode == audioMasterAutomate && r.index == index)
                    return true;
        }
        return false;
    }

    bool idleUntil (const std::function<bool()>& condition)
    {
        for (int i = 0; i < 100 && ! condition(); ++i)
            host.idleFor (50);
        return condition();
    }

    // Picks a program of the organ category for a channel with the pointer, as a musician does, and
    // leaves the editor on the mixer page; false when the host was not told.
    bool pickOrganProgram (int channel, int row)
    {
        const int low = channel * 16 + 15;
        if (! clickAt (stripX (channel) + 29, channelButtonY))   // opens the channel's program page
            return false;
        host.idleFor (200);
        clickAt (displayX, displayY);                           // opens the browser
        clickAt (organButtonX, organButtonY);                   // the organ programs: 11, 12, ...
        host.takeAutomation();
        clickAt (programRowX, programRowY (row));
        const bool told = waitForAutomation (low);
        host.idleFor (200);
        clickAt (displayOverBrowserX, displayOverBrowserY);     // closes the browser
        clickAt (mixerTabX, tabY);
        return told;
    }
};

TEST_F (HostedViews, TheLitTabNamesTheModeTheHostSwitchedTo)
{
    // Each mode chosen with its tab lights that tab alone, and the host reads that mode.
    if (! clickAt (programTabX, tabY))
        GTEST_SKIP() << "no XTest extension for pointer input";
    ASSERT_TRUE (idleUntil ([&] { return host.getParameter (2305) == 0.0f; }));
    ASSERT_TRUE (waitUntilLit (programTab, multiTab));
    ASSERT_TRUE (clickAt (multiTabX, tabY));
    ASSERT_TRUE (idleUntil ([&] { return host.getParameter (2305) == 1.0f; }));
    ASSERT_TRUE (waitUntilLit (multiTab, programTab));

    // The host switches the mode: the tab of the mode it reads is the lit one.
    host.setParameter (2305, 0.0f);
    EXPECT_EQ (host.getParameter (2305), 0.0f);
    EXPECT_TRUE (waitUntilLit (programTab, multiTab)) << "PROGRAM is not lit after the host chose program mode";
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_mode_from_host.png", editorWidth, editorHeight, rgb);

    host.setParameter (2305, 1.0f);
    EXPECT_EQ (host.getParameter (2305), 1.0f);
    EXPECT_TRUE (waitUntilLit (multiTab, programTab)) << "MULTI is not lit after the host chose multi mode";
}

TEST_F (HostedViews, AProgramTheHostSelectsShowsOnEveryViewAndStays)
{
    constexpr int channel = 2;   // channel 3
    const int high = channel * 16 + 14, low = channel * 16 + 15;
    constexpr int drawbar = 256 + channel * 128 + 13;

    // "Full Drawbars" (11) chosen in the editor: the mixer's strip and the host's reads then.
    if (! clickAt (programTabX, tabY))
        GTEST_SKIP() << "no XTest extension for pointer input";
    clickAt (mixerTabX, tabY);
    ASSERT_TRUE (pickOrganProgram (channel, 0));
    const auto strip11 = look (mixerStrip (channel));
    const float high11 = host.getParameter (high), low11 = host.getParameter (low);
    const auto text11 = host.parameterDisplay (low);
    EXPECT_EQ (text11.rfind ("11", 0), 0u) << text11;
    // Its 5 1/3' drawbar has no value of its own in the program: the host never reads one out of range.
    EXPECT_NE (host.parameterDisplay (drawbar), "-1");

    // "Combo Organ" (12) chosen the same way.
    ASSERT_TRUE (pickOrganProgram (channel, 1));
    const auto strip12 = look (mixerStrip (channel));
    ASSERT_FALSE (strip11.empty());
    ASSERT_NE (strip11, strip12);
    ASSERT_NE (host.getParameter (low), low11);

    // The host selects program 11 again through the two halves: the keyboard gets it, and the strip
    // shows it as it did when the editor chose it, number and name.
    host.setParameter (high, high11);
    host.setParameter (low, low11);
    EXPECT_TRUE (waitToShow (mixerStrip (channel), strip11)) << "the mixer does not show program 11";
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_program_from_host_mixer.png", editorWidth, editorHeight, rgb);
    EXPECT_EQ (host.getParameter (low), low11);
    EXPECT_EQ (host.parameterDisplay (low), text11);

    // PROGRAM opens the channel's program page on the program the keyboard holds; MIXER shows the
    // same strip: nothing turns back to program 12.
    ASSERT_TRUE (clickAt (programTabX, tabY));
    host.idleFor (300);
    look (mixerStrip (channel));
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_program_from_host_program_page.png", editorWidth, editorHeight, rgb);
    ASSERT_TRUE (clickAt (mixerTabX, tabY));
    host.idleFor (300);
    EXPECT_TRUE (look (mixerStrip (channel)) == strip11) << "the program turned back after PROGRAM and MIXER";
    EXPECT_EQ (host.getParameter (low), low11);
    EXPECT_EQ (host.parameterDisplay (low), text11);
}

TEST_F (HostedViews, TheMultiPageFollowsTheMultiTheHostMakesCurrent)
{
    // The MULTI page, multi 2 chosen on it, then multi 5: how the page's display and zone rows look
    // each time, and what the host reads.
    if (! clickAt (multiTabX, tabY))
        GTEST_SKIP() << "no XTest extension for pointer input";
    host.idleFor (200);
    host.takeAutomation();
    ASSERT_TRUE (clickAt (multiRowX, multiRowY (1)));
    ASSERT_TRUE (waitForAutomation (2313));
    const auto shows2 = look (multiShown);
    const float high2 = host.getParameter (2312), low2 = host.getParameter (2313);

    ASSERT_TRUE (clickAt (multiRowX, multiRowY (4)));
    ASSERT_TRUE (waitForAutomation (2313));
    const auto shows5 = look (multiShown);
    ASSERT_FALSE (shows2.empty());
    ASSERT_NE (shows2, shows5);
    ASSERT_NE (host.getParameter (2313), low2);

    // The host makes multi 2 current again: the page shows it and its zones within a refresh.
    host.setParameter (2312, high2);
    host.setParameter (2313, low2);
    EXPECT_TRUE (waitToShow (multiShown, shows2)) << "the MULTI page does not show multi 2";
    EXPECT_EQ (host.getParameter (2312), high2);
    EXPECT_EQ (host.getParameter (2313), low2);
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_multi_from_host.png", editorWidth, editorHeight, rgb);
}
