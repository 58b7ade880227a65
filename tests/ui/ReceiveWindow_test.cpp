// The RECEIVE DATA window and its transfer panel over the emulated keyboard.
#include <gtest/gtest.h>

#include "EditorRig.h"
#include "Snapshot.h"
#include "emulator/EmulatedKeyboard.h"
#include "link/MidiCntrState.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/OmbrelAudioProcessorEditor.h"
#include "ui/frame/MainComp.h"

#include <cstring>
#include "support/TestSupport.h"
#include "ui/setup/ProgBar.h"
#include "ui/setup/RecTrn.h"

namespace
{
    using Bytes = std::vector<uint8_t>;
    using Fault = EmulatedObjectMemory::Fault;
    using Target = EmulatedObjectMemory::FaultTarget;

    Bytes image (int size, int seed)
    {
        Bytes b { 'B', 'r', 'a', 's', 's', ' ', 'P', 'a', 'd' };
        b.resize (20, ' ');
        for (int i = 0; i < size; ++i)
            b.push_back ((uint8_t) ((i * 13 + seed) & 0xFF));
        return b;
    }

    struct ReceiveWindow : ::testing::Test
    {
        testsupport::TempHome home;
        VirtualMidiDevices devices;
        EmulatedKeyboard keyboard { devices };
        std::unique_ptr<MidiCntrState> controller = std::make_unique<MidiCntrState> (devices);
        std::unique_ptr<RecTrn> window;

        void SetUp() override
        {
            controller->selectInputPort (1);
            controller->selectOutputPort (1);
            window = std::make_unique<RecTrn> (*controller);
            window->setMode (ProgBar::receiveMode);
            window->setBounds (0, 64, 1028, 730);
        }

        void TearDown() override
        {
            window.reset();
            controller.reset();
        }
    };
}

TEST (ProgBarRange, FieldsAreReadSaturatingAndLimitedByKind)
{
    struct Case { int type; const char* from; const char* to; int first, last; };
    const Case cases[] = {
        { 138, "0",    "5",    1,    5 },
        { 138, "9000", "9000", 8190, 8191 },
        { 155, "9000", "9000", 8190, 8191 },
        { 156, "9000", "9000", 8191, 8192 },
        { 138, "10",   "3",    10,   10 },      // To below From becomes From
        { 138, "abc",  "7x",   1,    7 },       // no leading digits counts as 0
        { 156, "99999999999999999999999", "12", 8191, 8191 },   // no overflow into a small number
        { 138, "4096", "99999999999999999999999", 4096, 8191 },
        { 138, "-5",   "+9",   1,    1 },
    };
    for (const auto& c : cases)
    {
        const auto range = ProgBar::limitRange (c.type, ProgBar::leadingNumber (c.from), ProgBar::leadingNumber (c.to));
        EXPECT_EQ (range, std::make_pair (c.first, c.last)) << c.type << " " << c.from << " " << c.to;
    }
}

TEST_F (ReceiveWindow, ARangeIsReceivedWithProgressAndTheResultStays)
{
    keyboard.objects().putImage (138, 4096, image (5000, 1));
    keyboard.objects().putImage (138, 4098, image (3000, 3));
    // 4097 is refused. The first block of 4098 is held, so the transfer can be looked at midway.
    keyboard.objects().setFault ({ Fault::hold, Target::data, 1, 4098 });

    window->clickButton (138);
    auto* panel = window->getPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getTitleText(), "Receive Programs");
    EXPECT_EQ (panel->getFromField().getText(), "4096");
    EXPECT_EQ (panel->getToField().getText(), "8191");
    EXPECT_EQ (panel->getStatusText(), "");
    EXPECT_EQ (panel->getStartButton().getBounds(), juce::Rectangle<int> (690, 340, 90, 30));
    EXPECT_FALSE (window->getCloseButton().isVisible());

    panel->getToField().setText ("4098", false);
    panel->getStartButton().notifyListeners();
    EXPECT_TRUE (controller->transferRouting.load());
    EXPECT_FALSE (panel->getStartButton().isVisible());
    EXPECT_EQ (panel->getCancelButton().getBounds(), juce::Rectangle<int> (690, 340, 90, 30));
    EXPECT_FALSE (panel->getFromField().isEnabled());

    ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard.objects().heldCount() == 1; }));
    testsupport::pumpUntil ([&] { return panel->getStatusText().startsWith ("Receiving ID#: 4098"); });
    EXPECT_EQ (panel->getStatusText(), "Receiving ID#: 4098 Brass Pad           ");
    EXPECT_EQ (panel->getFrontBarWidth(), 384);
    EXPECT_EQ (panel->getProblemText(), "ID 4097 refused");
    snapshot::write (*window, "receive_window_transfer");

    keyboard.releaseHeldReplies();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return window->getPanel() == nullptr; }));
    EXPECT_EQ (window->getLastResult(), "Done: 2 stored, 1 refused, 0 failed");
    EXPECT_TRUE (window->getCloseButton().isVisible());
    EXPECT_FALSE (controller->transferRouting.load());
    EXPECT_EQ (controller->rv8.getProgramBank().store.getObjectSize (4098), 3020);
    EXPECT_FALSE (controller->rv8.getProgramBank().store.hasObject (4097));
    snapshot::write (*window, "receive_window_done");

    // CLOSE asks the opener to close the window.
    testsupport::ChangeCounter changes (*window);
    window->getCloseButton().notifyListeners();
    EXPECT_EQ (window->closeCode, RecTrn::closeWindowCode);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return changes.count > 0; }));
}

TEST_F (ReceiveWindow, TheFailuresOfTheLastTransferStayListed)
{
    for (int id = 200; id < 205; ++id)
        keyboard.objects().putImage (138, id, image (500, id));
    keyboard.objects().setFault ({ Fault::emptyBlock, Target::data, -1, 0 });

    window->clickButton (138);
    auto* panel = window->getPanel();
    panel->getFromField().setText ("200", false);
    panel->getToField().setText ("205", false);
    panel->getStartButton().notifyListeners();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return window->getPanel() == nullptr; }));
    EXPECT_EQ (window->getLastResult(), "Done: 0 stored, 1 refused, 5 failed");
    EXPECT_EQ (window->getLastFailures(), "ID 200: empty block\nID 201: empty block\nID 202: empty block\n"
                                          "ID 203: empty block\nand 1 more");
    snapshot::write (*window, "receive_window_failures");
}

TEST_F (ReceiveWindow, CancelStopsAtOnceAndClosingTheWindowMidwayEndsRouting)
{
    keyboard.objects().putImage (156, 100, image (4000, 5));
    keyboard.objects().setFault ({ Fault::hold, Target::data, -1, 0 });
    const auto before = controller->rv8.getFxChainBank().store.getObject (100);

    window->clickButton (156);
    auto* panel = window->getPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getTitleText(), "Receive FX Chains");
    panel->getFromField().setText ("100", false);
    panel->getToField().setText ("100", false);
    panel->getStartButton().notifyListeners();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard.objects().heldCount() == 1; }));

    panel->getCancelButton().notifyListeners();
    EXPECT_FALSE (controller->transferRouting.load()) << "at once, not when the panel goes";
    EXPECT_FALSE (panel->getEngine().isRunning());
    keyboard.releaseHeldReplies();   // a late block
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return window->getPanel() == nullptr; }));
    EXPECT_TRUE (window->getLastResult().startsWith ("Cancelled"));
    EXPECT_EQ (window->getLastFailures(), "");
    EXPECT_EQ (controller->rv8.getFxChainBank().store.getObject (100), before);

    // While another transfer holds the keyboard (a read-back, say) START says so and nothing runs.
    BulkReceiveEngine other (BulkReceiveEngine::linkOf (*controller));
    ASSERT_TRUE (other.startSingle (138, 7));
    window->clickButton (138);
    window->getPanel()->getStartButton().notifyListeners();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return window->getPanel() == nullptr; }));
    EXPECT_EQ (window->getLastResult(), "Another transfer is running");
    other.cancel();

    // A window closed in the middle of a transfer leaves no routing behind.
    keyboard.objects().setFault ({ Fault::hold, Target::data, -1, 0 });
    window->clickButton (156);
    window->getPanel()->getStartButton().notifyListeners();
    EXPECT_TRUE (controller->transferRouting.load());
    window.reset();
    EXPECT_FALSE (controller->transferRouting.load());
    EXPECT_FALSE (controller->transferRecord.isClaimed());
}

// In the editor, on the emulated keyboard's ports: the window opens as RECEIVE DATA (set-up code 2012)
// has it opened, receives a range, and closes on CLOSE.
TEST (ReceiveWindowInEditor, ReceivesARangeAndClosesOnClose)
{
    testsupport::TempHome home;
    auto& keyboard = editorrig::keyboard();
    editorrig::savePorts (editorrig::emulatorName, editorrig::emulatorName);
    keyboard.objects().putImage (155, 40, image (1042, 40));
    keyboard.objects().putImage (155, 41, image (4500, 41));
    keyboard.objects().setFault ({ Fault::hold, Target::data, 1, 41 });

    OmbrelAudioProcessor processor;
    editorrig::Editor editor (processor);
    auto& main = *editor.main;

    main.openTransferWindow (true, 2012);
    auto* window = dynamic_cast<RecTrn*> (main.getTransferWindow());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getMode(), ProgBar::receiveMode);
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (0, 64, main.getWidth(), main.getHeight()));

    window->clickButton (155);
    auto* panel = window->getPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getTitleText(), "Receive Multi");
    panel->getFromField().setText ("40", false);
    panel->getToField().setText ("41", false);
    panel->getStartButton().notifyListeners();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard.heldReplyCount() == 1; }));
    testsupport::pumpUntil ([&] { return panel->getStatusText().startsWith ("Receiving ID#: 41"); });
    snapshot::write (main, "editor_receive_window_transfer");

    keyboard.releaseHeldReplies();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return window->getPanel() == nullptr; }));
    EXPECT_EQ (window->getLastResult(), "Done: 2 stored, 0 refused, 0 failed");
    const auto stored = processor.getController().rv8.getSetupBank().store.getObject (41);
    ASSERT_EQ (stored.getSize(), 4520u);
    EXPECT_EQ (std::memcmp (stored.getData(), image (4500, 41).data(), 4520), 0);

    window->getCloseButton().notifyListeners();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! main.transferOpen; }));
    EXPECT_EQ (main.getTransferWindow(), nullptr);
    keyboard.objects().setFault ({});
}
