#include <gtest/gtest.h>

#include "HostedEditorSession.h"
#include "PngFile.h"

#include <algorithm>
#include "model/ParameterTable.h"

// A program chosen on a channel's program page with the pointer, through our VST 2 host: the host
// is told the program's two halves and the emulated keyboard gets the channel's program select.
namespace
{
    // Editor positions at 1028 x 730: the mixer's channel buttons (page at (16, 64), buttons 11
    // pixels in, 61 apart, 58 x 44 from 18 down); the program page below the mixer strip at
    // (16, 126) with its display at (10, 10), 280 x 150; the browser's category buttons and its list
    // rows (34 high from the page's top-left).
    constexpr int channelButtonX (int channel) { return 16 + 11 + 61 * channel + 29; }
    constexpr int channelButtonY = 64 + 18 + 22;
    constexpr int pageX = 16, pageY = 126;
    constexpr int displayX = pageX + 10 + 140, displayY = pageY + 10 + 100;
    constexpr int displayOverBrowserX = pageX + 360 + 140, displayOverBrowserY = pageY + 22 + 75;
    constexpr int organButtonX = pageX + 796 + 43, organButtonY = pageY + 218 + 17;
    constexpr int listRowX = pageX + 60;
    constexpr int listRowY (int row) { return pageY + 34 * row + 17; }

    // The framed program selects (payload 20 channel high low) the keyboard received, as
    // (channel, program) pairs.
    std::vector<std::pair<int, int>> programSelects (const juce::File& transcript)
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& l : testsupport::readTranscript (transcript))
            if (l.bytes.size() == 10 && l.bytes[0] == 0xF0 && l.bytes[5] == 0x20 && l.bytes[9] == 0xF7)
                out.push_back ({ l.bytes[6], l.bytes[7] * 128 + l.bytes[8] });
        return out;
    }
}

class HostedProgramPage : public HostedEditorSession {};

TEST_F (HostedProgramPage, ChoosingAProgramWithThePointerReachesTheHostAndTheKeyboard)
{
    constexpr int channel = 2, program = 12;   // channel 3; the second organ program
    const int high = ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), low = ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow);

    if (! clickAt (channelButtonX (channel), channelButtonY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    host.idleFor (200);
    ASSERT_TRUE (clickAt (displayX, displayY));          // opens the browser
    ASSERT_TRUE (clickAt (organButtonX, organButtonY));  // lists the organ programs: 11, 12, ...
    host.takeAutomation();
    const auto selectsBefore = programSelects (transcript).size();
    ASSERT_TRUE (clickAt (listRowX, listRowY (1)));

    std::vector<VstTestHost::AutomationRecord> records;
    const auto automated = [&] (int index)
    {
        std::vector<float> values;
        for (auto& r : records)
            if (r.opcode == audioMasterAutomate && r.index == index)
                values.push_back (r.value);
        return values;
    };
    host.idleUntil ([&]
    {
        for (auto& r : host.takeAutomation())
            records.push_back (r);
        return ! automated (low).empty();
    });
    ASSERT_EQ (automated (high).size(), 1u);
    ASSERT_EQ (automated (low).size(), 1u);
    EXPECT_EQ (automated (high)[0], host.getParameter (high));
    EXPECT_EQ (automated (low)[0], host.getParameter (low));
    EXPECT_EQ (host.getParameter (high), 0.0f);
    EXPECT_GT (host.getParameter (low), 0.0f);

    // "Control Program Change with Automation" is on by default: the keyboard selects the program.
    host.idleUntil ([&] { return programSelects (transcript).size() > selectsBefore; });
    const auto selects = programSelects (transcript);
    ASSERT_EQ (selects.size(), selectsBefore + 1);
    EXPECT_EQ (selects.back(), std::make_pair (channel, program));

    // Close the browser and look at the page once its refresh has come.
    host.idleFor (200);
    ASSERT_TRUE (clickAt (displayOverBrowserX, displayOverBrowserY));
    host.idleFor (200);
    ASSERT_TRUE (x11.capture (host.editorParent(), editorWidth, editorHeight, rgb));
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_program_page.png", editorWidth, editorHeight, rgb);
}
