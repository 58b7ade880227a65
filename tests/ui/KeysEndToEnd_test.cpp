#include <gtest/gtest.h>

#include "MouseAt.h"

#include "EditorRig.h"
#include "KeyboardRig.h"
#include "Snapshot.h"
#include "ui/library/Lib_Manager_Comp.h"
#include "ui/pages/KeyBrd.h"
#include "ui/pages/KeyPlayClass.h"
#include "ui/setup/MIDI_Setup.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

using keyboardrig::Bytes;
using editorrig::emulatorName;

namespace
{
    std::vector<Bytes> takeReceived (MidiCntrState& c)
    {
        return keyboardrig::takeChannelMessages (c, editorrig::keyboard());
    }

    // The note messages among what the processor gives the host in one block.
    int notesToHost (OmbrelAudioProcessor& p)
    {
        juce::AudioBuffer<float> audio (2, 256);
        audio.clear();
        juce::MidiBuffer midi;
        p.processBlock (audio, midi);
        int notes = 0;
        for (const auto m : midi)
            notes += m.getMessage().isNoteOnOrOff() ? 1 : 0;
        return notes;
    }
}

// The on-screen keyboard, its wheels and the footer's test-note player play the emulated keyboard on
// the current channel; the notes never reach the host.
TEST (KeysEndToEnd, StripWheelsAndTestNotesReachTheKeyboardOnTheCurrentChannel)
{
    testsupport::TempFolder home;
    editorrig::keyboard().setIdentity ({});
    editorrig::savePorts (home.folder(), emulatorName, emulatorName);
    OmbrelAudioProcessor processor { home.folder() };
    processor.prepareToPlay (48000.0, 256);
    auto& c = processor.getController();
    ASSERT_TRUE (c.getConnection().getPorts().isOutputOpen());
    editorrig::Editor e (processor);
    auto* main = e.main;
    ASSERT_TRUE (testsupport::pumpUntil ([main] { return main->getFooter()->getStatusText().endsWith ("ON-LINE"); }));
    takeReceived (c);

    main->handleAppBarCommand (MainComp::cmdKeys);
    auto* strip = dynamic_cast<KeyBrd*> (main->getKeyboardStrip());
    ASSERT_NE (strip, nullptr);
    ASSERT_TRUE (strip->isVisible());
    EXPECT_EQ (strip->getBounds(), juce::Rectangle<int> (16, 730 - 172, 996, 172));

    // The mixer's channel choice is the controller's current channel: 2 here.
    c.getSession().setMidiChannel (2);
    auto& overlay = strip->getPad().getOverlay();
    overlay.mouseDown (mouseAt (overlay, 5 + 175, 130));    // key 12: note 12 + 36 = 48
    const auto pressed = snapshot::write (*e.editor, "keys_strip_pressed");
    EXPECT_EQ (takeReceived (c), (std::vector<Bytes> { { 0x92, 48, 100 } }));
    EXPECT_EQ (notesToHost (processor), 0);
    overlay.mouseUp (mouseAt (overlay, 5 + 175, 130));
    EXPECT_EQ (takeReceived (c), (std::vector<Bytes> { { 0x82, 48, 0 } }));
    const auto released = snapshot::write (*e.editor, "keys_strip");

    // The pressed key is drawn darker than the same key at rest.
    const int kx = 16 + 180 + 175 + 12, ky = 558 + 20 + 130;
    EXPECT_LT (pressed.getPixelAt (kx, ky).getBrightness() + 0.1f, released.getPixelAt (kx, ky).getBrightness());

    // The octave map moves the piano: its change message sets the controller's octave.
    auto& map = strip->getOctaveMap();
    map.mouseDown (mouseAt (map, 0, 3));
    ASSERT_TRUE (testsupport::pumpUntil ([&c] { return c.getKeyboardOctave() == 0; }));
    overlay.mouseDown (mouseAt (overlay, 5, 130));
    overlay.mouseUp (mouseAt (overlay, 5, 130));
    EXPECT_EQ (takeReceived (c), (std::vector<Bytes> { { 0x92, 0, 100 }, { 0x82, 0, 0 } }));

    // Pitch wheel 10 pixels up: bend 74 x 128 on channel 3; let go: back to 8192.
    auto& pitch = strip->getPitchWheelControl();
    pitch.mouseDown (mouseAt (pitch, 10, 60));
    pitch.mouseDrag (mouseAt (pitch, 10, 50));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return editorrig::keyboard().received().count (ReceivedMidi::Kind::pitchBend) >= 1; }));
    pitch.mouseUp (mouseAt (pitch, 10, 50));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return editorrig::keyboard().received().count (ReceivedMidi::Kind::pitchBend) >= 2; }));
    auto& mod = strip->getModWheelControl();
    mod.mouseWheelMove (mouseAt (mod, 5, 5), { 0.0f, 0.1f, false, false, false });
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return editorrig::keyboard().received().count (ReceivedMidi::Kind::controller) >= 1; }));
    EXPECT_EQ (takeReceived (c), (std::vector<Bytes> { { 0xE2, 0, 74 }, { 0xE2, 0, 64 }, { 0xB2, 1, 1 } }));

    // The keyboard's own wheel on the current channel moves the strip's wheel without a send back.
    editorrig::keyboard().send (juce::MidiMessage::controllerEvent (3, 1, 90));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return mod.getValue() == 90; }));
    testsupport::pumpFor (50);
    EXPECT_EQ (takeReceived (c), std::vector<Bytes> {});

    // The footer's test-note player, with its own idea of which keys are down.
    auto* player = dynamic_cast<KeyPlayClass*> (main->getFooter()->getPlayer());
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getBounds(), juce::Rectangle<int> (400, 0, 200, 20));
    bool zDown = true;
    player->setKeyDownQuery ([&zDown] (int code) { return zDown && (code == 'Z' || code == 'z'); });
    EXPECT_TRUE (player->keyPressed (juce::KeyPress ('Z')));
    EXPECT_EQ (notesToHost (processor), 0);
    zDown = false;
    player->keyStateChanged (false);
    EXPECT_EQ (takeReceived (c), (std::vector<Bytes> { { 0x92, 36, 100 }, { 0x82, 36, 0 } }));

    // The library window's content has a test-note player of its own, playing on the current channel.
    {
        Lib_Manager_Comp library (processor);
        auto& windowPlayer = library.getTestNotePlayer();
        EXPECT_EQ (windowPlayer.getBounds(), juce::Rectangle<int> (100, 4, 200, 20));
        windowPlayer.setKeyDownQuery ([] (int) { return false; });
        windowPlayer.keyPressed (juce::KeyPress ('M'));
        windowPlayer.keyStateChanged (false);
        EXPECT_EQ (takeReceived (c), (std::vector<Bytes> { { 0x92, 47, 100 }, { 0x82, 47, 0 } }));
    }

    // Closing the editor ends a held note of the strip and of the player.
    zDown = true;
    player->keyPressed (juce::KeyPress ('X'));
    player->keyPressed (juce::KeyPress ('Z'));
    overlay.mouseDown (mouseAt (overlay, 5, 130));
    e.editor.reset();
    auto rest = takeReceived (c);
    std::sort (rest.begin(), rest.end());
    EXPECT_EQ (rest, (std::vector<Bytes> { { 0x82, 0, 0 }, { 0x82, 36, 0 }, { 0x82, 38, 0 },
                                           { 0x92, 0, 100 }, { 0x92, 36, 100 }, { 0x92, 38, 100 } }));
    EXPECT_EQ (notesToHost (processor), 0);
}

// Choosing the emulated keyboard's ports in the overlay opens them and writes the port file, and the
// next start opens them again.
TEST (KeysEndToEnd, PortsChosenInTheOverlayOpenAndOpenAgainAtTheNextStart)
{
    testsupport::TempFolder home;
    editorrig::keyboard().setIdentity ({});
    editorrig::savePorts (home.folder(), "NONE", "NONE");   // no ports chosen yet
    {
        OmbrelAudioProcessor processor { home.folder() };
        auto& ports = processor.getController().getConnection().getPorts();
        ASSERT_FALSE (ports.isInputOpen());
        ASSERT_FALSE (ports.isOutputOpen());
        editorrig::Editor e (processor);
        e.main->handleAppBarCommand (MainComp::cmdMidi);
        auto* setup = dynamic_cast<MIDI_Setup*> (e.main->getSetupOverlay());
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getBounds(), juce::Rectangle<int> (0, 0, 1028, 730));

        // The field's click strip opens the menu of the system's ports; its edges open nothing.
        std::vector<std::pair<int, std::function<void (int)>>> menus;
        setup->showMenu = [&menus] (juce::PopupMenu& m, juce::PopupMenu::Options, std::function<void (int)> done)
        {
            menus.push_back ({ m.getNumItems(), std::move (done) });
        };
        setup->mouseDown (mouseAt (*setup, 40, 190));
        setup->mouseDown (mouseAt (*setup, 330, 190));
        EXPECT_TRUE (menus.empty());
        setup->mouseDown (mouseAt (*setup, 41, 181));
        ASSERT_EQ (menus.size(), 1u);
        EXPECT_EQ (setup->getOpenMenuCode(), MIDI_Setup::codeInputPort);
        EXPECT_EQ (menus[0].first, setup->getInputNames().size());
        menus[0].second (0);
        EXPECT_EQ (setup->getOpenMenu(), nullptr);
        EXPECT_FALSE (ports.isInputOpen()) << "a dismissed menu chooses nothing";

        // Between the clock box and the latency panel lies the third field's strip: its choice is
        // reported as 301 and drawn nowhere.
        setup->mouseDown (mouseAt (*setup, 100, 289));
        ASSERT_EQ (menus.size(), 2u);
        EXPECT_EQ (setup->getOpenMenuCode(), MIDI_Setup::codeThirdPort);
        menus[1].second (2);
        EXPECT_EQ (setup->thirdChoice, 1);
        EXPECT_FALSE (ports.isInputOpen());

        // A menu still open when the overlay goes: its late answer is dropped.
        setup->mouseDown (mouseAt (*setup, 100, 190));
        e.main->showMidiSetup (false);
        menus.back().second (2);
        EXPECT_FALSE (ports.isInputOpen());
        e.main->handleAppBarCommand (MainComp::cmdMidi);
        setup = dynamic_cast<MIDI_Setup*> (e.main->getSetupOverlay());
        ASSERT_NE (setup, nullptr);
        setup->showMenu = [&menus] (juce::PopupMenu& m, juce::PopupMenu::Options, std::function<void (int)> done)
        {
            menus.push_back ({ m.getNumItems(), std::move (done) });
        };

        const int in = setup->getInputNames().indexOf (emulatorName), out = setup->getOutputNames().indexOf (emulatorName);
        ASSERT_GT (in, 0);
        ASSERT_GT (out, 0);
        setup->mouseDown (mouseAt (*setup, 100, 190));
        menus.back().second (in + 1);
        setup->mouseDown (mouseAt (*setup, 100, 240));
        EXPECT_EQ (setup->getOpenMenuCode(), MIDI_Setup::codeOutputPort);
        menus.back().second (out + 1);
        EXPECT_TRUE (ports.isInputOpen());
        EXPECT_TRUE (ports.isOutputOpen());
        EXPECT_TRUE (setup->inputOpen && setup->outputOpen);

        // The poll after the choice is answered: the overlay and the footer show the keyboard.
        ASSERT_TRUE (testsupport::pumpUntil ([setup] { return setup->getStatusLabel().getText() == "ZENTROVA TZ5: ON-LINE"; }));
        EXPECT_EQ (e.main->getFooter()->getStatusText(), "ZENTROVA TZ5: ON-LINE");
        snapshot::write (*e.editor, "setup_overlay");

        setup->getOkButton().notifyListeners();
        ASSERT_TRUE (testsupport::pumpUntil ([&e] { return e.main->getSetupOverlay() == nullptr; }));
        EXPECT_EQ (editorrig::savedPorts (home.folder())[0], emulatorName);
        EXPECT_EQ (editorrig::savedPorts (home.folder())[1], emulatorName);
    }

    OmbrelAudioProcessor next { home.folder() };
    EXPECT_TRUE (next.getController().getConnection().getPorts().isInputOpen());
    EXPECT_TRUE (next.getController().getConnection().getPorts().isOutputOpen());
    editorrig::Editor e (next);
    EXPECT_TRUE (testsupport::pumpUntil ([&e] { return e.main->getFooter()->getStatusText() == "ZENTROVA TZ5: ON-LINE"; }));
}

// A port chosen while the editor stays open until shutdown is still kept for the next start.
TEST (KeysEndToEnd, APortChoiceIsKeptAtShutdownWithoutClosingTheOverlay)
{
    testsupport::TempFolder home;
    editorrig::devices();   // the emulated keyboard among the devices, whatever ran before
    editorrig::savePorts (home.folder(), "NONE", "NONE");   // no ports chosen yet
    {
        OmbrelAudioProcessor processor { home.folder() };
        processor.getController().getConnection().selectOutputPortByName (emulatorName);
        EXPECT_TRUE (processor.getController().getConnection().isPortChoiceUnsaved());
    }
    EXPECT_EQ (editorrig::savedPorts (home.folder())[1], emulatorName);
    OmbrelAudioProcessor next { home.folder() };
    EXPECT_TRUE (next.getController().getConnection().getPorts().isOutputOpen());
    EXPECT_FALSE (next.getController().getConnection().isPortChoiceUnsaved());
}
