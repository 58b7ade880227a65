#include <gtest/gtest.h>

#include "HostReports.h"
#include "HostedEditorSession.h"
#include "PngFile.h"
#include "model/ObjectBankStore.h"
#include "support/BankBlocks.h"
#include "support/ModelImages.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <map>
#include "model/ParameterTable.h"
#include "store/SafeWrite.h"

// What the editor and the host are told about the keyboard's link, through our VST 2 host with real
// pointer input and the emulated keyboard on its saved ports: its connection, the values of the
// programs it holds, and the host's change gestures.
namespace
{
    [[maybe_unused]] constexpr int editorWidth = HostedEditorSession::editorWidth, editorHeight = HostedEditorSession::editorHeight;

    // The tab bar at (16, 0), its tabs 12 down and 33 high: PROGRAM at 42, MIDI at 477.
    constexpr int tabY = 12 + 16;
    constexpr int programTabX = 16 + 42 + 48, midiTabX = 16 + 477 + 30;
    // The set-up overlay's OK button, (666, 350) and 50 x 18 on the overlay, which covers the editor.
    constexpr int setupOkX = 666 + 25, setupOkY = 350 + 9;

    // How wide the white text in a box of the picture is (from its leftmost to its rightmost column).
    int textWidth (const std::vector<unsigned char>& rgb, int left, int top, int width, int height)
    {
        int first = -1, last = -1;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
            {
                const auto* p = &rgb[(size_t) (y * editorWidth + x) * 3];
                if (p[0] > 160 && p[1] > 160 && p[2] > 160)
                {
                    first = first < 0 ? x : std::min (first, x);
                    last = std::max (last, x);
                }
            }
        return first < 0 ? 0 : last - first + 1;
    }

    // The set-up overlay's status line, centred in (20, 126, 400 x 14): "OFF-LINE" is about 55 pixels
    // wide, the model's "...: ON-LINE" well over 100.
    int overlayStatusWidth (const std::vector<unsigned char>& rgb)  { return textWidth (rgb, 20, 126, 400, 14); }

    bool isIdentityRequest (const testsupport::TranscriptLine& l)
    {
        return l.bytes == std::vector<uint8_t> { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
    }

    // The mixer page at (16, 64): a channel's strip 11 pixels in, 61 apart, its controls from 62 down.
    using Region = HostedEditorSession::Region;
    constexpr Region mixerControls (int channel) { return { 16 + 11 + 61 * channel, 64 + 62, 58, 565 }; }
    constexpr int levelSliderX (int channel) { return 16 + 11 + 61 * channel + 18 + 17; }
    constexpr int levelSliderY = 64 + 62 + 384 + 40;

    // What is drawn bright in a region (texts, knobs, the slider's cap), one level per pixel: 2 bright,
    // 0 dark, 1 between. The strips' brushed backgrounds differ from channel to channel, what is drawn
    // on them does not; only the edges of what is drawn blend with them.
    std::vector<uint8_t> brightParts (const std::vector<unsigned char>& rgb, Region r)
    {
        std::vector<uint8_t> out;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
            {
                const auto* p = &rgb[(size_t) (y * editorWidth + x) * 3];
                const int least = std::min ({ p[0], p[1], p[2] });
                out.push_back (least > 190 ? 2 : least < 120 ? 0 : 1);
            }
        return out;
    }

    // Whether two regions show the same things: no pixel bright in one and dark in the other.
    bool showAlike (const std::vector<unsigned char>& rgb, Region a, Region b)
    {
        const auto x = brightParts (rgb, a), y = brightParts (rgb, b);
        for (size_t i = 0; i < x.size() && i < y.size(); ++i)
            if (std::abs (x[i] - y[i]) == 2)
                return false;
        return x.size() == y.size();
    }

    // A program image whose common block holds nothing but the given bytes (common-block offsets).
    juce::MemoryBlock programWith (const std::map<int, uint8_t>& common)
    {
        auto image = modelimages::programImage (1, {}, {}, "Range Program");
        for (int k = 0; k < 133; ++k)
            if (k != 5 && k != 6 && k != 35)   // category, sub-category and layer count stay
                image[(size_t) (25 + k)] = 0;
        for (auto [k, v] : common)
            image[(size_t) (25 + k)] = v;
        return { image.data(), image.size() };
    }
}

class HostedLink : public HostedEditorSession
{
protected:
    bool capture()
    {
        x11.movePointer (restX, restY);
        host.idleFor (100);
        return x11.capture (host.editorParent(), editorWidth, editorHeight, rgb);
    }

    // Idles until the condition holds on a fresh picture (bounded); false when it never does.
    bool idleUntilPicture (const std::function<bool()>& condition)
    {
        x11.movePointer (restX, restY);
        for (int i = 0; i < 200; ++i)
        {
            host.idleFor (50);
            if (x11.capture (host.editorParent(), editorWidth, editorHeight, rgb) && condition())
                return true;
        }
        return false;
    }

    int identityRequests()
    {
        const auto lines = testsupport::readTranscript (transcript);
        return (int) std::count_if (lines.begin(), lines.end(), isIdentityRequest);
    }
};

// PROGRAM, then MIDI at once: the set-up overlay asks for the keyboard's identity while the input
// still pauses after the mode switch. The keyboard answers, and the overlay shows it ON-LINE, also once
// the pause is over.
TEST_F (HostedLink, TheSetUpShowsTheKeyboardOnLineRightAfterAModeSwitch)
{
    ASSERT_TRUE (host.idleUntil ([&] { return identityRequests() >= 1; }));
    // A loaded machine may take longer than the pause to draw and take the two clicks: such an
    // attempt asked outside the pause and proves nothing, so the overlay is closed and it is made again.
    constexpr juce::uint32 pauseMs = 2000;
    constexpr int attempts = 5;
    int asked = identityRequests();
    juce::uint32 switched = 0;
    bool withinThePause = false;
    for (int attempt = 0; attempt < attempts && ! withinThePause; ++attempt)
    {
        if (attempt > 0)
            ASSERT_TRUE (clickAt (setupOkX, setupOkY, 300));
        // Counted from before the switch, an upper bound of how far into the pause MIDI was clicked.
        switched = juce::Time::getMillisecondCounter();
        if (! clickAt (programTabX, tabY))
            OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
        ASSERT_TRUE (clickAt (midiTabX, tabY));
        withinThePause = juce::Time::getMillisecondCounter() - switched < pauseMs;

        // The overlay's request reached the keyboard, which answers at once.
        ASSERT_TRUE (host.idleUntil ([&] { return identityRequests() >= asked + 1; }));
        asked = identityRequests();
    }
    ASSERT_TRUE (withinThePause) << "no attempt of " << attempts << " clicked MIDI within the pause";

    // Past the end of the mode switch's pause: what the overlay shows then stays.
    while (juce::Time::getMillisecondCounter() - switched < pauseMs + 500)
        host.idleFor (50);
    EXPECT_TRUE (idleUntilPicture ([&] { return overlayStatusWidth (rgb) > 100; }))
        << "the overlay shows the keyboard OFF-LINE (a status line " << overlayStatusWidth (rgb) << " pixels wide)";
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_setup_after_mode_switch.png", editorWidth, editorHeight, rgb);
    EXPECT_EQ (identityRequests(), asked) << "nothing asked again";
}

// The program bank as an earlier session kept it after receiving the programs from the keyboard.
class HostedLinkBank : public HostedLink
{
protected:
    virtual std::map<int, juce::MemoryBlock> programs() = 0;

    void SetUp() override
    {
        SafeWrite::writeBlockToFile (testsupport::makeBankBlock (138, programs(), 8191), home.folder().programDataFile());
        HostedLink::SetUp();
    }

    void selectProgram (int channel, int program)
    {
        host.setParameter (ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), (float) (program / 128) / 63.0f);
        host.setParameter (ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow), (float) (program % 128) / 127.0f);
    }

    // The programs the keyboard was sent for the channel since the transcript's line `from`, in order.
    std::vector<int> programsSelected (int channel, size_t from)
    {
        std::vector<int> selected;
        const auto lines = testsupport::readTranscript (transcript);
        for (size_t i = from; i < lines.size(); ++i)
        {
            const auto& b = lines[i].bytes;
            if (b.size() == 10 && b[0] == 0xF0 && b[5] == 0x20 && b[6] == channel)
                selected.push_back (b[7] * 128 + b[8]);
        }
        return selected;
    }
};

// A program whose bytes lie beyond their entries' ranges (level 27 dB, Aux 1 send 116, insert chain
// 59117) shows on the mixer and to the host exactly as a program holding the ends of those ranges
// (24 dB, 100, 8192) does: the values are clamped to their entries' ranges wherever they come from.
class HostedLinkRanges : public HostedLinkBank
{
protected:
    // Program 2 with the values beyond their ranges, program 3 with the ends of the ranges.
    std::map<int, juce::MemoryBlock> programs() override
    {
        return { { 1, programWith ({}) },
                 { 2, programWith ({ { 55, 27 }, { 86, 116 }, { 84, 0xE6 }, { 85, 0xED } }) },
                 { 3, programWith ({ { 55, 24 }, { 86, 100 }, { 84, 0x20 }, { 85, 0x00 } }) } };
    }
};

TEST_F (HostedLinkRanges, AProgramsValuesBeyondTheirRangesShowAtTheirEnds)
{
    if (IsSkipped())
        return;
    ASSERT_TRUE (capture());
    ASSERT_TRUE (showAlike (rgb, mixerControls (0), mixerControls (1))) << "two strips of program 1 look alike";

    // Each channel's level text changes once its program is in place.
    const auto levelBefore = host.parameterDisplay (10);
    selectProgram (0, 2);
    selectProgram (1, 3);
    ASSERT_TRUE (host.idleUntil ([&] { return host.parameterDisplay (10) != levelBefore && host.parameterDisplay (16 + 10) != levelBefore; }));

    // The host reads the same values and texts from both channels.
    for (int entry : { 0, 4, 10 })
    {
        SCOPED_TRACE (entry);
        EXPECT_EQ (host.parameterDisplay (entry), host.parameterDisplay (16 + entry));
        EXPECT_EQ (host.getParameter (entry), host.getParameter (16 + entry));
    }
    // The strips look alike: the level's thumb sits at the top of its track, the texts are the ends'.
    EXPECT_TRUE (idleUntilPicture ([&] { return showAlike (rgb, mixerControls (0), mixerControls (1)); }))
        << "the strip of the program beyond the ranges differs from the one at their ends";
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_mixer_clamped.png", editorWidth, editorHeight, rgb);
}

// Programs a strip tells apart by their level: 1 at 0 dB, 2 at +12 dB, 3 at -30 dB.
class HostedLinkLevels : public HostedLinkBank
{
protected:
    std::map<int, juce::MemoryBlock> programs() override
    {
        return { { 1, programWith ({}) }, { 2, programWith ({ { 55, 12 } }) }, { 3, programWith ({ { 55, (uint8_t) -30 } }) } };
    }
};

// The host writes a channel's low half twice, its idle between the two: the first write's select has
// gone to the keyboard, and its load waits for the editor's loop, which runs only after the second
// write. That older load changes nothing: the keyboard, the host's reads and the strip end on the
// second write's program. A second channel's select, loaded in the same pass of the loop, says when
// the older load has had its turn.
TEST_F (HostedLinkLevels, AProgramLoadedAfterTheHostWroteANewerOneChangesNothing)
{
    constexpr int channel = 0, witness = 1;
    const int low = ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow);
    const int level = ParameterTable::rowIndex (channel, ParameterTable::rowLevel);
    const int witnessLevel = ParameterTable::rowIndex (witness, ParameterTable::rowLevel);
    const auto levelRange = ParameterTable::rangeOf (level);
    const float minus30 = ParameterTable::normalise (-30, levelRange.minimum, levelRange.maximum);
    const auto lowOf = [] (int program) { return (float) (program % 128) / 127.0f; };
    ASSERT_NE (host.getParameter (witnessLevel), minus30);
    const auto from = testsupport::readTranscript (transcript).size();

    selectProgram (channel, 2);
    selectProgram (witness, 3);
    host.processSilence();           // both selects go; their loads wait for the editor's loop
    host.setParameter (low, lowOf (3));
    host.processesWhileIdling = false;
    ASSERT_TRUE (host.idleUntil ([&] { return host.getParameter (witnessLevel) == minus30; }));
    EXPECT_EQ (host.getParameter (low), lowOf (3)) << "the older load wrote its halves over the host's newer one";

    host.processesWhileIdling = true;
    host.idleUntil ([&] { return programsSelected (channel, from).size() >= 3; });
    // The second write's select goes at once and again at the program-select window's end.
    EXPECT_EQ (programsSelected (channel, from), (std::vector<int> { 2, 3, 3 }));
    EXPECT_EQ (host.getParameter (low), lowOf (3));
    EXPECT_EQ (host.getParameter (level), minus30);
    EXPECT_TRUE (idleUntilPicture ([&] { return showAlike (rgb, mixerControls (channel), mixerControls (witness)); }))
        << "the strip shows another program than the host's last";
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_program_written_again.png", editorWidth, editorHeight, rgb);
}

// Every change gesture the plug-in begins with the host ends: an edit with the pointer when the user
// lets go, a wheel turn once it settles, the reports of a host program change once they are quiet;
// begin and end alternate for each parameter, and every automated value lies inside its gesture.
TEST_F (HostedLink, EveryHostGestureEndsAndGesturesPair)
{
    constexpr int level3 = ParameterTable::rowIndex (2, ParameterTable::rowLevel), level4 = ParameterTable::rowIndex (3, ParameterTable::rowLevel);
    std::vector<VstTestHost::AutomationRecord> records;
    auto take = [&]
    {
        for (auto& r : host.takeAutomation())
            records.push_back (r);
    };
    auto count = [&] (int opcode, int index)
    {
        take();
        return (int) std::count_if (records.begin(), records.end(), [&] (auto& r) { return r.opcode == opcode && r.index == index; });
    };
    host.idleFor (300);
    take();

    // A drag of channel 3's level: the gesture holds while the button is down, however long.
    if (! x11.movePointer (levelSliderX (2), levelSliderY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    host.idleFor (100);
    x11.pressButton (true);
    host.idleFor (100);
    x11.movePointer (levelSliderX (2), levelSliderY + 10);
    ASSERT_TRUE (host.idleUntil ([&] { return count (audioMasterAutomate, level3) > 0; }));
    host.idleFor (3 * 500);
    EXPECT_EQ (count (audioMasterBeginEdit, level3), 1);
    EXPECT_EQ (count (audioMasterEndEdit, level3), 0) << "the gesture ended while the button was held";
    x11.pressButton (false);
    EXPECT_TRUE (host.idleUntil ([&] { return count (audioMasterEndEdit, level3) > 0; }))
        << "letting go did not end the gesture";

    // One notch of the wheel over channel 4's level: its gesture ends once the wheel rests.
    x11.movePointer (levelSliderX (3), levelSliderY);
    host.idleFor (100);
    x11.turnWheel (false);
    ASSERT_TRUE (host.idleUntil ([&] { return count (audioMasterAutomate, level4) > 0; }));
    EXPECT_TRUE (host.idleUntil ([&] { return count (audioMasterEndEdit, level4) > 0; }))
        << "the wheel's gesture never ended";

    // The host picks an arrangement: its reports (the mode, the channels' programs) end when quiet.
    x11.movePointer (restX, restY);
    host.setProgram (1);
    ASSERT_TRUE (host.idleUntil ([&] { return count (audioMasterAutomate, ParameterTable::playingMode) > 0; }));
    EXPECT_TRUE (host.idleUntil ([&]
    {
        take();
        std::map<int, int> open;
        for (const auto& r : records)
            open[r.index] += r.opcode == audioMasterBeginEdit ? 1 : r.opcode == audioMasterEndEdit ? -1 : 0;
        return std::all_of (open.begin(), open.end(), [] (auto& o) { return o.second == 0; });
    })) << "gestures stayed open while nothing changed";

    // Closing ends nothing more: no gesture was open.
    host.closeEditor();
    host.close();
    take();

    // The editor's gestures and the reports alike reach the host inside its blocks, as a host with
    // automation state only on its processing thread needs.
    std::map<int, bool> inGesture;
    for (const auto& r : records)
    {
        SCOPED_TRACE (r.index);
        EXPECT_TRUE (inABlockWhileTheHostProcessed (r)) << "opcode " << r.opcode << " outside the host's block, "
                                                        << r.msSinceBlock << " ms after one";
        if (r.opcode == audioMasterBeginEdit)
        {
            EXPECT_FALSE (inGesture[r.index]) << "begun twice";
            inGesture[r.index] = true;
        }
        else if (r.opcode == audioMasterEndEdit)
        {
            EXPECT_TRUE (inGesture[r.index]) << "ended without a begin";
            inGesture[r.index] = false;
        }
        else if (r.opcode == audioMasterAutomate)
        {
            EXPECT_TRUE (inGesture[r.index]) << "a value outside its gesture";
        }
    }
    for (const auto& [index, open] : inGesture)
        EXPECT_FALSE (open) << "still open: " << index;
}
