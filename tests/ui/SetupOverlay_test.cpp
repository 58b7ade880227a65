#include <gtest/gtest.h>

#include "MouseAt.h"

#include "EditorRig.h"
#include "Snapshot.h"
#include "plugin/StandardEditorPages.h"
#include "store/SettingsFile.h"
#include "ui/setup/MIDI_Setup.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"

using editorrig::emulatorName;

namespace
{
    MIDI_Setup* openSetup (MainComp& main)
    {
        main.handleAppBarCommand (MainComp::cmdMidi);
        return dynamic_cast<MIDI_Setup*> (main.getSetupOverlay());
    }

    // The settings as the file holds them.
    juce::StringArray savedSettings (const testsupport::TempFolder& home)
    {
        return SettingsFile::parseSettingsText (SettingsFile::readSettingsText (home.folder().settingsFile()));
    }
}

// The options reach the controller and its settings, each saved to the settings file at once.
TEST (SetupOverlay, OptionCodesReachTheControllerAndTheSettingsFile)
{
    testsupport::TempFolder home;
    editorrig::devices();
    editorrig::savePorts (home.folder(), "NONE", "NONE");   // no ports chosen yet
    OmbrelAudioProcessor processor { home.folder() };
    auto& c = processor.getController();
    editorrig::Editor e (processor);
    auto* setup = openSetup (*e.main);
    ASSERT_NE (setup, nullptr);
    EXPECT_FALSE (setup->getClockBox().isTicked());

    struct Case { int code; int value; bool (MidiCntrState::*flag)() const noexcept; int entry; bool expected; };
    for (auto k : { Case { 206, 1, &MidiCntrState::isClockOn, 43, true }, Case { 206, 2, &MidiCntrState::isClockOn, 43, false },
                    Case { 202, 1, &MidiCntrState::isThruHostToPort, 8, true }, Case { 210, 1, &MidiCntrState::isThruPortToHost, 46, true },
                    Case { 212, 1, &MidiCntrState::isProgramChangeWithAutomation, 47, true },
                    Case { 212, 0, &MidiCntrState::isProgramChangeWithAutomation, 47, false } })
    {
        e.main->midiSetupChanged (k.code, k.value);
        const juce::String text (k.expected ? "1" : "0");
        EXPECT_EQ ((c.*k.flag)(), k.expected) << k.code << " " << k.value;
        EXPECT_EQ (c.getSettings()[k.entry], text) << k.code;
        EXPECT_EQ (savedSettings (home)[k.entry], text) << "saved at once: " << k.code;
    }

    // Ticking the box on the overlay sends its code: the clock option follows.
    setup->getClockBox().mouseDown (mouseAt (setup->getClockBox(), 5, 5));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return c.isClockOn(); }));

    // A new overlay shows the controller's options.
    e.main->showMidiSetup (false);
    setup = openSetup (*e.main);
    EXPECT_TRUE (setup->getClockBox().isTicked());
    EXPECT_TRUE (setup->getThruHostToPortBox().isTicked());
    EXPECT_TRUE (setup->getThruPortToHostBox().isTicked());
    EXPECT_FALSE (setup->getProgramChangeBox().isTicked());

    // Codes that belong to no control change nothing and never reach a closed overlay's owner.
    e.main->showMidiSetup (false);
    c.setClockOn (false);
    e.main->midiSetupChanged (206, 1);
    EXPECT_FALSE (c.isClockOn());
}

// Ports are chosen by name from the list the overlay showed, even after the system's devices were
// added, removed and renamed since it opened.
TEST (SetupOverlay, PortsAreChosenByNameFromTheSystemsCurrentDevices)
{
    testsupport::TempFolder home;
    auto& devices = editorrig::devices();
    editorrig::savePorts (home.folder(), "NONE", "NONE");   // no ports chosen yet
    const auto inA = devices.addInput ("Keys A"), outA = devices.addOutput ("Keys A");
    const auto inB = devices.addInput ("Keys B"), outB = devices.addOutput ("Keys B");

    {
        OmbrelAudioProcessor processor { home.folder() };
        auto& ports = processor.getController().getConnection().getPorts();
        EXPECT_FALSE (ports.isInputOpen());
        editorrig::Editor e (processor);
        auto* setup = openSetup (*e.main);
        ASSERT_NE (setup, nullptr);

        // A first run: no port was ever opened, and still every device is offered.
        EXPECT_EQ (setup->getInputNames(), juce::StringArray ("NONE", emulatorName, "Keys A", "Keys B"));
        EXPECT_EQ (setup->getOutputNames(), juce::StringArray ("NONE", emulatorName, "Keys A", "Keys B"));
        EXPECT_EQ (setup->selectedInput, 0);

        // Keys A goes away after the list was shown: picking Keys B still opens Keys B.
        devices.remove (inA);
        devices.remove (outA);
        setup->menuResult (MIDI_Setup::codeInputPort, 4);
        setup->menuResult (MIDI_Setup::codeOutputPort, 4);
        EXPECT_EQ (devices.numOpenPorts (inB), 1);
        EXPECT_EQ (devices.numOpenPorts (outB), 1);
        EXPECT_TRUE (setup->inputOpen);
        EXPECT_TRUE (setup->outputOpen);
        EXPECT_EQ (setup->selectedInput, 3);
        EXPECT_EQ (processor.getController().getConnection().getPortNames()[0], "Keys B");

        // Renamed since: the old name opens nothing, the lamp goes off, nothing else is opened.
        devices.rename (inB, "Keys B2");
        setup->menuResult (MIDI_Setup::codeInputPort, 4);
        EXPECT_EQ (devices.numOpenPorts (inB), 0);
        EXPECT_FALSE (ports.isInputOpen());
        EXPECT_FALSE (setup->inputOpen);

        // A dismissed menu changes nothing; "NONE" closes the port and shows no device.
        setup->menuResult (MIDI_Setup::codeOutputPort, 0);
        EXPECT_EQ (devices.numOpenPorts (outB), 1);
        setup->menuResult (MIDI_Setup::codeOutputPort, 1);
        EXPECT_EQ (devices.numOpenPorts (outB), 0);
        EXPECT_FALSE (setup->outputOpen);
        EXPECT_EQ (setup->selectedOutput, 0);
        EXPECT_EQ (setup->portNameAt (MIDI_Setup::codeOutputPort, setup->selectedOutput), "NONE");

        // The lamps: the output's is dark after "NONE"; the input's too, its device having gone.
        {
            const auto img = snapshot::write (*setup, "setup_ports_closed");
            for (int y : { 192, 242 })
                EXPECT_NE (snapshot::argb (img, 315, y), 0xffff0000u) << y;
        }
        setup->menuResult (MIDI_Setup::codeInputPort, 2);   // the emulated keyboard
        EXPECT_TRUE (setup->inputOpen);
        EXPECT_EQ (snapshot::argb (snapshot::write (*setup, "setup_input_open"), 315, 192), 0xffff0000u);

        // A reopened overlay lists the devices as they are now.
        e.main->showMidiSetup (false);
        setup = openSetup (*e.main);
        EXPECT_EQ (setup->getInputNames(), juce::StringArray ("NONE", emulatorName, "Keys B2"));
        EXPECT_EQ (setup->getOutputNames(), juce::StringArray ("NONE", emulatorName, "Keys B"));
        e.main->showMidiSetup (false);
    }
    devices.remove (inB);
    devices.remove (outB);
}

// An output that will not open shows its lamp off, and the choice is still polled and saved.
TEST (SetupOverlay, AFailedOutputPortStillSavesAndPolls)
{
    testsupport::TempFolder home;
    auto& devices = editorrig::devices();
    editorrig::savePorts (home.folder(), "NONE", "NONE");   // no ports chosen yet
    const auto broken = devices.addOutput ("Broken Out");
    devices.setFailOnOpen (broken, true);
    {
        OmbrelAudioProcessor processor { home.folder() };
        editorrig::Editor e (processor);
        auto* setup = openSetup (*e.main);
        ASSERT_NE (setup, nullptr);
        const int position = setup->getOutputNames().indexOf ("Broken Out");
        ASSERT_GT (position, 0);

        ASSERT_TRUE (testsupport::pumpUntil ([&] { return e.main->getFooter()->getStatusText() == "OFF-LINE"; }));
        e.main->getFooter()->setStatusText ({});
        processor.getController().getSettings().set (20, "marker");
        setup->menuResult (MIDI_Setup::codeOutputPort, position + 1);

        EXPECT_FALSE (setup->outputOpen);
        EXPECT_EQ (setup->selectedOutput, position);
        EXPECT_EQ (processor.getController().getConnection().getPortNames()[1], "Broken Out");
        EXPECT_EQ (savedSettings (home)[20], "marker");
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return e.main->getFooter()->getStatusText() == "OFF-LINE"; }))
            << "the choice is followed by a poll";

        // Every close writes the port file.
        e.main->handleAppBarCommand (MainComp::cmdMixer);
        EXPECT_EQ (e.main->getSetupOverlay(), nullptr);
        EXPECT_EQ (editorrig::savedPorts (home.folder())[1], "Broken Out");
    }
    devices.remove (broken);
}

// The delay slider edits the delay of the current rate in the controller and its settings entry;
// the file is written when the slider is let go.
TEST (SetupOverlay, LatencyEditsReachTheDelayOfTheCurrentRate)
{
    testsupport::TempFolder home;
    editorrig::devices();
    editorrig::savePorts (home.folder(), "NONE", "NONE");   // no ports chosen yet
    OmbrelAudioProcessor processor { home.folder() };
    auto& c = processor.getController();
    c.setRateIndex (1);
    editorrig::Editor e (processor);
    auto* setup = openSetup (*e.main);
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getLatency().getSampleRateLabel().getText(), "48000 Hz");

    auto& slider = setup->getLatency().getSlider();
    auto at = [&slider] (int x) { return mouseAt (slider, x, 9); };
    slider.mouseDown (at (100));
    slider.mouseDrag (at (100));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return c.getOutputDelay (1) == 500; }));
    EXPECT_EQ (c.getSettings()[12], "500");
    EXPECT_EQ (c.getOutputDelay (0), 0) << "other rates keep their delays";
    EXPECT_EQ (savedSettings (home)[12], "0") << "saved on release, not on every step";

    slider.mouseDrag (at (30));
    slider.mouseUp (at (30));
    EXPECT_EQ (c.getOutputDelay (1), 73);
    EXPECT_EQ (c.getSettings()[12], "73");
    EXPECT_EQ (savedSettings (home)[12], "73");
    EXPECT_EQ (c.getBufferRangeCode(), 0) << "the panel's range codes never reach the controller";

    // An edit not yet saved is saved when the overlay closes.
    slider.mouseDown (at (100));
    slider.mouseDrag (at (182));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return c.getOutputDelay (1) == 1000; }));
    e.main->showMidiSetup (false);
    EXPECT_EQ (savedSettings (home)[12], "1000");
    EXPECT_EQ (c.getSettings()[12], "1000");
}

// OK and RECEIVE DATA close the overlay from inside its own button: the close waits for the
// message loop, and both write the port file.
TEST (SetupOverlay, ClosingFromItsOwnButtonsIsDeferredAndSavesThePorts)
{
    testsupport::TempFolder home;
    editorrig::devices();
    editorrig::savePorts (home.folder(), "NONE", "NONE");   // no ports chosen yet
    OmbrelAudioProcessor processor { home.folder() };
    editorrig::Editor e (processor);

    for (bool receive : { false, true })
    {
        home.folder().portFile().deleteFile();
        processor.getController().getSettings().set (20, receive ? "receive" : "ok");
        auto* setup = openSetup (*e.main);
        ASSERT_NE (setup, nullptr);
        (receive ? setup->getReceiveButton() : setup->getOkButton()).notifyListeners();
        EXPECT_EQ (e.main->getSetupOverlay(), setup) << "still there while its button's handler runs";
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return e.main->getSetupOverlay() == nullptr; }));
        EXPECT_FALSE (e.main->setupOpen);
        EXPECT_TRUE (home.folder().portFile().existsAsFile()) << receive;
        EXPECT_EQ (savedSettings (home)[20] == "receive", receive) << "RECEIVE DATA also saves the settings";
    }
}

// The overlay offers the connection check when the editor has one: its button starts the check over
// the editor once the button's handler has returned, and the check's end removes it and shows the
// ports as they are then.
TEST (SetupOverlay, OffersTheConnectionCheckWhenTheEditorHasOne)
{
    testsupport::TempFolder home;
    editorrig::devices();
    editorrig::savePorts (home.folder(), "NONE", "NONE");   // no ports chosen yet
    OmbrelAudioProcessor processor { home.folder() };
    processor.getController().getSession().setAboutShown (1);

    {
        auto without = standardEditorPages();
        without.makeConnectionCheck = nullptr;
        MainComp plain (processor, without);
        auto* setup = openSetup (plain);
        ASSERT_NE (setup, nullptr);
        EXPECT_FALSE (setup->getCheckButton().isVisible()) << "nothing to offer";
    }
    {
        MainComp standard (processor, standardEditorPages());
        auto* setup = openSetup (standard);
        ASSERT_NE (setup, nullptr);
        EXPECT_TRUE (setup->getCheckButton().isVisible()) << "the standard editor offers it";
    }

    struct Check : EditorPages::ConnectionCheck
    {
        int* scans;
        explicit Check (int* s) : scans (s) {}
        void rescan() override { ++*scans; }
    };
    int scans = 0;
    auto pages = standardEditorPages();
    pages.makeConnectionCheck = [&scans] (EditorHost&) { return std::make_unique<Check> (&scans); };
    MainComp main (processor, pages);
    main.setSize (1028, 730);
    auto* setup = openSetup (main);
    ASSERT_NE (setup, nullptr);
    ASSERT_TRUE (setup->getCheckButton().isVisible());

    setup->getCheckButton().notifyListeners();
    EXPECT_EQ (main.getConnectionCheck(), nullptr) << "started from the message loop";
    ASSERT_TRUE (testsupport::pumpUntil ([&main] { return main.getConnectionCheck() != nullptr; }));
    EXPECT_EQ (scans, 1);
    EXPECT_EQ (main.getConnectionCheck()->getBounds(), juce::Rectangle<int> (0, 0, 1028, 730));

    // The keyboard's ports were opened meanwhile: the overlay shows them once the check ends.
    processor.getController().getConnection().selectInputPortByName (emulatorName);
    main.getConnectionCheck()->sendChangeMessage();
    ASSERT_TRUE (testsupport::pumpUntil ([&main] { return main.getConnectionCheck() == nullptr; }));
    EXPECT_TRUE (setup->inputOpen);
    EXPECT_EQ (setup->portNameAt (MIDI_Setup::codeInputPort, setup->selectedInput), emulatorName);
}
