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
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "ui/setup/ProgBar.h"
#include "ui/setup/RecTrn.h"

namespace
{
    using Bytes = std::vector<uint8_t>;
    using Fault = EmulatedObjectMemory::Fault;
    using Target = EmulatedObjectMemory::FaultTarget;

    // Builds an object image of 20 + size bytes: the name, padded with spaces to 20 bytes, then
    // size pattern bytes. So image (3000, 3) is 3020 bytes, the size the bank reports after 4098
    // is received.
    Bytes image (int size, int seed)
    {
        Bytes b { 'B', 'r', 'a', 's', 's', ' ', 'P', 'a', 'd' };
        b.resize (20, ' ');
        // Byte i is (i * 13 + seed) & 0xFF. With seed 1 that gives 1, 14, 27, and so on, so images
        // with different seeds differ byte for byte.
        for (int i = 0; i < size; ++i)
            b.push_back ((uint8_t) ((i * 13 + seed) & 0xFF));
        return b;
    }

    // The transfer engine's time: moves only when a test says so.
    struct ManualClock : MillisecondClock
    {
        // Starts at 1000 ms. It is atomic because the engine may read the time on a thread other
        // than the one the test advances it from.
        std::atomic<double> now { 1000.0 };
        // The hi-res value is cut to a whole number of milliseconds.
        juce::uint32 millisecondCounter() override  { return (juce::uint32) now.load(); }
        double millisecondCounterHiRes() override   { return now.load(); }
        void advance (double ms)                    { now = now.load() + ms; }
    };

    // Each test gets a fresh temporary home folder, virtual MIDI devices, an emulated keyboard on
    // those devices, and a controller whose files live in the home folder. The members are built
    // in the order declared, so the devices exist before the keyboard and the controller that take
    // them.
    struct ReceiveWindow : ::testing::Test
    {
        testsupport::TempFolder home;
        VirtualMidiDevices devices;
        EmulatedKeyboard keyboard { devices };
        ManualClock clock;
        std::unique_ptr<MidiCntrState> controller = std::make_unique<MidiCntrState> (devices, home.folder());
        std::unique_ptr<RecTrn> window;

        void SetUp() override
        {
            // Port 1 is selected on both sides before the window is made, so requests from the
            // window's transfers go out on that port and replies come back on it.
            controller->getConnection().selectInputPort (1);
            controller->getConnection().selectOutputPort (1);
            // The window gets the controller's transfers and the manual clock. Time-outs therefore
            // pass only when a test calls clock.advance.
            window = std::make_unique<RecTrn> (controller->getTransfers(), clock);
            window->setMode (ProgBar::receiveMode);
            window->setBounds (0, 64, 1028, 730);
        }

        void TearDown() override
        {
            // The window goes first because it was built on the controller's transfers. Resetting
            // the controller first would leave the window holding transfers that no longer exist
            // while it ends its routing.
            window.reset();
            controller.reset();
        }
    };
}

// Case by case: From is raised to at least 1 and held one below the kind's top number. To is held
// between From and that top (8191 for 138 and 155, 8192 for 156). Text without leading digits, or
// with a sign, reads as 0, so "-5" and "+9" become 1 to 1.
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
        // leadingNumber turns each field's text into a number, saturating instead of wrapping.
        // limitRange then clamps the pair for the given kind.
        const auto range = ProgBar::limitRange (c.type, ProgBar::leadingNumber (c.from), ProgBar::leadingNumber (c.to));
        EXPECT_EQ (range, std::make_pair (c.first, c.last)) << c.type << " " << c.from << " " << c.to;
    }
}

TEST_F (ReceiveWindow, ARangeIsReceivedWithProgressAndTheResultStays)
{
    // Only 4096 and 4098 have images. 4097 has none, so the keyboard refuses it and the receive
    // goes on to the next ID.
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

    // Narrowing To from the default 8191 to 4098 makes the range three IDs: 4096, 4097 and 4098.
    panel->getToField().setText ("4098", false);
    // Once START is pressed, the controller routes replies to the transfer. START gives way to
    // CANCEL at the same place, and the range fields lock.
    panel->getStartButton().notifyListeners();
    EXPECT_TRUE (controller->getTransfers().isRouting());
    EXPECT_FALSE (panel->getStartButton().isVisible());
    EXPECT_EQ (panel->getCancelButton().getBounds(), juce::Rectangle<int> (690, 340, 90, 30));
    EXPECT_FALSE (panel->getFromField().isEnabled());

    // The held first data block of 4098 stops the transfer midway, so the status, the bar and the
    // problem line can be read while it runs.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard.objects().heldCount() == 1; }));
    testsupport::pumpUntil ([&] { return panel->getStatusText().startsWith ("Receiving ID#: 4098"); });
    EXPECT_EQ (panel->getStatusText(), "Receiving ID#: 4098 Brass Pad           ");
    EXPECT_EQ (panel->getFrontBarWidth(), 384);
    EXPECT_EQ (panel->getProblemText(), "ID 4097 refused");
    snapshot::write (*window, "receive_window_transfer");

    // Releasing the held block lets 4098 finish. The panel then removes itself, and the window
    // keeps only the result line.
    keyboard.releaseHeldReplies();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return window->getPanel() == nullptr; }));
    // 4096 and 4098 are stored and 4097 is refused. Nothing was empty or failed.
    EXPECT_EQ (window->getLastResult(), "Done: 2 stored, 1 refused, 0 empty, 0 failed");
    EXPECT_TRUE (window->getCloseButton().isVisible());
    EXPECT_FALSE (controller->getTransfers().isRouting());
    // 3000 pattern bytes plus the 20-byte header gives 3020.
    EXPECT_EQ (controller->getObjectModel().getProgramBank().store.getObjectSize (4098), 3020);
    EXPECT_FALSE (controller->getObjectModel().getProgramBank().store.hasObject (4097));
    snapshot::write (*window, "receive_window_done");

    // CLOSE asks the opener to close the window.
    testsupport::ChangeCounter changes (*window);
    window->getCloseButton().notifyListeners();
    // closeCode is set at once when CLOSE is pressed. The change message reaches listeners later
    // through the message loop, hence the pump.
    EXPECT_EQ (window->closeCode, RecTrn::closeWindowCode);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return changes.count > 0; }));
}

TEST_F (ReceiveWindow, TheFailuresOfTheLastTransferStayListed)
{
    // IDs 200 to 204 each get a 520-byte image. The emptyBlock fault set below then makes each of
    // their data blocks come back empty, and each is counted as failed.
    for (int id = 200; id < 205; ++id)
        keyboard.objects().putImage (138, id, image (500, id));
    // 205 holds no bytes: removed, and counted apart from 206, which the keyboard refuses.
    keyboard.objects().putImage (138, 205, image (0, 205));
    keyboard.objects().setFault ({ Fault::emptyBlock, Target::data, -1, 0 });
    auto& programs = controller->getObjectModel().getProgramBank().store;
    // 205 and 206 are stored locally beforehand, each as 60 bytes of image (40, id). The checks
    // below can then show that an empty reply and a refusal both remove the local copy.
    for (int id : { 205, 206 })
        ASSERT_TRUE (programs.replaceObject (id, juce::MemoryBlock (image (40, id).data(), 60)));

    window->clickButton (138);
    auto* panel = window->getPanel();
    panel->getFromField().setText ("200", false);
    panel->getToField().setText ("206", false);
    panel->getStartButton().notifyListeners();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return window->getPanel() == nullptr; }));
    // 206 is refused, 205 holds no bytes and counts as empty, and 200 to 204 are the five
    // failures.
    EXPECT_EQ (window->getLastResult(), "Done: 0 stored, 1 refused, 1 empty, 5 failed");
    EXPECT_FALSE (programs.hasObject (205));
    EXPECT_FALSE (programs.hasObject (206));
    // Four failures are listed line by line, and the fifth is summed up as "and 1 more".
    EXPECT_EQ (window->getLastFailures(), "ID 200: empty block\nID 201: empty block\nID 202: empty block\n"
                                          "ID 203: empty block\nand 1 more");
    snapshot::write (*window, "receive_window_failures");
}

// A keyboard that does not answer: the default range (4096 numbers) does not wait out every number.
// After a few objects in a row without a byte in reply, the receive ends by itself and says why;
// nothing local changes. Time moves on the engine's clock only.
TEST_F (ReceiveWindow, ASilentKeyboardEndsTheReceiveByItself)
{
    keyboard.objects().putImage (138, 4096, image (500, 1));
    // Info requests now get no reply at all. Only the engine's time-out moves the receive on.
    keyboard.objects().setInfoAnswer (EmulatedObjectMemory::InfoAnswer::silence);
    // A copy of the bank bytes, compared at the end to show that a receive with no answers changes
    // nothing locally.
    const auto bankBefore = controller->getObjectModel().getProgramBank().store.getData();

    window->clickButton (138);
    window->getPanel()->getStartButton().notifyListeners();   // 4096 to 8191
    auto running = [&] { auto* p = window->getPanel(); return p != nullptr && p->getEngine().isRunning(); };
    // Each round waits until the keyboard has seen every request sent so far. It then moves the
    // clock just past the time-out, so the timer cannot fire before the request is out. The loop
    // stops after 40 rounds at most, so a receive that never ends fails the test instead of
    // hanging.
    for (int wait = 0; wait < 40 && running(); ++wait)
    {
        const int sent = window->getPanel()->getEngine().getRequestsSent();
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard.objects().infoRequestCount() == sent; }));
        clock.advance (BulkReceiveEngine::defaultTimeoutMs + 1);
        // The engine's own timer sees the time-out: it asks again, moves on or ends.
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! running() || window->getPanel()->getEngine().getRequestsSent() > sent; }));
    }
    ASSERT_FALSE (running()) << "still waiting after 40 time-outs";
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return window->getPanel() == nullptr; }));

    EXPECT_EQ (window->getLastResult(), "The keyboard does not answer: 0 stored, 0 refused, 0 empty, 3 failed");
    EXPECT_EQ (window->getLastFailures(), "ID 4096: no answer\nID 4097: no answer\nID 4098: no answer");
    // Each silent object is asked a second time before it counts as failed. So the requests number
    // twice the stop count, and the result above names three IDs.
    EXPECT_EQ (keyboard.objects().infoRequestCount(), 2 * BulkReceiveEngine::silentObjectsToStop) << "each asked once more, no further";
    EXPECT_FALSE (controller->getTransfers().isRouting());
    EXPECT_TRUE (window->getCloseButton().isVisible());
    EXPECT_EQ (controller->getObjectModel().getProgramBank().store.getData(), bankBefore);
}

// What a receive stored is written to its bank file when it ends. Where the file cannot be written
// the window says so; the objects stay received, and the next receive writes them once it can.
TEST_F (ReceiveWindow, ABankFileThatCannotBeWrittenIsSaid)
{
    keyboard.objects().putImage (138, 300, image (500, 1));
    const auto file = home.folder().programDataFile();
    // A folder at the bank file's path makes writing the file fail, without touching any real
    // file.
    ASSERT_TRUE (file.createDirectory());   // a folder where the bank file goes: never written over

    // Each call opens the programs panel, sets the range to 300 only, starts, and waits until the
    // panel is gone.
    auto receive = [&]
    {
        window->clickButton (138);
        auto* panel = window->getPanel();
        ASSERT_NE (panel, nullptr);
        panel->getFromField().setText ("300", false);
        panel->getToField().setText ("300", false);
        panel->getStartButton().notifyListeners();
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return window->getPanel() == nullptr; }));
    };
    receive();
    EXPECT_EQ (window->getLastResult(), "Done: 1 stored, 0 refused, 0 empty, 0 failed");
    EXPECT_EQ (window->getLastFailures(), "The bank file could not be written");
    auto& programs = controller->getObjectModel().getProgramBank().store;
    // 500 pattern bytes plus the 20-byte header gives 520. The object is kept in memory even
    // though the file write failed.
    EXPECT_EQ (programs.getObjectSize (300), 520);
    snapshot::write (*window, "receive_window_unsaved");

    // With the folder gone, the second receive writes the bank, and the failure line clears.
    ASSERT_TRUE (file.deleteRecursively());
    receive();
    EXPECT_EQ (window->getLastFailures(), "");
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    EXPECT_TRUE (onDisk == programs.getData());
}

TEST_F (ReceiveWindow, CancelStopsAtOnceAndClosingTheWindowMidwayEndsRouting)
{
    keyboard.objects().putImage (156, 100, image (4000, 5));
    // Every data block is held, so the receive of 100 can never complete before CANCEL.
    keyboard.objects().setFault ({ Fault::hold, Target::data, -1, 0 });
    const auto before = controller->getObjectModel().getFxChainBank().store.getObject (100);

    window->clickButton (156);
    auto* panel = window->getPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getTitleText(), "Receive FX Chains");
    panel->getFromField().setText ("100", false);
    panel->getToField().setText ("100", false);
    panel->getStartButton().notifyListeners();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return keyboard.objects().heldCount() == 1; }));

    // Cancel ends the routing and stops the engine in the same call. The panel goes only later, on
    // the message loop.
    panel->getCancelButton().notifyListeners();
    EXPECT_FALSE (controller->getTransfers().isRouting()) << "at once, not when the panel goes";
    EXPECT_FALSE (panel->getEngine().isRunning());
    // The held reply arrives after the cancel. The check below shows it does not reach the FX
    // chain bank.
    keyboard.releaseHeldReplies();   // a late block
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return window->getPanel() == nullptr; }));
    EXPECT_TRUE (window->getLastResult().startsWith ("Cancelled"));
    EXPECT_EQ (window->getLastFailures(), "");
    EXPECT_EQ (controller->getObjectModel().getFxChainBank().store.getObject (100), before);

    // While another transfer holds the keyboard (a read-back, say) START says so and nothing runs.
    BulkReceiveEngine other (BulkReceiveEngine::linkOf (controller->getTransfers().getReceiveTarget()));
    ASSERT_TRUE (other.startSingle (138, 7));
    window->clickButton (138);
    window->getPanel()->getStartButton().notifyListeners();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return window->getPanel() == nullptr; }));
    EXPECT_EQ (window->getLastResult(), "Another transfer is running");
    // Cancelling the other engine frees the claim for the rest of the test.
    other.cancel();

    // A window closed in the middle of a transfer leaves no routing behind.
    keyboard.objects().setFault ({ Fault::hold, Target::data, -1, 0 });
    window->clickButton (156);
    window->getPanel()->getStartButton().notifyListeners();
    EXPECT_TRUE (controller->getTransfers().isRouting());
    // Destroying the window while a transfer runs must end the routing and release the record
    // claim, as the two checks below require.
    window.reset();
    EXPECT_FALSE (controller->getTransfers().isRouting());
    EXPECT_FALSE (controller->getTransfers().getRecord().isClaimed());
}

// In the editor, on the emulated keyboard's ports: the window opens as RECEIVE DATA (set-up code 2012)
// has it opened, receives a range, and closes on CLOSE.
TEST (ReceiveWindowInEditor, ReceivesARangeAndClosesOnClose)
{
    testsupport::TempFolder home;
    auto& keyboard = editorrig::keyboard();
    // Saving the emulator as both ports makes the processor connect to the rig's keyboard when it
    // loads from this home folder.
    editorrig::savePorts (home.folder(), editorrig::emulatorName, editorrig::emulatorName);
    keyboard.objects().putImage (155, 40, image (1042, 40));
    keyboard.objects().putImage (155, 41, image (4500, 41));
    // The first data block of 41 is held. The editor can be snapshotted mid-receive until
    // releaseHeldReplies.
    keyboard.objects().setFault ({ Fault::hold, Target::data, 1, 41 });

    OmbrelAudioProcessor processor { home.folder() };
    editorrig::Editor editor (processor);
    auto& main = *editor.main;

    main.openTransferWindow (true, 2012);
    auto* window = dynamic_cast<RecTrn*> (main.getTransferWindow());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getMode(), ProgBar::receiveMode);
    // The window sits at x 16 and y 64 and leaves 20 pixels at the bottom. A 1095 x 730 main, for
    // example, gives 1063 x 646.
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (16, 64, main.getWidth() - 32, main.getHeight() - 84)) << "the page area";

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
    EXPECT_EQ (window->getLastResult(), "Done: 2 stored, 0 refused, 0 empty, 0 failed");
    const auto stored = processor.getController().getObjectModel().getSetupBank().store.getObject (41);
    ASSERT_EQ (stored.getSize(), 4520u);
    // The stored object is the whole image, header included: 4500 pattern bytes plus 20 header
    // bytes, compared byte for byte.
    EXPECT_EQ (std::memcmp (stored.getData(), image (4500, 41).data(), 4520), 0);

    window->getCloseButton().notifyListeners();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! main.transferOpen; }));
    EXPECT_EQ (main.getTransferWindow(), nullptr);
    // The rig's keyboard is not owned by this test. Clearing the fault keeps it from holding
    // replies in tests that run later.
    keyboard.objects().setFault ({});
}

// Resizing the editor: the receive window (with its panel) and the connection check follow the new
// size as the set-up overlay does, each at the place it opened at.
TEST (WindowsOverTheEditor, FollowItsSize)
{
    testsupport::TempFolder home;
    auto& keyboard = editorrig::keyboard();
    const auto identity = keyboard.getIdentity();
    auto silent = identity;
    // An identity that never answers keeps the connection check open and scanning through the
    // resizes below.
    silent.answers = false;   // the check keeps scanning while the editor is resized
    keyboard.setIdentity (silent);
    editorrig::savePorts (home.folder(), editorrig::emulatorName, editorrig::emulatorName);

    {
        OmbrelAudioProcessor processor { home.folder() };
        editorrig::Editor editor (processor);
        auto& main = *editor.main;

        main.showMidiSetup (true);
        main.openConnectionCheck (true);
        ASSERT_NE (main.getSetupOverlay(), nullptr);
        ASSERT_NE (main.getConnectionCheck(), nullptr);
        // Below the default size the editor shows the picture laid out at 1095 x 730, scaled.
        editor.editor->setSize (900, 600);
        ASSERT_EQ (main.getBounds(), juce::Rectangle<int> (0, 0, 1095, 730));
        EXPECT_EQ (main.getSetupOverlay()->getBounds(), main.getLocalBounds());
        EXPECT_EQ (main.getConnectionCheck()->getBounds(), main.getLocalBounds());
        // Above the default size, the connection check takes the editor's full new size.
        editor.editor->setSize (1200, 1000);
        EXPECT_EQ (main.getConnectionCheck()->getBounds(), juce::Rectangle<int> (0, 0, 1200, 1000));
        main.openConnectionCheck (false);
        main.showMidiSetup (false);

        main.openTransferWindow (true, 2012);
        auto* window = dynamic_cast<RecTrn*> (main.getTransferWindow());
        ASSERT_NE (window, nullptr);
        window->clickButton (138);
        ASSERT_NE (window->getPanel(), nullptr);
        // One size below the default and one above. At each, the window keeps the page-area rule
        // and its panel fills it.
        for (auto size : { juce::Point<int> (900, 600), juce::Point<int> (1233, 1092) })
        {
            editor.editor->setSize (size.x, size.y);
            EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (16, 64, main.getWidth() - 32, main.getHeight() - 84)) << "the page area";
            EXPECT_EQ (window->getPanel()->getBounds(), window->getLocalBounds()) << "the panel covers its window";
        }
        snapshot::write (main, "editor_receive_window_resized");
        main.openTransferWindow (false, 0);
    }
    // Put the shared keyboard's answering identity back for later tests.
    keyboard.setIdentity (identity);
}
