#include <gtest/gtest.h>

#include "HostReports.h"
#include "HostedEditorSession.h"
#include "PngFile.h"

#include <algorithm>
#include "model/ParameterTable.h"

// The built plug-in in our VST 2 host with its editor open on the mixer page and the emulated
// keyboard on its saved ports (CTest runs this with the emulated keyboard and its transcript).
namespace
{
    [[maybe_unused]] constexpr int editorWidth = HostedEditorSession::editorWidth, editorHeight = HostedEditorSession::editorHeight;
    // A strip's level slider in the editor: page at (16, 64), strips 11 pixels in at 1028 wide,
    // 61 apart, the slider 18 into the strip and 384 below its top (62 below the page's top).
    constexpr int sliderLeft (int channel) { return 16 + 11 + 61 * channel + 18; }
    constexpr int sliderTop = 64 + 62 + 384;

    // The top of the slider's thumb, from the slider's top: the first row of the slider's middle
    // columns that is at least 60 % as bright as the brightest row of its travel (the cap is light,
    // the track black).
    int thumbRow (const std::vector<unsigned char>& rgb, int channel)
    {
        std::vector<int> sums;
        for (int y = sliderTop; y < sliderTop + 152; ++y)
        {
            int sum = 0;
            for (int x = sliderLeft (channel) + 4; x < sliderLeft (channel) + 30; ++x)
            {
                const auto* p = &rgb[(size_t) (y * editorWidth + x) * 3];
                sum += p[0] + p[1] + p[2];
            }
            sums.push_back (sum);
        }
        const int most = *std::max_element (sums.begin(), sums.end());
        for (size_t i = 0; i < sums.size(); ++i)
            if (sums[i] * 10 >= most * 6)
                return (int) i;
        return -1;
    }

    // Controller 118 (the value's high part) of an addressed edit on the channel: one per edit.
    int addressedEditsOn (const juce::File& transcript, int channel)
    {
        int n = 0;
        for (const auto& l : testsupport::readTranscript (transcript))
            for (size_t i = 0; i + 2 < l.bytes.size(); i += 3)
                n += (l.bytes[i] == (uint8_t) (0xB0 | channel) && l.bytes[i + 1] == 118) ? 1 : 0;
        return n;
    }
}

class HostedMixer : public HostedEditorSession
{
protected:
    // Idles until the slider of the channel shows its thumb at a row within [low, high]; the row seen last.
    int waitForThumb (int channel, int low, int high)
    {
        int row = -1;
        for (int i = 0; i < 200; ++i)
        {
            host.idleFor (25);
            if (x11.capture (host.editorParent(), editorWidth, editorHeight, rgb))
            {
                row = thumbRow (rgb, channel);
                if (row >= low && row <= high)
                    break;
            }
        }
        return row;
    }
};

TEST_F (HostedMixer, HostAutomationOfALevelMovesTheSlider)
{
    // Channel 1's level (-96..24 dB): the thumb's top goes from offset 1 at the top to 138 at the bottom.
    host.setParameter (10, 1.0f);
    const int top = waitForThumb (0, 0, 6);
    EXPECT_LE (top, 6);
    host.setParameter (10, 0.0f);
    const int bottom = waitForThumb (0, 134, 144);
    EXPECT_GE (bottom, 134);
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_mixer_level.png", editorWidth, editorHeight, rgb);
}

TEST_F (HostedMixer, DraggingALevelReachesTheHostAndTheKeyboardOnce)
{
    if (! x11.movePointer (sliderLeft (2) + 17, sliderTop + 36))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    host.idleFor (100);
    host.takeAutomation();
    x11.pressButton (true);
    host.idleFor (100);
    x11.movePointer (sliderLeft (2) + 17, sliderTop + 46);   // 24 - truncate (40 * 120 / 137) = -11 dB
    host.idleFor (100);
    x11.pressButton (false);

    std::vector<VstTestHost::AutomationRecord> records;
    const auto automated = [&]
    {
        return (int) std::count_if (records.begin(), records.end(),
                                    [] (auto& r) { return r.opcode == audioMasterAutomate && r.index == ParameterTable::rowIndex (2, ParameterTable::rowLevel); });
    };
    host.idleUntil ([&]
    {
        for (auto& r : host.takeAutomation())
            records.push_back (r);
        return automated() > 0;
    });
    ASSERT_EQ (automated(), 1);
    for (const auto& r : records)
        EXPECT_TRUE (inABlockWhileTheHostProcessed (r)) << "opcode " << r.opcode << " of " << r.index << " outside the host's block, "
                                                        << r.msSinceBlock << " ms after one";
    const auto it = std::find_if (records.begin(), records.end(), [] (auto& r) { return r.opcode == audioMasterAutomate; });
    EXPECT_NEAR (it->value, (-11.0f + 96.0f) / 120.0f, 1.0e-5f);

    host.idleUntil ([&] { return addressedEditsOn (transcript, 2) > 0; });
    EXPECT_EQ (addressedEditsOn (transcript, 2), 1);

    // The slider shows the value it sent, and nothing further goes to the host or the keyboard.
    const int row = waitForThumb (2, 37, 44);
    EXPECT_NEAR (row, 40, 3);
    for (auto& r : host.takeAutomation())
        records.push_back (r);
    EXPECT_EQ (automated(), 1);
    EXPECT_EQ (addressedEditsOn (transcript, 2), 1);
}

TEST_F (HostedMixer, AHostLaneStillPlayingWhenTheDragBeginsNeverUndoesItOnTheKeyboard)
{
    // A latch lane holds channel 3's level as it is, and plays it back until the host hears the
    // drag's gesture begin, a block after the drag's first value reached the keyboard.
    const int level = ParameterTable::rowIndex (2, ParameterTable::rowLevel);
    const float before = host.getParameter (level);
    host.addLane (level, before, VstTestHost::LaneMode::latch);
    host.idleFor (100);
    const int editsBefore = addressedEditsOn (transcript, 2);

    if (! x11.movePointer (sliderLeft (2) + 17, sliderTop + 36))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    host.idleFor (100);
    host.takeAutomation();
    x11.pressButton (true);
    host.idleFor (100);
    x11.movePointer (sliderLeft (2) + 17, sliderTop + 46);   // -11 dB
    host.idleFor (100);
    x11.pressButton (false);
    const float dragged = (-11.0f + 96.0f) / 120.0f;
    ASSERT_TRUE (host.idleUntil ([&] { return host.laneValue (level) == dragged; }));
    host.idleFor (300);

    // The lane did play its older value into the plug-in before it heard the begin; the keyboard got
    // the drag's value alone, and the plug-in, the host's lane and the slider all hold it.
    const auto played = host.takeLaneWrites();
    EXPECT_NE (std::find (played.begin(), played.end(), std::pair<int, float> (level, before)), played.end());
    EXPECT_EQ (addressedEditsOn (transcript, 2) - editsBefore, 1);
    EXPECT_EQ (host.getParameter (level), dragged);
    EXPECT_EQ (host.laneValue (level), dragged);
    EXPECT_NEAR (waitForThumb (2, 37, 44), 40, 3);
}
