#include <gtest/gtest.h>

#include "HostedEditorSession.h"
#include "PngFile.h"
#include "model/ParameterTable.h"

#include <functional>

// What the pages show after the host changes the state they show, through our VST 2 host with real
// pointer input: each view is compared, pixel for pixel, with the same view when the same state was
// chosen in the editor itself, and the host's reads with the reads it had then.
namespace
{
    [[maybe_unused]] constexpr int editorWidth = HostedEditorSession::editorWidth, editorHeight = HostedEditorSession::editorHeight;

    using Region = HostedEditorSession::Region;

    // Editor positions at 1028 x 730. The tab bar at (16, 0): PROGRAM at 42, MULTI at 143, MIXER at
    // 252 (12 down, 33 high).
    constexpr Region programTab { 16 + 42, 12, 96, 33 }, multiTab { 16 + 143, 12, 96, 33 };
    constexpr int tabY = 12 + 16;
    constexpr int programTabX = 16 + 42 + 48, multiTabX = 16 + 143 + 48, mixerTabX = 16 + 252 + 45;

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
}

class HostedViews : public HostedEditorSession
{
protected:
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
        const int low = ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow);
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
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    ASSERT_TRUE (idleUntil ([&] { return host.getParameter (ParameterTable::playingMode) == 0.0f; }));
    ASSERT_TRUE (waitUntilLit (programTab, multiTab));
    ASSERT_TRUE (clickAt (multiTabX, tabY));
    ASSERT_TRUE (idleUntil ([&] { return host.getParameter (ParameterTable::playingMode) == 1.0f; }));
    ASSERT_TRUE (waitUntilLit (multiTab, programTab));

    // The host switches the mode: the tab of the mode it reads is the lit one.
    host.setParameter (ParameterTable::playingMode, 0.0f);
    EXPECT_EQ (host.getParameter (ParameterTable::playingMode), 0.0f);
    EXPECT_TRUE (waitUntilLit (programTab, multiTab)) << "PROGRAM is not lit after the host chose program mode";
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_mode_from_host.png", editorWidth, editorHeight, rgb);

    host.setParameter (ParameterTable::playingMode, 1.0f);
    EXPECT_EQ (host.getParameter (ParameterTable::playingMode), 1.0f);
    EXPECT_TRUE (waitUntilLit (multiTab, programTab)) << "MULTI is not lit after the host chose multi mode";
}

TEST_F (HostedViews, AProgramTheHostSelectsShowsOnEveryViewAndStays)
{
    constexpr int channel = 2;   // channel 3
    const int high = ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), low = ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow);
    constexpr int drawbar = ParameterTable::controllerIndex (channel, 13);

    // "Full Drawbars" (11) chosen in the editor: the mixer's strip and the host's reads then.
    if (! clickAt (programTabX, tabY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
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
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    host.idleFor (200);
    host.takeAutomation();
    ASSERT_TRUE (clickAt (multiRowX, multiRowY (1)));
    ASSERT_TRUE (waitForAutomation (ParameterTable::multiLow));
    const auto shows2 = look (multiShown);
    const float high2 = host.getParameter (ParameterTable::multiHigh), low2 = host.getParameter (ParameterTable::multiLow);

    ASSERT_TRUE (clickAt (multiRowX, multiRowY (4)));
    ASSERT_TRUE (waitForAutomation (ParameterTable::multiLow));
    const auto shows5 = look (multiShown);
    ASSERT_FALSE (shows2.empty());
    ASSERT_NE (shows2, shows5);
    ASSERT_NE (host.getParameter (ParameterTable::multiLow), low2);

    // The host makes multi 2 current again: the page shows it and its zones within a refresh.
    host.setParameter (ParameterTable::multiHigh, high2);
    host.setParameter (ParameterTable::multiLow, low2);
    EXPECT_TRUE (waitToShow (multiShown, shows2)) << "the MULTI page does not show multi 2";
    EXPECT_EQ (host.getParameter (ParameterTable::multiHigh), high2);
    EXPECT_EQ (host.getParameter (ParameterTable::multiLow), low2);
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_multi_from_host.png", editorWidth, editorHeight, rgb);
}

//======================================================================================================
// The pages and lists show what the keyboard holds, whoever changed it and whichever page or editor
// was there when it changed.
namespace
{
    // The MULTI page's zone rows at (290, 174): row i's key-range keyboard at (206, 28 i + 11),
    // 341 x 14; its "+" key at (709, 125), 48 x 34.
    constexpr int zoneKeysX = 16 + 290 + 206;
    constexpr int zoneKeysY (int row) { return 64 + 174 + 28 * row + 11 + 7; }
    constexpr int multiPlusX = 16 + 709 + 24, multiPlusY = 64 + 125 + 17;
    // The program browser's "+" key, and the program display where it sits over the browser.
    constexpr int programPlusX = pageX + 709 + 24, programPlusY = pageY + 125 + 17;
    constexpr Region displayOverBrowser { pageX + 360, pageY + 22, 280, 150 };
    // CONTROLS at 347 on the tab bar, KEYS at 542; CONTROLS' display of channel 1 at (23, 450) of
    // its page, 230 x 80; the strip's modulation wheel 136 into the strip at the editor's foot.
    constexpr int controlsTabX = 16 + 347 + 45, keysTabX = 16 + 542 + 30;
    constexpr Region controlsDisplay1 { 16 + 23, 64 + 450, 129, 45 };
    constexpr int modWheelX = 16 + 136 + 15, modWheelY = 730 - 172 + 45 + 80;

    // A zone edit as the keyboard receives it: controllers 110..114 address it, 118 and 119 carry
    // the value plus 8192, on MIDI channel 1.
    struct ZoneEdit
    {
        int zone, address, value;
        bool operator== (const ZoneEdit&) const = default;
    };

    std::ostream& operator<< (std::ostream& os, const ZoneEdit& e)
    {
        return os << "{zone " << e.zone << " @" << e.address << " = " << e.value << "}";
    }

    // The zone edits among the keyboard's messages, from its message number `from` on.
    std::vector<ZoneEdit> zoneEdits (const juce::File& transcript, size_t from = 0)
    {
        std::vector<ZoneEdit> edits;
        const auto lines = testsupport::readTranscript (transcript);
        int zone = -1, address = -1, high = -1;
        for (size_t n = from; n < lines.size(); ++n)
            for (size_t i = 0; i + 2 < lines[n].bytes.size(); i += 3)
            {
                const auto* m = &lines[n].bytes[i];
                if (m[0] != 0xB0)
                    continue;
                if (m[1] == 111) zone = m[2];
                if (m[1] == 114) address = m[2];
                if (m[1] == 118) high = m[2];
                if (m[1] == 119 && high >= 0)
                    edits.push_back ({ zone, address, high * 128 + m[2] - 8192 });
            }
        return edits;
    }

    // The keyboard's program selection for a channel, and its multi selection.
    std::vector<uint8_t> programSelect (int channel, int program)
    {
        return { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x20, (uint8_t) channel, (uint8_t) (program >> 7), (uint8_t) (program & 0x7F), 0xF7 };
    }
    std::vector<uint8_t> multiSelect (int multi)  { return { 0xF0, 0x07, 0x46, 0x01, 0x00, 0x11, (uint8_t) (multi >> 7), (uint8_t) (multi & 0x7F), 0xF7 }; }

    size_t transcriptLength (const juce::File& transcript)  { return testsupport::readTranscript (transcript).size(); }

    bool transcriptHas (const juce::File& transcript, const std::vector<uint8_t>& message, size_t from = 0)
    {
        const auto lines = testsupport::readTranscript (transcript);
        for (size_t n = from; n < lines.size(); ++n)
            for (size_t i = 0; i + message.size() <= lines[n].bytes.size(); i += 3)
                if (std::equal (message.begin(), message.end(), lines[n].bytes.begin() + (std::ptrdiff_t) i))
                    return true;
        return false;
    }
}

class HostedPagesFollow : public HostedViews
{
protected:
    // Idles until the region shows something else than it did (bounded).
    bool waitToChange (Region r, const std::vector<unsigned char>& before)
    {
        x11.movePointer (restX, restY);
        for (int i = 0; i < 100; ++i)
        {
            host.idleFor (50);
            if (x11.capture (host.editorParent(), editorWidth, editorHeight, rgb) && crop (rgb, r) != before)
                return true;
        }
        return false;
    }

    // A press at (x, y), a move by (dx, dy) in steps of a few pixels, and the release.
    void dragBy (int x, int y, int dx, int dy)
    {
        x11.movePointer (x, y);
        host.idleFor (50);
        x11.pressButton (true);
        host.idleFor (50);
        const int steps = 8;
        for (int s = 1; s <= steps; ++s)
        {
            x11.movePointer (x + dx * s / steps, y + dy * s / steps);
            host.idleFor (30);
        }
        host.idleFor (50);
        x11.pressButton (false);
        host.idleFor (100);
    }

    bool reopenEditor()
    {
        host.closeEditor();
        host.idleFor (100);
        return host.openEditor (x11) && ! hostededitor::firstPicture (host, x11).empty();
    }

    // Chooses the multi in the list row with the pointer; false when the host was not told.
    bool chooseMultiRow (int row)
    {
        host.takeAutomation();
        return clickAt (multiRowX, multiRowY (row)) && waitForAutomation (ParameterTable::multiLow);
    }

    static float normal (int raw, int maximum)  { return ParameterTable::normalise (raw, 0, maximum); }
};

TEST_F (HostedPagesFollow, ANewEditorsMultiPageShowsTheCurrentMultiAndOnlyItsRowsSend)
{
    // Multi 4 "Band Setup" (list row 3) splits the keys in eight zones of 16 notes each.
    if (! clickAt (multiTabX, tabY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    host.idleFor (200);
    ASSERT_TRUE (chooseMultiRow (3));
    const auto shows4 = look (multiShown);
    const float high4 = host.getParameter (ParameterTable::multiHigh), low4 = host.getParameter (ParameterTable::multiLow);
    EXPECT_EQ (low4, normal (4, 127));

    // A new editor: its MULTI page shows multi 4 as the last one did; the host still reads multi 4.
    ASSERT_TRUE (reopenEditor());
    ASSERT_TRUE (clickAt (multiTabX, tabY));
    EXPECT_TRUE (waitToShow (multiShown, shows4)) << "the new editor's MULTI page does not show multi 4";
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_multi_after_reopen.png", editorWidth, editorHeight, rgb);
    EXPECT_EQ (host.getParameter (ParameterTable::multiHigh), high4);
    EXPECT_EQ (host.getParameter (ParameterTable::multiLow), low4);

    // A click on zone 2's keys sends that zone's own range, 16..31, to the keyboard's current multi;
    // row 10 shows no zone of multi 4, and a click there sends nothing.
    const auto from = transcriptLength (transcript);
    ASSERT_TRUE (clickAt (zoneKeysX + 100, zoneKeysY (1)));
    ASSERT_TRUE (host.idleUntil ([&] { return zoneEdits (transcript, from).size() >= 2; }));
    ASSERT_TRUE (clickAt (zoneKeysX + 100, zoneKeysY (9)));
    host.idleFor (300);
    EXPECT_EQ (zoneEdits (transcript, from), (std::vector<ZoneEdit> { { 1, 15, 16 }, { 1, 16, 31 } }));
    EXPECT_EQ (host.getParameter (ParameterTable::multiLow), low4);
}

TEST_F (HostedPagesFollow, AZoneEditStaysOnThePageWhenTheSameMultiIsChosenAgain)
{
    if (! clickAt (multiTabX, tabY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    host.idleFor (200);
    ASSERT_TRUE (chooseMultiRow (3));
    const auto stored = look (multiShown);

    // Zone 1 (0..15) dragged 27 pixels right: ten notes up, 10..25; the keyboard gets the range.
    const auto from = transcriptLength (transcript);
    dragBy (zoneKeysX + 20, zoneKeysY (0), 27, 0);
    ASSERT_TRUE (host.idleUntil ([&] {
        const auto e = zoneEdits (transcript, from);
        return e.size() >= 2 && e[e.size() - 2] == ZoneEdit { 0, 15, 10 } && e.back() == ZoneEdit { 0, 16, 25 };
    }));
    const auto edited = look (multiShown);
    ASSERT_NE (edited, stored);

    // Multi 4 chosen again in the list: the keyboard holds the edited zone, and so does the page;
    // nothing is sent to take it back.
    const auto sent = zoneEdits (transcript).size();
    ASSERT_TRUE (chooseMultiRow (3));
    host.idleFor (300);
    EXPECT_EQ (look (multiShown), edited) << "the page no longer shows the zone the keyboard holds";
    EXPECT_EQ (zoneEdits (transcript).size(), sent);

    // A new editor shows the edited zone too.
    ASSERT_TRUE (reopenEditor());
    ASSERT_TRUE (clickAt (multiTabX, tabY));
    EXPECT_TRUE (waitToShow (multiShown, edited)) << "the new editor shows the stored zone, not the keyboard's";
}

TEST_F (HostedPagesFollow, TheListsStepFromTheProgramAndMultiTheHostChose)
{
    constexpr int high = 14, low = 15;   // channel 1's program halves

    // Program 3 "Layered Grand" (row 2 of the browser) chosen on channel 1's program page.
    if (! clickAt (programTabX, tabY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    host.idleFor (300);
    clickAt (displayX, displayY);
    host.takeAutomation();
    ASSERT_TRUE (clickAt (programRowX, programRowY (2)));
    ASSERT_TRUE (waitForAutomation (low));
    ASSERT_EQ (host.getParameter (low), normal (3, 127));
    const auto shows3 = look (displayOverBrowser);

    // The host selects program 11; once the page shows it, "+" steps to program 12.
    host.setParameter (high, 0.0f);
    host.setParameter (low, normal (11, 127));
    ASSERT_TRUE (waitToChange (displayOverBrowser, shows3));
    auto from = transcriptLength (transcript);
    host.takeAutomation();
    ASSERT_TRUE (clickAt (programPlusX, programPlusY));
    ASSERT_TRUE (waitForAutomation (low));
    EXPECT_EQ (host.getParameter (low), normal (12, 127)) << host.parameterDisplay (low);
    EXPECT_TRUE (host.idleUntil ([&] { return transcriptHas (transcript, programSelect (0, 12), from); }));

    // Multi 4 chosen on the MULTI page; the host makes multi 5 current; "+" steps to multi 6.
    ASSERT_TRUE (clickAt (multiTabX, tabY));
    host.idleFor (200);
    ASSERT_TRUE (chooseMultiRow (3));
    const auto shows4 = look (multiShown);
    host.setParameter (ParameterTable::multiHigh, 0.0f);
    host.setParameter (ParameterTable::multiLow, normal (5, 127));
    ASSERT_TRUE (waitToChange (multiShown, shows4));
    host.takeAutomation();
    from = transcriptLength (transcript);
    ASSERT_TRUE (clickAt (multiPlusX, multiPlusY));
    ASSERT_TRUE (waitForAutomation (ParameterTable::multiLow));
    EXPECT_EQ (host.getParameter (ParameterTable::multiLow), normal (6, 127));
    EXPECT_TRUE (host.idleUntil ([&] { return transcriptHas (transcript, multiSelect (6), from); }));
}

TEST_F (HostedPagesFollow, ControlsShowsTheWheelMovedWhileAnotherPageWasShown)
{
    // The strip's modulation wheel dragged 40 pixels up is 40; CONTROLS' display 1 shows it when
    // the wheel moves while the page is shown. The strip is hidden for each look: it covers the
    // display's foot.
    if (! clickAt (controlsTabX, tabY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    const auto wheelTo = [&] (int dy, uint8_t value)
    {
        const auto from = transcriptLength (transcript);
        clickAt (keysTabX, tabY);
        dragBy (modWheelX, modWheelY, 0, dy);
        const bool sent = host.idleUntil ([&] { return transcriptHas (transcript, { 0xB0, 1, value }, from); });
        clickAt (keysTabX, tabY);
        return sent;
    };
    ASSERT_TRUE (wheelTo (-40, 40));
    const auto at40 = look (controlsDisplay1);
    ASSERT_TRUE (wheelTo (40, 0));
    ASSERT_NE (look (controlsDisplay1), at40);

    // The same move on the mixer page; CONTROLS then shows the wheel at 40.
    ASSERT_TRUE (clickAt (mixerTabX, tabY));
    ASSERT_TRUE (wheelTo (-40, 40));
    ASSERT_TRUE (clickAt (controlsTabX, tabY));
    EXPECT_TRUE (waitToShow (controlsDisplay1, at40)) << "CONTROLS' display 1 does not show the wheel at 40";
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_controls_wheel.png", editorWidth, editorHeight, rgb);
}
