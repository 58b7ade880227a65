// The connection check on the controller's real port choice, with virtual devices and the emulated
// keyboard; the steps are driven one tick at a time.
#include <gtest/gtest.h>

#include "EditorRig.h"
#include "Snapshot.h"
#include "emulator/EmulatedKeyboard.h"
#include "link/MidiCntrState.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/OmbrelAudioProcessorEditor.h"
#include "ui/frame/MainComp.h"
#include "ui/setup/ConnectionCheckOverlay.h"
#include "ui/setup/MIDI_scan.h"

namespace
{
    // Long enough that the scan's own timer never ticks: the test ticks.
    constexpr int never = 3600 * 1000;

    struct ConnectionCheckTest : ::testing::Test
    {
        testsupport::TempFolder home;
        VirtualMidiDevices devices;
        std::unique_ptr<MidiCntrState> controller;
        juce::Component editor;

        ConnectionCheckTest()  { editor.setSize (1028, 730); }

        void TearDown() override  { controller.reset(); }

        // A scan over the editor whose steps the test ticks.
        std::unique_ptr<MIDI_scan> makeScan()
        {
            auto scan = std::make_unique<MIDI_scan> (controller->getConnection());
            editor.addAndMakeVisible (*scan);
            scan->setStepPeriod (never);
            return scan;
        }

        // "in<k>/out<k>" for the devices open now, "none" for a closed side.
        std::string pair()
        {
            auto& ports = controller->getConnection().getPorts();
            const auto side = [] (bool open, int index, const char* what)
            {
                return open ? std::string (what) + std::to_string (index + 1) : std::string ("none");
            };
            return side (ports.isInputOpen(), ports.getInputIndex(), "in") + "/"
                 + side (ports.isOutputOpen(), ports.getOutputIndex(), "out");
        }
    };
}

TEST_F (ConnectionCheckTest, EightStepsThroughOneInputAndOneOutputThenTheNotice)
{
    devices.addInput ("Cable In");
    const auto out = devices.addOutput ("Cable Out");
    controller = std::make_unique<MidiCntrState> (devices, home.folder());   // first run: no ports open
    ASSERT_EQ (pair(), "none/none");

    auto scanner = makeScan();
    auto& scan = *scanner;
    scan.rescan();

    const std::vector<std::string> expected {
        "in1/none",     // input 1 with the output open before
        "in1/out1", "in1/none",
        "in1/none",     // a step that only moves on
        "none/none", "none/out1", "none/none",
        "none/none",    // another that only moves on
    };
    std::vector<std::string> seen { pair() };
    for (size_t tick = 1; tick < expected.size(); ++tick)
    {
        scan.tick();
        seen.push_back (pair());
        EXPECT_TRUE (scan.isNotConnected()) << "the notice shows from the first failed step";
    }
    EXPECT_EQ (seen, expected);
    EXPECT_EQ (scan.getOutcome(), MIDI_scan::Outcome::none);

    scan.tick();   // the eighth tick ends it
    EXPECT_EQ (scan.getOutcome(), MIDI_scan::Outcome::failed);
    EXPECT_TRUE (scan.isNotConnected());
    EXPECT_TRUE (scan.isVisible());
    EXPECT_EQ (scan.getBounds(), juce::Rectangle<int> (214, 79, 600, 100));
    EXPECT_EQ (pair(), "none/none") << "the ports of before again";
    EXPECT_EQ (controller->getConnection().getPortNames()[1], "NONE");

    // Polls went out only while the output was open.
    EXPECT_EQ (devices.delivered (out).size(), 2u);

    const auto img = snapshot::write (editor, "connection_check_notice");
    const juce::Colour panel (snapshot::argb (img, 214 + 300, 79 + 90));
    EXPECT_NEAR (panel.getRed(), 0x15, 2) << "the notice's panel";
    EXPECT_NEAR (panel.getGreen(), 0x22, 2);
    EXPECT_NEAR (panel.getBlue(), 0x2a, 2);
    EXPECT_EQ (snapshot::argb (img, 100, 300), 0u) << "nothing outside it";
}

TEST_F (ConnectionCheckTest, AnAnswerInTheFirstStepEndsAtTheFirstTickWithoutTheNotice)
{
    EmulatedKeyboard keyboard (devices);   // first in both lists
    devices.addInput ("Cable In");
    devices.addOutput ("Cable Out");
    controller = std::make_unique<MidiCntrState> (devices, home.folder());
    controller->getConnection().selectInputPort (2);   // a cable the keyboard is not on
    controller->getConnection().selectOutputPort (1);  // the keyboard's output

    // As the editor opens it: a layer over the whole editor.
    auto check = std::make_unique<ConnectionCheckOverlay> (controller->getConnection());
    editor.addAndMakeVisible (*check);
    check->setBounds (editor.getLocalBounds());
    testsupport::ChangeCounter ends (*check);
    auto& scan = check->getScan();
    scan.setStepPeriod (never);
    check->rescan();
    ASSERT_EQ (pair(), "in1/out1");
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return controller->getConnection().isDeviceMatch(); }));
    scan.tick();
    EXPECT_FALSE (scan.isNotConnected());
    EXPECT_EQ (scan.getOutcome(), MIDI_scan::Outcome::found);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ends.count > 0; }));
    EXPECT_EQ (pair(), "in1/out1") << "the pair that answered stays open";
    EXPECT_EQ (controller->getConnection().getPortNames()[0], EmulatedKeyboard::defaultPortName);
}

TEST_F (ConnectionCheckTest, ACancelledScanOpensThePortsOfBeforeAgain)
{
    devices.addInput ("Cable In");
    devices.addOutput ("Cable Out");
    EmulatedKeyboard keyboard (devices);
    EmulatedKeyboard::Identity silent;
    silent.answers = false;
    keyboard.setIdentity (silent);
    controller = std::make_unique<MidiCntrState> (devices, home.folder());
    controller->getConnection().selectInputPort (2);
    controller->getConnection().selectOutputPort (2);
    ASSERT_EQ (pair(), "in2/out2");

    auto scanner = makeScan();
    auto& scan = *scanner;
    testsupport::ChangeCounter changes (scan);

    scan.rescan();
    scan.tick();
    scan.tick();
    EXPECT_EQ (pair(), "in1/out2");
    scan.tick();
    EXPECT_EQ (pair(), "in1/none");
    scan.cancelScan();
    EXPECT_EQ (scan.getOutcome(), MIDI_scan::Outcome::cancelled);
    EXPECT_EQ (pair(), "in2/out2");
    EXPECT_EQ (controller->getConnection().getPortNames()[0], EmulatedKeyboard::defaultPortName);
    EXPECT_EQ (controller->getConnection().getPortNames()[1], EmulatedKeyboard::defaultPortName);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return changes.count > 0; }));
}

TEST_F (ConnectionCheckTest, ALateAnswerToThePreviousPairDoesNotCountForTheNext)
{
    EmulatedKeyboard keyboard (devices);   // in1 and out1
    devices.addOutput ("Cable Out");       // out2
    EmulatedKeyboard::Identity late;
    late.heldBack = true;
    keyboard.setIdentity (late);
    controller = std::make_unique<MidiCntrState> (devices, home.folder());
    controller->getConnection().selectInputPort (1);
    controller->getConnection().selectOutputPort (0);

    auto scanner = makeScan();
    auto& scan = *scanner;
    scan.rescan();
    ASSERT_EQ (pair(), "in1/none");
    scan.tick();
    ASSERT_EQ (pair(), "in1/out1");   // the keyboard hears this poll but answers late
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard.heldReplyCount() == 1; }));
    scan.tick();
    ASSERT_EQ (pair(), "in1/out2");
    keyboard.releaseHeldReplies();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return controller->getConnection().isDeviceMatch(); }));

    scan.tick();   // the answer came while out2 was tried: asked again before it counts
    EXPECT_EQ (scan.getOutcome(), MIDI_scan::Outcome::none);
    EXPECT_EQ (pair(), "in1/out2");
    scan.tick();   // nobody on out2 answered
    EXPECT_EQ (scan.getOutcome(), MIDI_scan::Outcome::none);
    EXPECT_EQ (pair(), "in1/none");
}

// The editor offers the check (set-up code 204 opens it). With the emulated keyboard silent no pair
// answers, and the notice stays over the editor until it is clicked.
TEST (ConnectionCheckInEditor, OpensOverTheEditorAndGoesOnItsEnd)
{
    testsupport::TempFolder home;
    auto& keyboard = editorrig::keyboard();
    const auto identity = keyboard.getIdentity();
    auto silent = identity;
    silent.answers = false;
    keyboard.setIdentity (silent);
    editorrig::savePorts (home.folder(), editorrig::emulatorName, editorrig::emulatorName);

    {
        OmbrelAudioProcessor processor { home.folder() };
        editorrig::Editor editor (processor);
        auto& main = *editor.main;

        main.openConnectionCheck (true);
        auto* check = dynamic_cast<ConnectionCheckOverlay*> (main.getConnectionCheck());
        ASSERT_NE (check, nullptr);
        EXPECT_EQ (check->getBounds(), main.getLocalBounds());
        bool self = true, children = false;
        check->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << "clicks outside the notice reach the editor";
        EXPECT_TRUE (children);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return check->getScan().getOutcome() == MIDI_scan::Outcome::failed; }));
        EXPECT_TRUE (check->getScan().isNotConnected());
        snapshot::write (main, "editor_connection_check_notice");

        check->getScan().cancelScan();
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return main.getConnectionCheck() == nullptr; }));
        EXPECT_EQ (processor.getController().getConnection().getPortNames()[0], editorrig::emulatorName) << "the ports of before";
        EXPECT_TRUE (processor.getController().getConnection().getPorts().isInputOpen());
    }
    keyboard.setIdentity (identity);
}
