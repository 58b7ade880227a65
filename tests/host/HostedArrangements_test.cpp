#include <gtest/gtest.h>

#include "HostedEditorSession.h"
#include "PngFile.h"
#include "model/ParameterTable.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <functional>
#include <string>

// Arrangements applied through our VST 2 host (a program change, a program chunk) with the editor
// open and the emulated keyboard on its ports: after each step the keyboard's transcript, the host's
// reads and the page on screen agree, across a save and a reload into a new instance.
namespace
{
    [[maybe_unused]] constexpr int editorWidth = HostedEditorSession::editorWidth, editorHeight = HostedEditorSession::editorHeight;

    using Region = HostedEditorSession::Region;

    // Editor positions at 1028 x 730: the tab bar's PROGRAM and MULTI tabs; the page area; the MULTI
    // page's list rows (34 high), its multi (display and zone rows) and its keypad.
    constexpr Region programTab { 16 + 42, 12, 96, 33 }, multiTab { 16 + 143, 12, 96, 33 };
    constexpr int tabY = 12 + 16, programTabX = 16 + 42 + 48, multiTabX = 16 + 143 + 48;
    constexpr Region pageArea { 16, 64, 996, 646 };
    constexpr int multiRowX = 16 + 24 + 60;
    constexpr int multiRowY (int row) { return 64 + 24 + 34 * row + 17; }
    constexpr Region multiShown { 16 + 290, 64 + 16, 670, 618 };
    constexpr Region multiKeypad { 660, 84, 310, 140 };

    constexpr int programChunkRecord = 27;   // the record's place in the program chunk

    // What the keyboard was told to do, in the order it received it: "mode m" (the addressed edit of
    // the playing mode), "multi n" (the global value) and "program ch n" (a channel's program select).
    // The ports' 100 ms window for program selects may send the first one of a burst again when the
    // window ends; the same select twice in a row counts once.
    std::vector<std::string> keyboardSteps (const juce::File& transcript)
    {
        std::vector<std::vector<uint8_t>> lines;
        for (auto& l : testsupport::readTranscript (transcript))
            if (! l.bytes.empty() && l.bytes[0] < 0xF8)   // real-time bytes go beside
                lines.push_back (std::move (l.bytes));

        const std::vector<std::vector<uint8_t>> modeAddress {
            { 0xB0, 110, 12 }, { 0xB0, 111, 0 }, { 0xB0, 112, 0 }, { 0xB0, 113, 0 }, { 0xB0, 114, 11 }, { 0xB0, 118, 64 } };
        std::vector<std::string> steps;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto& b = lines[i];
            if (b.size() == 9 && b[0] == 0xF0 && b[5] == 0x11)
                steps.push_back ("multi " + std::to_string (b[6] * 128 + b[7]));
            else if (b.size() == 10 && b[0] == 0xF0 && b[5] == 0x20)
            {
                const auto select = "program " + std::to_string (b[6]) + " " + std::to_string (b[7] * 128 + b[8]);
                if (steps.empty() || steps.back() != select)
                    steps.push_back (select);
            }
            else if (i + 6 < lines.size() && std::equal (modeAddress.begin(), modeAddress.end(), lines.begin() + (long) i)
                     && lines[i + 6].size() == 3 && lines[i + 6][0] == 0xB0 && lines[i + 6][1] == 119)
            {
                steps.push_back ("mode " + std::to_string (lines[i + 6][2]));
                i += 6;
            }
        }
        return steps;
    }

    // The record field of a program chunk: a 16-bit value or a byte.
    int chunkWord (const std::vector<uint8_t>& chunk, int offset)  { return chunk[(size_t) (programChunkRecord + offset)] * 256 + chunk[(size_t) (programChunkRecord + offset + 1)]; }
    int chunkByte (const std::vector<uint8_t>& chunk, int offset)  { return chunk[(size_t) (programChunkRecord + offset)]; }

    // The steps an arrangement held in a program chunk gives: its mode, in MULTI mode its multi, then
    // its channels' programs (the option to send them is on in the default settings).
    std::vector<std::string> stepsOf (const std::vector<uint8_t>& chunk)
    {
        const int mode = chunkByte (chunk, 58);
        std::vector<std::string> steps { "mode " + std::to_string (mode) };
        if (mode == 2)
            steps.push_back ("multi " + std::to_string (chunkWord (chunk, 56)));
        for (int ch = 0; ch < 16; ++ch)
            steps.push_back ("program " + std::to_string (ch) + " " + std::to_string (chunkWord (chunk, 24 + 2 * ch)));
        return steps;
    }

    float norm (int index, int raw)
    {
        return ParameterTable::normalise (raw, ParameterTable::rangeOf (index).minimum, ParameterTable::rangeOf (index).maximum);
    }
}

class HostedArrangements : public HostedEditorSession
{
protected:
    // Idles until one tab is lit and the other not (bounded).
    bool waitUntilLit (Region tab, Region other)
    {
        x11.movePointer (restX, restY);
        return host.idleUntil ([&]
        {
            return x11.capture (host.editorParent(), editorWidth, editorHeight, rgb)
                && blueness (tab) > 2 * blueness (other) + 50;
        }, testsupport::waitBoundMs);
    }

    bool idleUntil (const std::function<bool()>& condition)
    {
        return host.idleUntil (condition, testsupport::waitBoundMs);
    }

    // The keyboard's steps from the mark on, once it has received as many as expected and a while
    // longer for anything that should not come.
    std::vector<std::string> stepsSince (size_t mark, size_t expected)
    {
        idleUntil ([&] { return keyboardSteps (transcript).size() >= mark + expected; });
        host.idleFor (300);
        const auto all = keyboardSteps (transcript);
        return { all.begin() + (long) std::min (mark, all.size()), all.end() };
    }

    // The host reads the mode and the multi, whole and in halves, as the chunk holds them.
    void expectHostReads (const std::vector<uint8_t>& chunk)
    {
        const int multi = chunkWord (chunk, 56);
        EXPECT_EQ (host.getParameter (ParameterTable::playingMode), norm (ParameterTable::playingMode, chunkByte (chunk, 58)));
        EXPECT_EQ (host.getParameter (ParameterTable::currentMulti), norm (ParameterTable::currentMulti, multi));
        EXPECT_EQ (host.getParameter (ParameterTable::multiHigh), norm (ParameterTable::multiHigh, multi / 128));
        EXPECT_EQ (host.getParameter (ParameterTable::multiLow), norm (ParameterTable::multiLow, multi % 128));
    }
};

TEST_F (HostedArrangements, AnArrangementPutsTheKeyboardInItsModeAndMultiAndShowsItsPage)
{
    // A PROGRAM-mode arrangement (the first preset) and its page as PROGRAM shows it.
    host.setProgram (0);
    const auto edm = host.getChunk (1);
    ASSERT_EQ (edm.size(), 327u);
    ASSERT_EQ (chunkByte (edm, 58), 1);
    if (! clickAt (programTabX, tabY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    ASSERT_TRUE (waitUntilLit (programTab, multiTab));
    const auto programPage = look (pageArea);

    // MULTI on the tab bar, then multi 5 on its page: the keyboard plays multi 5 in MULTI mode.
    auto mark = keyboardSteps (transcript).size();
    ASSERT_TRUE (clickAt (multiTabX, tabY));
    ASSERT_TRUE (clickAt (multiRowX, multiRowY (4)));
    EXPECT_EQ (stepsSince (mark, 2), (std::vector<std::string> { "mode 2", "multi 5" }));
    ASSERT_TRUE (waitUntilLit (multiTab, programTab));
    const auto multi5 = look (multiShown);

    // The host picks the PROGRAM-mode arrangement: the keyboard leaves MULTI before the programs come,
    // the host reads it, PROGRAM is lit and its page is up.
    mark = keyboardSteps (transcript).size();
    host.setProgram (0);
    EXPECT_EQ (stepsSince (mark, 17), stepsOf (edm));
    EXPECT_TRUE (waitUntilLit (programTab, multiTab)) << "PROGRAM is not lit";
    EXPECT_TRUE (waitToShow (pageArea, programPage)) << "the program page is not shown";
    expectHostReads (host.getChunk (1));
    EXPECT_EQ (host.getChunk (1), edm);

    // A MULTI-mode chunk for multi 5 loaded while the program page is shown: the keyboard goes to
    // MULTI, makes multi 5 current, then takes the programs; MULTI is lit and the page shows multi 5.
    auto multiChunk = edm;
    multiChunk[(size_t) programChunkRecord + 56] = 0;
    multiChunk[(size_t) programChunkRecord + 57] = 5;
    multiChunk[(size_t) programChunkRecord + 58] = 2;
    mark = keyboardSteps (transcript).size();
    host.setChunk (1, multiChunk);
    EXPECT_EQ (stepsSince (mark, 18), stepsOf (multiChunk));
    EXPECT_TRUE (waitUntilLit (multiTab, programTab)) << "MULTI is not lit";
    EXPECT_TRUE (waitToShow (multiShown, multi5)) << "the MULTI page does not show multi 5";
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_arrangement_multi_chunk.png", editorWidth, editorHeight, rgb);
    expectHostReads (multiChunk);
    EXPECT_EQ (host.getChunk (1), multiChunk);
}

TEST_F (HostedArrangements, TheMultiChosenOnThePageOrByTheHostIsSavedAndRestoredInANewInstance)
{
    // Multi 5 chosen on the MULTI page: the arrangement holds it.
    if (! clickAt (multiTabX, tabY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    auto mark = keyboardSteps (transcript).size();
    ASSERT_TRUE (clickAt (multiRowX, multiRowY (4)));
    EXPECT_EQ (stepsSince (mark, 1), (std::vector<std::string> { "multi 5" }));
    const auto keypad = look (multiKeypad);
    auto chunk = host.getChunk (1);
    ASSERT_EQ (chunk.size(), 327u);
    EXPECT_EQ (chunkWord (chunk, 56), 5) << "the saved arrangement holds another multi";
    EXPECT_EQ (chunkByte (chunk, 58), 2);
    expectHostReads (chunk);

    // Multi 7 chosen by the host through the halves: the same.
    mark = keyboardSteps (transcript).size();
    host.setParameter (ParameterTable::multiLow, norm (ParameterTable::multiLow, 7));
    EXPECT_EQ (stepsSince (mark, 1), (std::vector<std::string> { "multi 7" }));
    chunk = host.getChunk (1);
    EXPECT_EQ (chunkWord (chunk, 56), 7) << "the saved arrangement holds another multi";
    expectHostReads (chunk);

    // Multi 5 again on the page; the project is saved, and reloaded into a new instance: the keyboard
    // goes to MULTI and multi 5, the host reads them, MULTI is lit and the MULTI page is up.
    ASSERT_TRUE (clickAt (multiRowX, multiRowY (4)));
    ASSERT_TRUE (idleUntil ([&] { return chunkWord (host.getChunk (1), 56) == 5; }));
    const auto saved = host.getChunk (1);
    host.closeEditor();
    host.suspend();
    host.unload();

    ASSERT_TRUE (openHostedEditorOnEmulatedPorts (host, x11));
    ASSERT_TRUE (waitUntilLit (programTab, multiTab));
    mark = keyboardSteps (transcript).size();
    host.setChunk (1, saved);
    EXPECT_EQ (stepsSince (mark, 18), stepsOf (saved));
    EXPECT_TRUE (waitUntilLit (multiTab, programTab)) << "MULTI is not lit";
    EXPECT_TRUE (waitToShow (multiKeypad, keypad)) << "the MULTI page is not shown";
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_arrangement_reloaded.png", editorWidth, editorHeight, rgb);
    expectHostReads (saved);
    EXPECT_EQ (host.getChunk (1), saved);
}

//======================================================================================================
// A program that our banks do not hold has no name: the channel's plate and its program page show
// the number alone, as the host's text does, and its strip's category plate shows no category.
namespace
{
    // The mixer's channel plates (page at (16, 64), 11 pixels in, 61 apart, 58 x 44 from 18 down): the
    // number line on top, the name's two lines below it. The strips' category plates at their foot.
    constexpr int plateX (int channel) { return 16 + 11 + 61 * channel; }
    constexpr Region plateName (int channel)     { return { plateX (channel) + 4, 64 + 18 + 16, 54, 26 }; }
    constexpr Region categoryPlate (int channel) { return { plateX (channel) + 2, 64 + 62 + 582 - 18 + 2, 54, 14 }; }
    constexpr int plateY = 64 + 18 + 22, mixerTabX = 16 + 252 + 45;
    // The program page's display (at (10, 10) of the page at (16, 126), its panel of 212 x 103
    // centred in 280 x 150): the name's line right of the number.
    constexpr Region displayName { 16 + 10 + 34 + 48, 126 + 10 + 23 + 26, 200, 22 };

    // A pixel as bright as the plates' and the display's text (their artwork stays darker).
    bool isText (const unsigned char* p)  { return p[0] > 0xb0 && p[1] > 0xb0 && p[2] > 0xb0; }

    // The rows of a region that hold text: none for no text, one or two for a line of dashes.
    int textRows (const std::vector<unsigned char>& region, int width)
    {
        int rows = 0;
        for (size_t row = 0; row < region.size() / (size_t) (width * 3); ++row)
        {
            bool any = false;
            for (int x = 0; x < width; ++x)
                any = any || isText (&region[(row * (size_t) width + (size_t) x) * 3]);
            rows += any ? 1 : 0;
        }
        return rows;
    }

    // The host's text of a program entry is the number, a blank and the name: whether a name follows.
    bool namedByHost (const std::string& text)
    {
        const auto blank = text.find (' ');
        return blank != std::string::npos && text.find_first_not_of (' ', blank) != std::string::npos;
    }
}

TEST_F (HostedArrangements, AProgramOurBanksDoNotHoldShowsItsNumberAloneAsTheHostDoes)
{
    // The first preset arrangement, then the mixer page with every channel's plate and strip.
    if (! clickAt (mixerTabX, tabY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    const auto mark = keyboardSteps (transcript).size();
    host.setProgram (0);
    const auto edm = host.getChunk (1);
    ASSERT_EQ (stepsSince (mark, 17), stepsOf (edm));
    ASSERT_TRUE (clickAt (mixerTabX, tabY));
    host.idleFor (300);
    const auto mixer = look ({ 0, 0, editorWidth, editorHeight });
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_arrangement_absent_programs.png", editorWidth, editorHeight, rgb);

    int absent = 0, named = 0;
    for (int ch = 0; ch < 16; ++ch)
    {
        const auto text = host.parameterDisplay (ParameterTable::rowIndex (ch, ParameterTable::rowProgram));
        SCOPED_TRACE ("channel " + std::to_string (ch + 1) + ": the host reads \"" + text + "\"");
        ASSERT_EQ (text.rfind (std::to_string (chunkWord (edm, 24 + 2 * ch)) + " ", 0), 0u);
        const bool hostNames = namedByHost (text);
        (hostNames ? named : absent) += 1;
        const auto name = crop (mixer, plateName (ch));
        EXPECT_EQ (textRows (name, plateName (ch).w) > 0, hostNames) << "the plate's name lines";
        if (! hostNames)
        {
            const int categoryRows = textRows (crop (mixer, categoryPlate (ch)), categoryPlate (ch).w);
            EXPECT_TRUE (categoryRows > 0 && categoryRows <= 2) << "the category plate shows a category (" << categoryRows << " rows of text)";
        }
    }
    ASSERT_GT (absent, 0) << "the first preset should name programs our banks lack";
    ASSERT_GT (named, 0);

    // Channel 2's program page (54, which the banks lack), then channel 1's (36, which they hold).
    for (int ch : { 1, 0 })
    {
        ASSERT_TRUE (clickAt (plateX (ch) + 29, plateY));
        host.idleFor (300);
        const auto name = look (displayName);
        writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_program_page_of_preset_" + std::to_string (ch + 1) + ".png", editorWidth, editorHeight, rgb);
        EXPECT_EQ (textRows (name, displayName.w) > 0, namedByHost (host.parameterDisplay (ParameterTable::rowIndex (ch, ParameterTable::rowProgram))))
            << "channel " << ch + 1 << "'s program page";
        ASSERT_TRUE (clickAt (mixerTabX, tabY));
    }
}
