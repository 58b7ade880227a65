#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "PngFile.h"
#include "VstTestHost.h"
#include "X11Session.h"
#include "HostedEditor.h"
#include "HostedEditorSession.h"
#include "support/EmulatorTranscript.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

// The built plug-in in our VST 2 host with the emulated keyboard on its saved ports (CTest runs this
// with the emulated keyboard and its transcript): the first editor's splash goes with a click, the
// KEYS tab shows the on-screen keyboard, and a click on a key plays the keyboard, never the host.
namespace
{
    bool transcriptHas (const juce::File& transcript, const std::vector<uint8_t>& message)
    {
        for (const auto& l : testsupport::readTranscript (transcript))
            if (l.bytes == message)
                return true;
        return false;
    }

    // The plug-in's editor open on the emulated keyboard's ports, with pointer input over it.
    class HostedKeys : public HostedEditorSession
    {
    protected:
        void SetUp() override
        {
            HostedEditorSession::SetUp();
            if (HasFatalFailure() || IsSkipped())
                return;
            if (! x11.movePointer (500, 300))
                OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
        }
    };
}

TEST_F (HostedKeys, AClickOnTheOnScreenKeyboardPlaysTheKeyboardAndNotTheHost)
{
    auto click = [&] (int x, int y)
    {
        x11.movePointer (x, y);
        host.idleFor (50);
        x11.pressButton (true);
        host.idleFor (100);
        x11.pressButton (false);
        host.idleFor (100);
    };

    click (500, 300);                        // the first editor's splash closes on a click
    click (16 + 542 + 30, 12 + 16);          // KEYS

    // Key 12 of the strip (one octave above its first key): note 12 + 3 * 12 = 48 on channel 1.
    const int keyX = 16 + 180 + 175 + 12, keyY = 730 - 172 + 20 + 130;
    x11.movePointer (keyX, keyY);
    host.idleFor (50);
    x11.pressButton (true);
    std::vector<unsigned char> rgb;
    EXPECT_TRUE (host.idleUntil ([&] { return transcriptHas (transcript, { 0x90, 48, 100 }); }));
    if (x11.capture (host.editorParent(), editorWidth, editorHeight, rgb))
        writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_keys_pressed.png", editorWidth, editorHeight, rgb);
    x11.pressButton (false);
    EXPECT_TRUE (host.idleUntil ([&] { return transcriptHas (transcript, { 0x80, 48, 0 }); }));

    // The host's MIDI output carries no note of it.
    std::vector<float> in (512, 0.0f), outL, outR;
    int notes = 0;
    for (int b = 0; b < 8; ++b)
    {
        host.process (in, in, outL, outR);
        for (const auto& e : host.takeMidiOut())
            notes += (! e.bytes.empty() && (e.bytes[0] & 0xE0) == 0x80) ? 1 : 0;
    }
    EXPECT_EQ (notes, 0);

    host.closeEditor();
    host.suspend();
    host.unload();
}

// A key of the on-screen keyboard held down while the editor goes, the pointer's button still down:
// its window taken off the screen with the editor left open (as a DAW's window close does), or the
// editor closed by the host (effEditClose). The note ends on the keyboard each time, and the editor
// shown again draws the key up.
TEST_F (HostedKeys, AKeyHeldWhileTheEditorGoesEndsItsNote)
{
    x11.movePointer (16 + 542 + 30, 12 + 16);   // KEYS
    host.idleFor (50);
    x11.pressButton (true);
    host.idleFor (100);
    x11.pressButton (false);

    const auto count = [&] (const std::vector<uint8_t>& message)
    {
        int n = 0;
        for (const auto& l : testsupport::readTranscript (transcript))
            n += l.bytes == message ? 1 : 0;
        return n;
    };
    const std::vector<uint8_t> on { 0x90, 48, 100 }, off { 0x80, 48, 0 };
    const int keyX = 16 + 180 + 175 + 12, keyY = 730 - 172 + 20 + 130;
    const auto keyPicture = [&]
    {
        std::vector<unsigned char> rgb;
        host.idleFor (200);
        x11.capture (host.editorParent(), 8, 8, rgb, keyX - 4, keyY - 4);
        return rgb;
    };
    // The key once the window has drawn it (a loaded machine may take a while to paint a window shown
    // again): the first picture that is not all black and passes the test, or the last one taken.
    const auto drawnKey = [&] (const std::function<bool (const std::vector<unsigned char>&)>& wanted)
    {
        std::vector<unsigned char> rgb;
        host.idleUntil ([&]
        {
            rgb = keyPicture();
            return std::any_of (rgb.begin(), rgb.end(), [] (unsigned char c) { return c != 0; }) && wanted (rgb);
        });
        return rgb;
    };
    const auto anyPicture = [] (const std::vector<unsigned char>&) { return true; };
    const auto holdKey = [&] (int round)
    {
        x11.movePointer (keyX, keyY);
        host.idleFor (50);
        x11.pressButton (true);
        return host.idleUntil ([&] { return count (on) == round; });
    };

    // The window off the screen, the editor left open; then shown again.
    const auto up = drawnKey (anyPicture);
    ASSERT_FALSE (up.empty());
    ASSERT_TRUE (holdKey (1));
    const auto down = drawnKey ([&] (const auto& rgb) { return rgb != up; });
    host.hideEditorWindow();
    EXPECT_TRUE (host.idleUntil ([&] { return count (off) == 1; })) << "window closed";
    x11.pressButton (false);
    host.idleFor (100);
    host.showEditorWindow();
    EXPECT_NE (down, up) << "the key is drawn down while it sounds";
    EXPECT_EQ (drawnKey ([&] (const auto& rgb) { return rgb == up; }), up) << "shown again, the key is drawn up";

    // Closed by the host.
    ASSERT_TRUE (holdKey (2));
    host.closeEditor();
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return count (off) == 2; })) << "editor closed";
    x11.pressButton (false);

    EXPECT_EQ (count (on), 2);
    EXPECT_EQ (count (off), 2);
    host.suspend();
    host.unload();
}
