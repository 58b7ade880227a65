#include <gtest/gtest.h>

#include "FakeDialogs.h"
#include "X11Session.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/OmbrelAudioProcessorEditor.h"
#include "plugin/StandardEditorPages.h"
#include "store/BankChunk.h"
#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"
#include "store/ProgramChunk.h"
#include "store/VstPresetFiles.h"
#include "support/ControllerPump.h"
#include "support/ScopedStoreFaults.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "ui/Snapshot.h"
#include "ui/TestPages.h"
#include "ui/frame/MainComp.h"
#include "ui/library/LibClass.h"
#include "ui/library/Lib_Manager_Comp.h"
#include "ui/library/Plugin_Bank.h"
#include "ui/MouseAt.h"

#include <sys/stat.h>
#include "model/ParameterTable.h"

namespace
{
    struct ProgramChangeCounter : juce::AudioProcessorListener
    {
        int programChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override { programChanges += d.programChanged ? 1 : 0; }
    };

    // The editor with stand-in pages and the real library manager, opened from the menu button.
    struct LibraryWindow : ::testing::Test
    {
        X11Session x11;
        testsupport::TempFolder home;
        FakeDialogs dialogs;
        std::unique_ptr<OmbrelAudioProcessor> processor = std::make_unique<OmbrelAudioProcessor> (home.folder());
        testpages::Log log;
        std::unique_ptr<OmbrelAudioProcessorEditor> editor;
        ProgramChangeCounter hostSide;

        MainComp& main() { return *editor->getMainComp(); }
        PlugBank& bank() { return processor->getController().getArrangements().getPlugBank(); }

        void SetUp() override
        {
            if (! x11.open() || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
                OMBREL_MISSING_PREREQUISITE ("needs a display (run under xvfb-run)");
            processor->getController().getSession().setAboutShown (1);
            processor->addListener (&hostSide);
            auto pages = testpages::make (log);
            pages.makeLibraryContent = standardEditorPages().makeLibraryContent;
            editor = std::make_unique<OmbrelAudioProcessorEditor> (*processor, std::move (pages));
            ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (processor->getController(), main()));
        }

        void TearDown() override
        {
            editor.reset();
            testsupport::pumpFor (2);
            if (processor != nullptr)
                processor->removeListener (&hostSide);
        }

        Lib_Manager_Comp& openWindow()
        {
            main().handleAppBarCommand (MainComp::cmdMenu);
            auto* w = main().getLibraryWindow();
            EXPECT_NE (w, nullptr);
            return *dynamic_cast<Lib_Manager_Comp*> (w->getContentComponent());
        }

        Plugin_Bank& presetTab() { return *openWindow().getPresetBankTab(); }

        LibClass& libraryTab()
        {
            auto& content = openWindow();
            content.getButton (Lib_Manager_Comp::libraryId).press();
            return *content.getLibraryTab();
        }

        void selectRow (ArrangementListView& list, int row)
        {
            list.scrollTo (row);
            list.mouseDown (mouseAt (list, { 100, (row - list.getFirstVisibleRow()) * 34 + 10 }));
            list.mouseUp (mouseAt (list, { 100, 10 }));
            list.dispatchPendingMessages();   // the tab hears of the selection
        }

        static std::vector<int> shownButtons (LibraryTab& tab, std::initializer_list<int> ids)
        {
            std::vector<int> shown;
            for (int id : ids)
                if (tab.getButton (id)->isVisible())
                    shown.push_back (id);
            return shown;
        }

        // Another instance of the plug-in on the same data folder, with an editor of its own.
        struct OtherInstance
        {
            explicit OtherInstance (const DataFolder& folder) : processor (std::make_unique<OmbrelAudioProcessor> (folder))
            {
                processor->getController().getSession().setAboutShown (1);
                auto pages = testpages::make (log);
                pages.makeLibraryContent = standardEditorPages().makeLibraryContent;
                editor = std::make_unique<OmbrelAudioProcessorEditor> (*processor, std::move (pages));
            }
            ~OtherInstance() { editor.reset(); testsupport::pumpFor (2); }

            std::unique_ptr<OmbrelAudioProcessor> processor;
            testpages::Log log;
            std::unique_ptr<OmbrelAudioProcessorEditor> editor;
        };

        static LibClass& openLibraryTab (MainComp& m)
        {
            m.handleAppBarCommand (MainComp::cmdMenu);
            auto& content = *dynamic_cast<Lib_Manager_Comp*> (m.getLibraryWindow()->getContentComponent());
            content.getButton (Lib_Manager_Comp::libraryId).press();
            return *content.getLibraryTab();
        }

        static bool closeLibraryWindow (MainComp& m)
        {
            dynamic_cast<Lib_Manager_Comp*> (m.getLibraryWindow()->getContentComponent())->getButton (Lib_Manager_Comp::doneId).press();
            return testsupport::pumpUntil ([&m] { return m.getLibraryWindow() == nullptr; });
        }

        std::vector<juce::String> namesInLibraryFile()
        {
            ArrangementLibrary lib;
            lib.loadFile (home.folder().libraryFile());
            std::vector<juce::String> n;
            for (int i = 0; i < lib.size(); ++i)
                n.push_back (lib.getName (i));
            return n;
        }

        void addEntry (LibClass& tab, const juce::String& name)
        {
            tab.getButton (LibClass::addCurrentId)->press();
            answer (tab, TextInputCont::okId, name);
        }

        void answer (LibraryTab& tab, int buttonId, const juce::String& text = {})
        {
            ASSERT_TRUE (tab.isOverlayShown());
            if (text.isNotEmpty() || buttonId == TextInputCont::okId)
                tab.getOverlay()->getTextField().setText (text.isNotEmpty() ? text : tab.getOverlay()->getText());
            tab.getOverlay()->getButton (buttonId).press();
        }
    };
}

TEST_F (LibraryWindow, OpensFromTheMenuSwitchesTabsAndClosesWithItsCode)
{
    auto& content = openWindow();
    auto* window = main().getLibraryWindow();
    EXPECT_EQ (window->getTitleBarHeight(), 0);
    EXPECT_EQ (content.getBounds().getWidth(), 900);
    EXPECT_EQ (content.getHeight(), 620);
    EXPECT_EQ (content.getHeaderText(), "TZ5 CHANNELS ARRANGEMENTS: PRESET BANK");
    auto* presets = content.getPresetBankTab();
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (presets->getBounds(), juce::Rectangle<int> (0, 50, 900, 528));
    EXPECT_EQ (content.getLibraryTab(), nullptr);

    // A second press brings the same window forward.
    main().handleAppBarCommand (MainComp::cmdMenu);
    EXPECT_EQ (main().getLibraryWindow(), window);

    content.getButton (Lib_Manager_Comp::presetBankId).press();
    EXPECT_EQ (content.getPresetBankTab(), presets);   // on show: not rebuilt
    content.getButton (Lib_Manager_Comp::libraryId).press();
    EXPECT_EQ (content.getPresetBankTab(), nullptr);
    ASSERT_NE (content.getLibraryTab(), nullptr);
    EXPECT_EQ (content.getHeaderText(), "TZ5 CHANNELS ARRANGEMENTS: LIBRARY");

    // The header strip drags the window: a press at 19 starts a drag, at 20 it does not.
    content.mouseDown (mouseAt (content, { 400, 20 }));
    EXPECT_FALSE (content.isDragging());
    content.mouseDown (mouseAt (content, { 400, 19 }));
    EXPECT_TRUE (content.isDragging());
    const auto before = window->getPosition();
    content.mouseDrag (mouseAt (content, { 430, 9 }));
    EXPECT_EQ (window->getPosition(), before + juce::Point<int> (30, -10));
    content.mouseUp (mouseAt (content, { 430, 9 }));

    // DONE and the close mark both close it; the next opening builds a new one.
    struct Close { const char* what; std::function<void (Lib_Manager_Comp&)> press; };
    const Close closes[] = {
        { "DONE",       [] (Lib_Manager_Comp& c) { c.getButton (Lib_Manager_Comp::doneId).press(); } },
        { "close mark", [] (Lib_Manager_Comp& c) { c.getCloseMark().mouseUp (mouseAt (c.getCloseMark(), { 5, 5 })); } },
    };
    for (const auto& c : closes)
    {
        auto& shown = openWindow();
        c.press (shown);
        EXPECT_EQ (shown.closeCode, 1113) << c.what;
        ASSERT_TRUE (testsupport::pumpUntil ([this] { return main().getLibraryWindow() == nullptr; })) << c.what;
    }
    auto& again = openWindow();
    EXPECT_NE (again.getPresetBankTab(), nullptr);
}

TEST_F (LibraryWindow, PresetBankFilesRoundTripThroughTheTab)
{
    auto& tab = presetTab();
    for (int s = 0; s < 64; ++s)
    {
        auto r = bank().getRecord (s);
        r.setName (s == 5 ? "Stage" : "Slot " + juce::String (s));
        r.data()[200] = (uint8_t) s;
        bank().setRecord (s, r);
    }
    const auto bankBefore = BankChunk::write (bank());
    EXPECT_EQ (shownButtons (tab, { 1211, 1209, 1206, 1203, 1216, 1222, 1220 }), (std::vector<int> { 1211, 1209 }));

    // SAVE BANK as "bank": bank.fxb, 19385 bytes.
    dialogs.answers = { home.dir().getChildFile ("bank") };
    tab.getButton (Plugin_Bank::saveBankId)->press();
    EXPECT_EQ (dialogs.requests.back().title, "Save Arrangement Bank");
    const auto fxb = home.dir().getChildFile ("bank.fxb");
    ASSERT_EQ (fxb.getSize(), 19385);

    // A fresh instance loads it into the same bank chunk, byte for byte, and tells its host.
    {
        auto fresh = std::make_unique<OmbrelAudioProcessor> (home.folder());
        ProgramChangeCounter freshHost;
        fresh->addListener (&freshHost);
        auto pages = testpages::make (log);
        pages.makeLibraryContent = standardEditorPages().makeLibraryContent;
        fresh->getController().getSession().setAboutShown (1);
        auto freshEditor = std::make_unique<OmbrelAudioProcessorEditor> (*fresh, std::move (pages));
        freshEditor->getMainComp()->handleAppBarCommand (MainComp::cmdMenu);
        auto& freshTab = *dynamic_cast<Lib_Manager_Comp*> (freshEditor->getMainComp()->getLibraryWindow()->getContentComponent())->getPresetBankTab();
        dialogs.answers = { fxb };
        freshTab.getButton (Plugin_Bank::loadBankId)->press();
        juce::MemoryBlock chunk;
        fresh->getStateInformation (chunk);
        EXPECT_EQ (chunk, bankBefore);
        EXPECT_GE (freshHost.programChanges, 1);
        freshEditor.reset();
        fresh->removeListener (&freshHost);
    }

    // SAVE PRESET of slot 5 proposes its name; LOAD PRESET into slot 9 makes a byte-for-byte copy.
    selectRow (tab.getList(), 5);
    EXPECT_EQ (shownButtons (tab, { 1211, 1209, 1206, 1203, 1216, 1222, 1220 }).size(), 7u);
    EXPECT_TRUE (tab.getPreview().isVisible());
    dialogs.answers = { home.dir().getChildFile ("stage") };
    tab.getButton (Plugin_Bank::savePresetId)->press();
    EXPECT_EQ (dialogs.requests.back().startingPoint.getFileName(), "Stage");
    const auto fxp = home.dir().getChildFile ("stage.fxp");
    ASSERT_EQ (fxp.getSize(), 387);

    selectRow (tab.getList(), 9);
    const int changesBefore = hostSide.programChanges;
    dialogs.answers = { fxp };
    tab.getButton (Plugin_Bank::loadPresetId)->press();
    EXPECT_EQ (bank().getRecord (9), bank().getRecord (5));
    EXPECT_GT (hostSide.programChanges, changesBefore);
    EXPECT_EQ (tab.getPreview().getTitle().trimEnd(), "Stage");

    // A bare bank chunk loads; a 19000-byte one loads nothing and is reported.
    const auto bare = home.dir().getChildFile ("bare.tz5arrbank");
    PlugBank other;
    ASSERT_TRUE (SafeWrite::writeBlockToFile (BankChunk::write (other), bare));
    const auto cut = home.dir().getChildFile ("cut.fxb");
    ASSERT_TRUE (cut.replaceWithData (BankChunk::write (bank()).getData(), 19000));
    dialogs.answers = { cut };
    tab.getButton (Plugin_Bank::loadBankId)->press();
    EXPECT_EQ (dialogs.failures.size(), 1u);
    EXPECT_EQ (bank().getRecord (9), bank().getRecord (5));
    dialogs.answers = { bare };
    tab.getButton (Plugin_Bank::loadBankId)->press();
    EXPECT_EQ (BankChunk::write (bank()), BankChunk::write (other));
    EXPECT_EQ (tab.getList().getSelectedItem(), 9);   // a loaded bank keeps the list as it was
}

TEST_F (LibraryWindow, PresetBankNamesCurrentAndPreview)
{
    auto& tab = presetTab();
    selectRow (tab.getList(), 0);   // "EDM"
    const auto current = bank().getCurrentRecord();
    EXPECT_EQ (tab.getPreview().getTitle(), bank().getRecordName (0));
    EXPECT_EQ (tab.getPreview().numberTexts[0], "0036");
    EXPECT_EQ (bank().getCurrentRecord(), current);   // the preview changes nothing

    // RENAME: the stored name without its blanks is offered; OK renames and tells the host.
    tab.getButton (Plugin_Bank::renameId)->press();
    EXPECT_EQ (tab.getOverlay()->getMessage(), "Rename EDM:");
    EXPECT_EQ (tab.getOverlay()->getText(), "EDM");
    const int changes = hostSide.programChanges;
    answer (tab, TextInputCont::okId, "Dance Floor");
    EXPECT_FALSE (tab.isOverlayShown());
    EXPECT_EQ (bank().getRecordName (0).trimEnd(), "Dance Floor");
    EXPECT_EQ (processor->getProgramName (0).trimEnd(), "Dance Floor");
    EXPECT_GT (hostSide.programChanges, changes);

    // SET CURRENT: "Untitled" for an empty slot, the name with its blanks for a named one.
    selectRow (tab.getList(), 20);
    tab.getButton (Plugin_Bank::setCurrentId)->press();
    EXPECT_EQ (tab.getOverlay()->getText(), "Untitled");
    answer (tab, TextInputCont::cancelId);
    EXPECT_EQ (bank().getRecordName (20), juce::String::repeatedString ("-", 24));
    selectRow (tab.getList(), 1);
    tab.getButton (Plugin_Bank::setCurrentId)->press();
    EXPECT_EQ (tab.getOverlay()->getText(), bank().getRecordName (1));
    const int changesBeforeStore = hostSide.programChanges;
    answer (tab, TextInputCont::okId, "Live Now");
    EXPECT_EQ (bank().getRecordName (1).trimEnd(), "Live Now");
    EXPECT_GT (hostSide.programChanges, changesBeforeStore);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ (bank().getRecord (1).getStoredValue (ArrangementRecord::fields()[(size_t) c]),
                   processor->getController().getParameterLink().getParameterValue (ParameterTable::rowIndex (c, ParameterTable::rowProgram))) << c;

    // APPLY: the host's current program becomes the slot; the list stays.
    selectRow (tab.getList(), 2);
    tab.getButton (Plugin_Bank::applyId)->press();
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_EQ (tab.getList().getSelectedItem(), 2);

    auto img = snapshot::write (*main().getLibraryWindow(), "library_window_preset_bank");
    EXPECT_EQ (snapshot::argb (img, 450, 10), 0xff0a0a0au);   // the header bar
}

// SET CURRENT stores the live values into the slot the user looks at; the slot's other bytes stay its
// own, whatever arrangement was applied before or after its preview.
TEST_F (LibraryWindow, SetCurrentKeepsTheSlotsOwnBytes)
{
    auto& tab = presetTab();
    auto& controller = processor->getController();
    struct Case { const char* what; std::function<void()> beforePreview, afterPreview; };
    const Case cases[] = {
        { "an arrangement applied before the preview",
          [&] { selectRow (tab.getList(), 0); tab.getButton (Plugin_Bank::applyId)->press(); }, [] {} },
        { "the host changes its program after the preview",
          [] {}, [&] { processor->setCurrentProgram (2); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto seven = bank().getRecord (7);
        for (int i = 67; i < ArrangementRecord::size; ++i)
            seven.data()[i] = (uint8_t) (i * 7 + 3);
        bank().setRecord (7, seven);

        c.beforePreview();
        selectRow (tab.getList(), 7);
        c.afterPreview();
        tab.getButton (Plugin_Bank::setCurrentId)->press();
        answer (tab, TextInputCont::okId, "Seven");

        const auto stored = bank().getRecord (7);
        EXPECT_EQ (stored.getName().trimEnd(), "Seven");
        for (const auto& f : ArrangementRecord::fields())
            EXPECT_EQ (stored.getStoredValue (f), controller.getParameterLink().getParameterValue (f.parameterIndex)) << f.parameterIndex;
        EXPECT_TRUE (std::equal (stored.data() + 67, stored.data() + ArrangementRecord::size, seven.data() + 67))
            << "bytes 67..299 came from another arrangement";
    }
}

TEST_F (LibraryWindow, LibraryTabEditsAndItsSaveChangesQuestion)
{
    auto& tab = libraryTab();
    auto& list = tab.getList();
    const std::initializer_list<int> all { 1211, 1209, 1205, 1206, 1203, 1204, 1207 };

    // A fresh installation: the three built-in entries, nothing selected.
    ASSERT_EQ (list.getRowCount(), 3);
    EXPECT_EQ (list.getRowName (1), "Hip Hop");
    EXPECT_EQ (shownButtons (tab, all), (std::vector<int> { 1211, 1209, 1205, 1207 }));
    // In the window every button can be reached: none lies over another.
    for (int a : all)
        for (int b : all)
            EXPECT_TRUE (a == b || ! tab.getButton (a)->getBounds().intersects (tab.getButton (b)->getBounds())) << a << " " << b;

    // LOAD opens the dialog at once (nothing changed); cancelled, nothing happens.
    dialogs.answers = { juce::File() };
    tab.getButton (LibClass::loadId)->press();
    EXPECT_EQ (dialogs.requests.back().title, "Load Arrangements");
    EXPECT_FALSE (tab.isOverlayShown());

    // ADD CURRENT with the name emptied: "Untitled", last, not selected.
    tab.getButton (LibClass::addCurrentId)->press();
    EXPECT_EQ (tab.getOverlay()->getText(), "Untitled");
    EXPECT_TRUE (tab.getOverlay()->getTextField().isVisible());
    tab.getOverlay()->getTextField().setText ("");
    tab.getOverlay()->getButton (TextInputCont::okId).press();
    ASSERT_EQ (list.getRowCount(), 4);
    EXPECT_EQ (list.getRowName (3), "Untitled");
    EXPECT_EQ (list.getSelectedItem(), -1);
    juce::MemoryBlock live;
    processor->getCurrentProgramStateInformation (live);
    EXPECT_EQ (list.getLibrary().getData (3), live);

    // "Save changes?": CANCEL does nothing; YES with the save cancelled loads nothing over the
    // unsaved entry; NO opens the file dialog.
    const auto requests = dialogs.requests.size();
    tab.getButton (LibClass::loadId)->press();
    EXPECT_EQ (tab.getOverlay()->getMessage(), "Save changes?");
    EXPECT_FALSE (tab.getOverlay()->getTextField().isVisible());
    auto question = snapshot::write (*main().getLibraryWindow(), "library_window_question");
    EXPECT_EQ (snapshot::argb (question, 450, 300), 0xff191919u);   // the overlay covers the tab
    answer (tab, TextInputCont::cancelId);
    EXPECT_EQ (dialogs.requests.size(), requests);

    tab.getButton (LibClass::loadId)->press();
    dialogs.answers = { juce::File() };
    answer (tab, TextInputCont::okId);
    ASSERT_EQ (dialogs.requests.size(), requests + 1);
    EXPECT_EQ (dialogs.requests.back().title, "Save Arrangements");
    EXPECT_EQ (list.getRowCount(), 4);

    tab.getButton (LibClass::loadId)->press();
    dialogs.answers = { juce::File() };
    answer (tab, TextInputCont::noId);
    EXPECT_EQ (dialogs.requests.back().title, "Load Arrangements");

    // YES with a save that works: saved, then the open dialog, which loads the chosen file.
    tab.getButton (LibClass::loadId)->press();
    const auto saved = home.dir().getChildFile ("mine");
    dialogs.answers = { saved, saved.withFileExtension ("tz5arrlib") };
    answer (tab, TextInputCont::okId);
    EXPECT_EQ (dialogs.requests.back().title, "Load Arrangements");
    EXPECT_EQ (saved.withFileExtension ("tz5arrlib").getSize(), 10 + 4 * 637);
    EXPECT_EQ (list.getRowCount(), 4);
    EXPECT_FALSE (list.getLibrary().isModified());

    // CLEAR ALL always asks; YES with the save cancelled keeps every entry; NO clears.
    tab.getButton (LibClass::clearAllId)->press();
    dialogs.answers = { juce::File() };
    answer (tab, TextInputCont::okId);
    EXPECT_EQ (list.getRowCount(), 4);

    // RENAME with an empty text keeps the name; DELETE removes the selected entry.
    selectRow (list, 0);
    EXPECT_TRUE (tab.getPreview().isVisible());
    EXPECT_EQ (tab.getPreview().getTitle(), "EDM");
    EXPECT_EQ (tab.getPreview().numberTexts[0], "0036");
    tab.getButton (LibClass::renameId)->press();
    EXPECT_EQ (tab.getOverlay()->getMessage(), "Rename EDM:");
    tab.getOverlay()->getTextField().setText ("");
    tab.getOverlay()->getButton (TextInputCont::okId).press();
    EXPECT_EQ (list.getRowName (0), "EDM");
    tab.getButton (LibClass::deleteId)->press();
    EXPECT_EQ (tab.getOverlay()->getMessage(), "Delete EDM ?");
    EXPECT_FALSE (tab.getOverlay()->getButton (TextInputCont::noId).isVisible());
    answer (tab, TextInputCont::okId);
    EXPECT_EQ (list.getRowCount(), 3);
    EXPECT_EQ (list.getRowName (0), "Hip Hop");
    EXPECT_FALSE (tab.getPreview().isVisible());

    // APPLY hands the entry's chunk to the processor.
    selectRow (list, 1);   // "Rock"
    tab.getButton (LibClass::applyId)->press();
    EXPECT_EQ (processor->getController().getParameterLink().getParameterValue (11), 8);

    auto img = snapshot::write (*main().getLibraryWindow(), "library_window_library");
    EXPECT_EQ (snapshot::argb (img, 450, 10), 0xff0a0a0au);

    tab.getButton (LibClass::clearAllId)->press();
    answer (tab, TextInputCont::noId);
    EXPECT_EQ (list.getRowCount(), 0);
    EXPECT_EQ (shownButtons (tab, all), (std::vector<int> { 1211, 1207 }));

    // Closing the tab writes the emptied library: the built-in entries do not come back.
    auto& content = openWindow();
    content.getButton (Lib_Manager_Comp::presetBankId).press();
    EXPECT_EQ (home.folder().libraryFile().getSize(), 10);
    content.getButton (Lib_Manager_Comp::libraryId).press();
    EXPECT_EQ (content.getLibraryTab()->getList().getRowCount(), 0);
}

TEST_F (LibraryWindow, AnUnreadableLibraryFileIsNotOverwritten)
{
    const auto file = home.folder().libraryFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const uint8_t damaged[] = { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff };
    ASSERT_TRUE (file.replaceWithData (damaged, sizeof (damaged)));

    auto& content = openWindow();
    content.getButton (Lib_Manager_Comp::libraryId).press();
    EXPECT_EQ (content.getLibraryTab()->getList().getRowCount(), 0);
    content.getButton (Lib_Manager_Comp::presetBankId).press();
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_EQ (after, juce::MemoryBlock (damaged, sizeof (damaged)));
}

TEST_F (LibraryWindow, AnUnreadableLibraryFileIsKeptAsideOnceTheUserLoadsOrAddsAList)
{
    const uint8_t damaged[] = { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff };
    const auto other = home.dir().getChildFile ("other.tz5arrlib");
    {
        ArrangementLibrary two;
        two.addItem ("Mine", ProgramChunk::write (bank().getRecord (0)));
        two.addItem ("Yours", ProgramChunk::write (bank().getRecord (1)));
        ASSERT_TRUE (two.saveFile (other));
    }

    for (const bool byLoad : { true, false })
    {
        const auto file = home.folder().libraryFile();
        const auto kept = file.getSiblingFile ("Lib (unreadable).tz5arrlib");
        kept.deleteFile();
        ASSERT_TRUE (SafeWrite::writeBytesToFile (damaged, sizeof (damaged), file));

        struct Log : juce::Logger
        {
            void logMessage (const juce::String& m) override { text << m << "\n"; }
            juce::String text;
        } logged;
        juce::Logger::setCurrentLogger (&logged);

        auto& content = openWindow();
        content.getButton (Lib_Manager_Comp::libraryId).press();
        auto& tab = *content.getLibraryTab();
        EXPECT_EQ (tab.getList().getRowCount(), 0);
        if (byLoad)
        {
            dialogs.answers = { other };
            tab.getButton (LibClass::loadId)->press();
            EXPECT_EQ (tab.getList().getRowCount(), 2);
        }
        else
        {
            tab.getButton (LibClass::addCurrentId)->press();
            answer (tab, TextInputCont::okId, "Added");
            EXPECT_EQ (tab.getList().getRowCount(), 1);
        }
        // Closing the tab writes what the user put in it; the unread file is kept beside it.
        content.getButton (Lib_Manager_Comp::presetBankId).press();
        juce::Logger::setCurrentLogger (nullptr);

        EXPECT_EQ (WholeFile::readToBlock (kept), juce::MemoryBlock (damaged, sizeof (damaged))) << byLoad;
        EXPECT_TRUE (logged.text.contains (file.getFullPathName()) && logged.text.contains (kept.getFullPathName())) << logged.text;
        ArrangementLibrary written;
        ASSERT_EQ (written.loadFile (file), ArrangementLibrary::LoadResult::loaded) << byLoad;
        EXPECT_EQ (written.size(), byLoad ? 2 : 1);
        EXPECT_EQ (written.getName (0), byLoad ? "Mine" : "Added");

        // The next opening shows it.
        content.getButton (Lib_Manager_Comp::libraryId).press();
        EXPECT_EQ (content.getLibraryTab()->getList().getRowCount(), byLoad ? 2 : 1);
        content.getButton (Lib_Manager_Comp::presetBankId).press();
    }
}

TEST_F (LibraryWindow, PipesInPlaceOfTheLibraryOrAChosenPresetFileNeitherHangNorAreWrittenOver)
{
    const auto library = home.folder().libraryFile();
    const auto fxb = home.dir().getChildFile ("pipe.fxb"), fxp = home.dir().getChildFile ("pipe.fxp"),
               lib = home.dir().getChildFile ("pipe.tz5arrlib");
    for (const auto& f : { library, fxb, fxp, lib })
        ASSERT_TRUE (testsupport::makeFifo (f));
    auto isPipe = [] (const juce::File& f)
    {
        struct stat st {};
        return ::stat (f.getFullPathName().toRawUTF8(), &st) == 0 && S_ISFIFO (st.st_mode);
    };

    testsupport::FifoWatchdog watchdog ({ library, fxb, fxp, lib });
    auto& content = openWindow();

    // The library tab opens empty and its LOAD reports the pipe; its SAVE cannot write over one.
    content.getButton (Lib_Manager_Comp::libraryId).press();
    auto& libTab = *content.getLibraryTab();
    EXPECT_EQ (libTab.getList().getRowCount(), 0);
    ASSERT_EQ (dialogs.failures.size(), 1u);
    EXPECT_TRUE (dialogs.failures[0].contains (library.getFullPathName())) << dialogs.failures[0];
    dialogs.answers = { lib };
    libTab.getButton (LibClass::loadId)->press();
    EXPECT_EQ (dialogs.failures.size(), 2u);
    content.getButton (Lib_Manager_Comp::presetBankId).press();
    EXPECT_TRUE (isPipe (library)) << "nothing of the user's was in the list: left as it is";

    // The preset bank tab: LOAD BANK and LOAD PRESET report the pipes, SAVE BANK and SAVE PRESET too.
    auto& tab = *content.getPresetBankTab();
    const auto slotBefore = bank().getRecord (3);
    dialogs.answers = { fxb };
    tab.getButton (Plugin_Bank::loadBankId)->press();
    selectRow (tab.getList(), 3);
    dialogs.answers = { fxp };
    tab.getButton (Plugin_Bank::loadPresetId)->press();
    dialogs.answers = { fxb };
    tab.getButton (Plugin_Bank::saveBankId)->press();
    dialogs.answers = { fxp };
    tab.getButton (Plugin_Bank::savePresetId)->press();
    EXPECT_EQ (dialogs.failures.size(), 6u);
    EXPECT_EQ (bank().getRecord (3), slotBefore);

    EXPECT_FALSE (watchdog.fired()) << "a pipe was opened as a file";
    for (const auto& f : { library, fxb, fxp, lib })
        EXPECT_TRUE (isPipe (f)) << f.getFileName();
}

// Two instances on one data folder, each with its library window open: one that changed nothing
// writes nothing when it closes, and one that changed its list keeps what the other saved meanwhile.
TEST_F (LibraryWindow, TwoInstancesKeepEachOthersLibraryEntries)
{
    OtherInstance other (home.folder());
    auto* otherProcessor = other.processor.get();
    ASSERT_TRUE (testsupport::pumpUntilEventsDelivered (otherProcessor->getController(), *other.editor->getMainComp()));
    auto& otherMain = *other.editor->getMainComp();
    const std::vector<juce::String> builtIn { "EDM", "Hip Hop", "Rock" };

    // A only looks; B adds and closes; then A closes.
    auto& a = openLibraryTab (main());
    auto& b = openLibraryTab (otherMain);
    addEntry (b, "From B");
    ASSERT_TRUE (closeLibraryWindow (otherMain));
    EXPECT_EQ (a.getList().getRowCount(), 3);
    ASSERT_TRUE (closeLibraryWindow (main()));
    auto expected = builtIn;
    expected.push_back ("From B");
    EXPECT_EQ (namesInLibraryFile(), expected);

    // Both change their lists: each close keeps the other's entry, and the last shows both.
    auto& a2 = openLibraryTab (main());
    auto& b2 = openLibraryTab (otherMain);
    addEntry (a2, "From A");
    selectRow (b2.getList(), 0);
    b2.getButton (LibClass::deleteId)->press();
    answer (b2, TextInputCont::okId);
    addEntry (b2, "Also B");
    ASSERT_TRUE (closeLibraryWindow (otherMain));
    auto& aContent = *dynamic_cast<Lib_Manager_Comp*> (main().getLibraryWindow()->getContentComponent());
    aContent.getButton (Lib_Manager_Comp::presetBankId).press();   // switching tabs saves as closing does
    expected = { "Hip Hop", "Rock", "From B", "From A", "Also B" };
    EXPECT_EQ (namesInLibraryFile(), expected) << "B's deletion stands, and both additions are kept";
    auto& a3 = openLibraryTab (main());
    EXPECT_EQ (a3.getList().getRowCount(), 5);
    EXPECT_TRUE (dialogs.failures.empty());
}

// A save that is refused (a full disk, a lock file that cannot be taken) keeps the library tab on
// show when the user switches tabs, but does not hold the window: DONE closes it, the user is told
// the entries are kept, and the next window shows them and saves them once the save goes through,
// even when its library tab is never opened. The editor going away keeps them in a file beside.
TEST_F (LibraryWindow, ARefusedLibrarySaveLetsTheWindowCloseAndKeepsItsEntriesForTheNextSave)
{
    testsupport::ScopedStoreFaults faults;
    const auto file = home.folder().libraryFile();
    const auto lockFile = file.getSiblingFile (".Lib.tz5arrlib.lock");
    const auto lockIsAFolder = [&] { return lockFile.deleteFile() && lockFile.createDirectory(); };
    const auto lockIsAFile = [&] { return lockFile.deleteRecursively(); };
    struct Refusal { const char* what; std::function<bool()> refuse, allow; };
    const Refusal refusals[] = {
        { "full disk",          [&faults] { faults.limitWrites (0); return true; },
                                [&faults] { faults.limitWrites (-1); return true; } },
        { "lock file a folder", lockIsAFolder, lockIsAFile },
    };
    const auto content = [this] { return dynamic_cast<Lib_Manager_Comp*> (main().getLibraryWindow()->getContentComponent()); };

    for (const auto& r : refusals)
    {
        const juce::String name = juce::String ("Keep: ") + r.what;
        auto& tab = openLibraryTab (main());
        const auto rows = tab.getList().getRowCount();
        addEntry (tab, name);
        ASSERT_TRUE (r.refuse()) << r.what;

        const auto told = dialogs.failures.size();
        content()->getButton (Lib_Manager_Comp::presetBankId).press();
        ASSERT_EQ (content()->getLibraryTab(), &tab) << r.what;
        ASSERT_EQ (dialogs.failures.size(), told + 1) << r.what;
        EXPECT_TRUE (dialogs.failures.back().contains ("could not be saved")) << dialogs.failures.back();

        ASSERT_TRUE (closeLibraryWindow (main())) << r.what;
        ASSERT_EQ (dialogs.failures.size(), told + 2) << r.what;
        EXPECT_TRUE (dialogs.failures.back().contains ("entries are kept")) << dialogs.failures.back();

        // Shown by the next window, and kept again while the save is still refused.
        auto& next = openLibraryTab (main());
        ASSERT_EQ (next.getList().getRowCount(), rows + 1) << r.what;
        EXPECT_EQ (next.getList().getRowName (rows), name);
        ASSERT_TRUE (closeLibraryWindow (main())) << r.what;
        EXPECT_EQ (dialogs.failures.size(), told + 3) << r.what;

        // Saved by the next window that closes once the save goes through.
        ASSERT_TRUE (r.allow()) << r.what;
        openWindow();
        ASSERT_TRUE (closeLibraryWindow (main())) << r.what;
        EXPECT_EQ (dialogs.failures.size(), told + 3) << r.what;
        const auto names = namesInLibraryFile();
        ASSERT_EQ ((int) names.size(), rows + 1) << r.what;
        EXPECT_EQ (names.back(), name);
        EXPECT_EQ (openLibraryTab (main()).getList().getRowCount(), rows + 1) << r.what;
        ASSERT_TRUE (closeLibraryWindow (main()));
    }

    // The instance goes while entries are kept: their last chance puts them in a file of their own
    // beside the library, which the log names.
    const auto beside = file.getSiblingFile ("Lib (unsaved).tz5arrlib");
    addEntry (openLibraryTab (main()), "Late");
    ASSERT_TRUE (lockIsAFolder());
    ASSERT_TRUE (closeLibraryWindow (main()));
    editor.reset();
    struct Log : juce::Logger
    {
        juce::String text;
        void logMessage (const juce::String& m) override   { text << m << "\n"; }
    } logged;
    juce::Logger::setCurrentLogger (&logged);
    processor->removeListener (&hostSide);
    processor.reset();
    juce::Logger::setCurrentLogger (nullptr);
    EXPECT_TRUE (logged.text.contains (beside.getFullPathName())) << logged.text;
    ArrangementLibrary kept;
    ASSERT_EQ (kept.loadFile (beside), ArrangementLibrary::LoadResult::loaded);
    EXPECT_EQ (kept.getName (kept.size() - 1), "Late");
}

// The entries the user was told are kept stay kept while the save is refused, however the editor
// goes and comes back (a disk still full, a lock that cannot be taken): with the window closed
// first, or with it open, the next editor's window shows them, and saves them once it can.
TEST_F (LibraryWindow, EntriesToldKeptSurviveTheEditorGoingWhileTheSaveIsStillRefused)
{
    testsupport::ScopedStoreFaults faults;
    const auto file = home.folder().libraryFile();
    const auto lockFile = file.getSiblingFile (".Lib.tz5arrlib.lock");
    struct Refusal { const char* what; std::function<bool()> refuse, allow; };
    const Refusal refusals[] = {
        { "full disk",          [&faults] { faults.limitWrites (0); return true; },
                                [&faults] { faults.limitWrites (-1); return true; } },
        { "lock file a folder", [&] { return lockFile.deleteFile() && lockFile.createDirectory(); },
                                [&] { return lockFile.deleteRecursively(); } },
    };
    const auto newEditor = [this]
    {
        auto pages = testpages::make (log);
        pages.makeLibraryContent = standardEditorPages().makeLibraryContent;
        editor = std::make_unique<OmbrelAudioProcessorEditor> (*processor, std::move (pages));
    };
    const auto rowNames = [] (LibClass& tab)
    {
        std::vector<juce::String> names;
        for (int r = 0; r < tab.getList().getRowCount(); ++r)
            names.push_back (tab.getList().getRowName (r));
        return names;
    };

    auto expected = rowNames (openLibraryTab (main()));
    ASSERT_TRUE (closeLibraryWindow (main()));
    for (const auto& r : refusals)
    {
        const juce::String closedFirst = juce::String ("Closed first: ") + r.what, openAsItWent = juce::String ("Open: ") + r.what;
        addEntry (openLibraryTab (main()), closedFirst);
        ASSERT_TRUE (r.refuse()) << r.what;
        ASSERT_TRUE (closeLibraryWindow (main())) << r.what;
        ASSERT_FALSE (dialogs.failures.empty());
        EXPECT_TRUE (dialogs.failures.back().contains ("entries are kept")) << dialogs.failures.back();

        editor.reset();
        newEditor();
        auto& next = openLibraryTab (main());
        expected.push_back (closedFirst);
        EXPECT_EQ (rowNames (next), expected) << r.what;

        // The editor goes with the window open and a new entry in it.
        addEntry (next, openAsItWent);
        const auto told = dialogs.failures.size();
        editor.reset();
        ASSERT_EQ (dialogs.failures.size(), told + 1) << r.what;
        EXPECT_TRUE (dialogs.failures.back().contains ("entries are kept")) << dialogs.failures.back();
        newEditor();
        expected.push_back (openAsItWent);
        EXPECT_EQ (rowNames (openLibraryTab (main())), expected) << r.what;

        ASSERT_TRUE (r.allow()) << r.what;
        ASSERT_TRUE (closeLibraryWindow (main())) << r.what;
        EXPECT_EQ (namesInLibraryFile(), expected) << r.what;
    }
}

// Entries another window kept beside the library (see above) come back by LOAD as the program
// advises: they join the library, beside what other instances saved there meanwhile, instead of
// replacing it. A kept file damaged since (its last entry cut short) gives only its whole entries,
// and the user is told, as for any library file that does not add up.
TEST_F (LibraryWindow, LoadingEntriesKeptBesideAddsThemToTheLibrary)
{
    const auto file = home.folder().libraryFile();
    ArrangementLibrary library;
    library.loadDefault();
    auto kept = library;
    ASSERT_TRUE (kept.addItem ("Mine", ProgramChunk::write (ArrangementRecord::makeDefault (1))));
    ASSERT_TRUE (kept.addItem ("Kept two", ProgramChunk::write (ArrangementRecord::makeDefault (0))));
    const auto beside = file.getSiblingFile ("Lib (unsaved).tz5arrlib");
    ASSERT_TRUE (library.addItem ("Theirs", ProgramChunk::write (ArrangementRecord::makeDefault (2))));

    using Names = std::vector<juce::String>;
    struct Case { const char* what; size_t cutBy; Names names; const char* told; };
    const Case cases[] = {
        { "whole",                    0,  { "EDM", "Hip Hop", "Rock", "Theirs", "Mine", "Kept two" }, nullptr },
        { "its last entry cut short", 10, { "EDM", "Hip Hop", "Rock", "Theirs", "Mine" }, "its last entry is cut short" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto keptBytes = kept.serialise();
        keptBytes.setSize (keptBytes.getSize() - c.cutBy);
        ASSERT_TRUE (SafeWrite::writeBlockToFile (keptBytes, beside));
        ASSERT_TRUE (library.saveFile (file));
        const auto told = dialogs.failures.size();

        auto& tab = openLibraryTab (main());
        dialogs.answers = { beside };
        tab.getButton (LibClass::loadId)->press();
        ASSERT_FALSE (tab.isOverlayShown());
        EXPECT_EQ (tab.getList().getRowCount(), (int) c.names.size());
        ASSERT_TRUE (closeLibraryWindow (main()));
        EXPECT_EQ (namesInLibraryFile(), c.names);
        if (c.told == nullptr)
        {
            EXPECT_EQ (dialogs.failures.size(), told);
        }
        else
        {
            ASSERT_EQ (dialogs.failures.size(), told + 1);
            EXPECT_TRUE (dialogs.failures.back().contains (c.told)) << dialogs.failures.back();
        }
    }
}

// A library that does not add up (bytes after its last entry): the first save of a changed list
// keeps it aside, then finds the disk full. However the save is tried again (switching tabs again,
// closing the window, the editor going), the file gets every entry the window showed.
TEST_F (LibraryWindow, ARetryAfterASaveThatKeptADamagedLibraryAsideKeepsEveryEntry)
{
    testsupport::ScopedStoreFaults faults;
    const auto file = home.folder().libraryFile();
    const auto keptAside = file.getSiblingFile ("Lib (damaged).tz5arrlib");
    ArrangementLibrary three;
    for (const auto* name : { "One", "Two", "Three" })
        three.addItem (name, ProgramChunk::write (ArrangementRecord::makeDefault (0)));
    auto damaged = three.serialise();
    damaged.append ("\1\2\3", 3);
    const auto content = [this] { return dynamic_cast<Lib_Manager_Comp*> (main().getLibraryWindow()->getContentComponent()); };

    struct Retry { const char* what; std::function<void()> retry; };
    const Retry retries[] = {
        { "switching tabs again", [&] { content()->getButton (Lib_Manager_Comp::presetBankId).press(); } },
        { "closing the window",   [&] { ASSERT_TRUE (closeLibraryWindow (main())); } },
        { "the editor going",     [&] { editor.reset(); } },   // last: no editor after it
    };
    for (const auto& r : retries)
    {
        ASSERT_TRUE (keptAside.deleteFile() && SafeWrite::writeBlockToFile (damaged, file));
        auto& tab = openLibraryTab (main());
        ASSERT_EQ (tab.getList().getRowCount(), 3) << r.what;
        addEntry (tab, "Mine");

        faults.limitWrites (0);
        const auto told = dialogs.failures.size();
        content()->getButton (Lib_Manager_Comp::presetBankId).press();
        ASSERT_EQ (dialogs.failures.size(), told + 1) << r.what;
        EXPECT_FALSE (file.exists()) << r.what;
        EXPECT_EQ (WholeFile::readToBlock (keptAside), damaged) << r.what;
        EXPECT_EQ (tab.getList().getRowCount(), 4) << r.what;

        faults.limitWrites (-1);
        r.retry();
        EXPECT_EQ (dialogs.failures.size(), told + 1) << r.what;
        EXPECT_EQ (namesInLibraryFile(), (std::vector<juce::String> { "One", "Two", "Three", "Mine" })) << r.what;
        EXPECT_EQ (WholeFile::readToBlock (keptAside), damaged) << r.what;
        if (editor != nullptr && main().getLibraryWindow() != nullptr)
        {
            ASSERT_TRUE (closeLibraryWindow (main()));
        }
    }
}

// Adding stops at the most entries a library keeps, with the user told the limit; the library
// saved then reads back whole.
TEST_F (LibraryWindow, AddingStopsAtTheMostALibraryKeepsAndWhatIsSavedReadsBack)
{
    constexpr int most = ArrangementLibrary::maxEntries;
    ArrangementLibrary almostFull;
    for (int i = 0; i < most - 1; ++i)
        almostFull.addItem ("Entry " + juce::String (i), ProgramChunk::write (ArrangementRecord::makeDefault (i % 3)));
    ASSERT_TRUE (almostFull.saveFile (home.folder().libraryFile()));

    auto& tab = openLibraryTab (main());
    ASSERT_EQ (tab.getList().getRowCount(), most - 1);
    addEntry (tab, "Last");
    EXPECT_EQ (tab.getList().getRowCount(), most);
    EXPECT_TRUE (dialogs.failures.empty());
    addEntry (tab, "One too many");
    EXPECT_EQ (tab.getList().getRowCount(), most);
    ASSERT_EQ (dialogs.failures.size(), 1u);
    EXPECT_TRUE (dialogs.failures.back().contains (juce::String (most) + " entries, the most it can keep")) << dialogs.failures.back();

    ASSERT_TRUE (closeLibraryWindow (main()));
    auto& reopened = openLibraryTab (main());
    EXPECT_EQ (reopened.getList().getRowCount(), most);
    EXPECT_EQ (reopened.getList().getRowName (most - 1), "Last");
    EXPECT_EQ (dialogs.failures.size(), 1u) << dialogs.failures.back();
}

// A library file whose numbers do not add up: the tab shows the entries there are and says so, an
// unchanged list writes nothing, and a changed one keeps the file beside before it is replaced.
TEST_F (LibraryWindow, ALibraryFileThatDoesNotAddUpIsReadAsItIsToldAndKept)
{
    const auto file = home.folder().libraryFile();
    const auto image = [] (uint32_t count, int entries, int cutBy)
    {
        // Written entry by entry: the library itself never holds more than it reads back.
        juce::MemoryBlock bytes = TenByteNumber::write (count);
        for (int i = 0; i < entries; ++i)
        {
            const auto item = LibraryItem::build (ProgramChunk::write (ArrangementRecord::makeDefault (i % 3)), "Entry " + juce::String (i));
            bytes.append (TenByteNumber::write ((uint32_t) item.getSize()).getData(), TenByteNumber::size);
            bytes.append (item.getData(), item.getSize());
        }
        bytes.setSize (bytes.getSize() - (size_t) cutBy);
        return bytes;
    };
    struct Case { const char* what; juce::MemoryBlock bytes; int rows; const char* told; };
    const Case cases[] = {
        { "count 4096, three entries",   image (4096, 3, 0),   3, "it names 4096 entries but holds 3" },
        { "count 100000, three entries", image (100000, 3, 0), 3, "it names 100000 entries but holds 3" },
        { "last entry cut short",        image (2, 2, 300),    2, "its last entry is cut short" },
        { "more entries than are read",  image (ArrangementLibrary::maxEntries + 1, ArrangementLibrary::maxEntries + 1, 0), 0,
                                         "is not an arrangement library this program can read" },
    };
    for (const auto& c : cases)
    {
        const auto kept = file.getSiblingFile (juce::String ("Lib (") + (c.rows > 0 ? "damaged" : "unreadable") + ").tz5arrlib");
        kept.deleteFile();
        ASSERT_TRUE (SafeWrite::writeBlockToFile (c.bytes, file));
        const auto told = dialogs.failures.size();

        // Opened and closed unchanged: told, shown what is there, and nothing written.
        auto& tab = openLibraryTab (main());
        EXPECT_EQ (tab.getList().getRowCount(), c.rows) << c.what;
        ASSERT_EQ (dialogs.failures.size(), told + 1) << c.what;
        EXPECT_TRUE (dialogs.failures.back().contains (c.told)) << c.what << ": " << dialogs.failures.back();
        ASSERT_TRUE (closeLibraryWindow (main()));
        EXPECT_EQ (WholeFile::readToBlock (file), c.bytes) << c.what;

        // Changed: the file is kept beside, byte for byte, and the list written in its place.
        addEntry (openLibraryTab (main()), "Added");
        ASSERT_TRUE (closeLibraryWindow (main()));
        EXPECT_EQ (WholeFile::readToBlock (kept), c.bytes) << c.what;
        EXPECT_EQ ((int) namesInLibraryFile().size(), c.rows + 1) << c.what;
        EXPECT_EQ (file.getSize(), 10 + (c.rows + 1) * 637 - (c.what == juce::String ("last entry cut short") ? 300 : 0)) << c.what;
    }
}

TEST (LibraryManager, TheEditorsOwnMenuButtonOpensIt)
{
    X11Session x11;
    if (! x11.open() || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        OMBREL_MISSING_PREREQUISITE ("needs a display (run under xvfb-run)");
    testsupport::TempFolder home;
    OmbrelAudioProcessor processor { home.folder() };
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* main = dynamic_cast<OmbrelAudioProcessorEditor&> (*editor).getMainComp();
    main->handleAppBarCommand (MainComp::cmdMenu);
    ASSERT_NE (main->getLibraryWindow(), nullptr);
    auto* content = dynamic_cast<Lib_Manager_Comp*> (main->getLibraryWindow()->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getPresetBankTab()->getList().getRowName (1), processor.getProgramName (1));

    // Closing the editor takes the window with it.
    editor.reset();
    testsupport::pumpFor (2);
}
