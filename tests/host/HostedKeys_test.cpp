#include <gtest/gtest.h>

#include "PngFile.h"
#include "VstTestHost.h"
#include "X11Session.h"
#include "HostedEditor.h"
#include "support/EmulatorTranscript.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

// The built plug-in in our VST 2 host with the emulated keyboard on its saved ports (CTest runs this
// with the emulated keyboard and its transcript): the first editor's splash goes with a click, the
// KEYS tab shows the on-screen keyboard, and a click on a key plays the keyboard, never the host.
namespace
{
    constexpr int editorWidth = 1028, editorHeight = 730;

    bool transcriptHas (const juce::File& transcript, const std::vector<uint8_t>& message)
    {
        for (const auto& l : testsupport::readTranscript (transcript))
            if (l.bytes == message)
                return true;
        return false;
    }
}

TEST (HostedKeys, AClickOnTheOnScreenKeyboardPlaysTheKeyboardAndNotTheHost)
{
    const auto transcriptPath = juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATOR_TRANSCRIPT", {});
    if (transcriptPath.isEmpty() || juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATED_KEYBOARD", {}).isEmpty())
        OMBREL_MISSING_PREREQUISITE ("runs only with the emulated keyboard enabled");
    X11Session x11;
    if (! x11.open())
        OMBREL_MISSING_PREREQUISITE ("needs a display (ctest runs this under xvfb-run): " << x11.error());

    testsupport::UserFolder home;
    const juce::File transcript (transcriptPath);
    transcript.deleteFile();
    VstTestHost host;
    ASSERT_TRUE (openHostedEditorOnEmulatedPorts (host, x11));
    host.idleFor (200);

    auto click = [&] (int x, int y)
    {
        x11.movePointer (x, y);
        host.idleFor (50);
        x11.pressButton (true);
        host.idleFor (100);
        x11.pressButton (false);
        host.idleFor (100);
    };
    if (! x11.movePointer (500, 300))
    {
        host.closeEditor();
        host.unload();
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    }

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
