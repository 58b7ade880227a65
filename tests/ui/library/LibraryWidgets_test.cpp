/*
 * Tests the library window's widgets: FileMan's filters, save-name rules and dialog flow, the list
 * views StsFile and Plugin_File, the LibBut button, the TextInputCont question overlay,
 * LibPreview's program rows and LibraryArtwork's category cells. Most tests drive a widget by
 * calling its mouse handlers directly with events built by mouseAt, then check its state or the
 * colours of pixels in snapshots written by snapshot::write. A FakeDialogs object hooks itself
 * into FileMan for as long as it lives, so the dialog tests queue answers on it instead of waiting
 * for a user. Tests that need a real desktop open an X11Session first and stop with a
 * missing-prerequisite result when there is no display.
 */
#include <gtest/gtest.h>

#include "FakeDialogs.h"
#include "ui/Snapshot.h"
#include "store/PlugBank.h"
#include "store/ProgramChunk.h"
#include "support/TestFolders.h"
#include "support/TestSupport.h"
#include "ui/library/LibBut.h"
#include "ui/library/LibPreview.h"
#include "ui/library/LibraryArtwork.h"
#include "ui/library/Plugin_File.h"
#include "ui/library/StsFile.h"
#include "ui/library/TextInputCont.h"
#include "ui/MouseAt.h"
#include "X11Session.h"

namespace
{
    // A list configured as the tabs configure theirs: rows of 34, a row area of 302.
    template <typename List>
    void configure (List& list, int height)
    {
        // The row height is what the press points below rely on: y 40 falls in the second row (40
        // / 34 = 1), and a height of 340 holds exactly 10 rows.
        list.setRowHeight (34);
        list.setFontHeights (14.0f, 15.0f);
        // A row area of 302 inside a width of 334 leaves a 32 pixel strip on the right for the
        // scrollbar, which is where the presses at x 310 land.
        list.setRowAreaWidth (302);
        list.setBounds (20, 10, 334, height);
    }

    // Counts change broadcasts from a list; the test pumps the message loop until the count moves,
    // since juce change messages are normally delivered asynchronously.
    struct ChangeCounter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    };

    // Row names for Plugin_File: slot 0 becomes "Slot 1" followed by spaces up to 24 characters,
    // the kind of padding proposedFileName is expected to trim.
    juce::String slotName (int slot)   { return ("Slot " + juce::String (slot + 1)).paddedRight (' ', 24); }
}

// Each load mode n has a save twin n + 100 with the same pattern. Mode 12 is in neither list: it
// empties the patterns, and the title still reads as mode 111's.
TEST (FileMan, ModesGiveTheirPatternAndTitle)
{
    struct Case { int mode; const char* pattern; const char* title; };
    const Case cases[] = {
        { 8, "*.tz5arr", "Load Arrangement" },      { 108, "*.tz5arr", "Save Arrangement" },
        { 9, "*.tz5arrlib", "Load Arrangements" },  { 109, "*.tz5arrlib", "Save Arrangements" },
        { 10, "*.fxb", "Load Arrangement Bank" },   { 110, "*.fxb", "Save Arrangement Bank" },
        { 11, "*.fxp", "Load VST Program" },        { 111, "*.fxp", "Save VST Program" },
    };
    FileMan files;
    for (const auto& c : cases)
    {
        // The same FileMan is reused, so each case also checks that setFilters replaces the
        // previous mode's pattern rather than adding to it.
        files.setFilters (c.mode);
        EXPECT_EQ (files.patterns, juce::StringArray (c.pattern)) << c.mode;
        EXPECT_EQ (files.dialogTitle, c.title) << c.mode;
    }
    files.setFilters (12);
    EXPECT_TRUE (files.patterns.isEmpty());
    EXPECT_EQ (files.dialogTitle, "Save VST Program");
}

TEST (FileMan, SavedNamesGetTheExtensionTheyLack)
{
    // The folder's name holds a dot, so the cases can show that only the file's own name is looked
    // at when deciding whether an extension is there.
    const auto dir = juce::File ("/home/user/my.folder");
    struct Case { const char* typed; int mode; const char* saved; };
    // As the cases show, a one-letter suffix such as ".x" counts as part of the name and gets
    // ".fxb" after it, while ".ab" counts as an extension and is kept.
    const Case cases[] = {
        { "mylib",    saveLibraryMode, "mylib.tz5arrlib" },
        { "bank.x",   saveBankMode,    "bank.x.fxb" },
        { "bank.ab",  saveBankMode,    "bank.ab" },
        { "bank.fxb", saveBankMode,    "bank.fxb" },
        { "bank",     saveBankMode,    "bank.fxb" },     // the only dot is the folder's
        { "solo",     saveProgramMode, "solo.fxp" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FileMan::withSaveExtension (dir.getChildFile (c.typed), c.mode), dir.getChildFile (c.saved)) << c.typed;

    // Proposed names lose slashes and dot-only parts, fall back to "Untitled" when nothing but
    // blanks or dots is left, and have trailing padding trimmed.
    struct Name { const char* slot; const char* proposed; };
    const Name names[] = {
        { "Live Set", "Live Set" }, { "../../etc/passwd", "etcpasswd" }, { "a/b", "ab" },
        { "..", "Untitled" }, { "   ", "Untitled" }, { "", "Untitled" }, { "Rock        ", "Rock" },
    };
    for (const auto& n : names)
    {
        const auto proposed = FileMan::proposedFileName (n.slot);
        EXPECT_EQ (proposed, n.proposed) << n.slot;
        // Whatever the slot is called, the proposed name joined to a folder must stay directly
        // inside that folder, so "../../etc/passwd" cannot climb out of it.
        EXPECT_EQ (dir.getChildFile (proposed).getParentDirectory(), dir) << n.slot;
    }
}

TEST (FileMan, DialogsAnswerThroughCallbacksAndOnlyOnSuccess)
{
    testsupport::TempFolder home;
    FakeDialogs dialogs;
    FileMan files;
    std::vector<juce::File> chosen;
    const auto record = [&] (const juce::File& f) { chosen.push_back (f); };
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    // A dialog kind other than the open and save kinds is refused: browse returns false and no
    // request ever reaches the dialogs.
    EXPECT_FALSE (files.browse (97, loadBankMode, {}, record));
    EXPECT_TRUE (dialogs.requests.empty());

    // Open: "*.fxb;" from the application-data folder; any file the user picks comes back as it is.
    const auto picked = home.dir().getChildFile ("whatever.txt");
    // Two answers are queued: the picked file serves this browse, and the empty file serves the
    // next one as a cancel.
    dialogs.answers = { picked, juce::File() };
    ASSERT_TRUE (files.browse (openDialogKind, loadBankMode, {}, record));
    // The open filter ends with a semicolon, while the save filter below has none.
    EXPECT_EQ (dialogs.requests.back().filter, "*.fxb;");
    EXPECT_EQ (dialogs.requests.back().title, "Load Arrangement Bank");
    EXPECT_EQ (dialogs.requests.back().startingPoint, appData);
    EXPECT_EQ (chosen, std::vector<juce::File> { picked });
    EXPECT_EQ (files.chosenPath, picked.getFullPathName());

    // Cancelled: no callback, the last path stays.
    files.browse (openDialogKind, loadBankMode, {}, record);
    // A cancel neither calls the callback nor clears chosenPath.
    EXPECT_EQ (chosen.size(), 1u);
    EXPECT_EQ (files.chosenPath, picked.getFullPathName());

    // Save: "*.fxp", the proposed name made safe inside the application-data folder.
    dialogs.answers = { juce::File() };
    // The proposed name "../Rock/Lead" is made safe as "RockLead" and the save dialog starts
    // there, inside the application data folder; the empty answer cancels it.
    files.browse (saveDialogKind, saveProgramMode, "../Rock/Lead", record);
    EXPECT_EQ (dialogs.requests.back().filter, "*.fxp");
    EXPECT_EQ (dialogs.requests.back().startingPoint, appData.getChildFile ("RockLead"));
    EXPECT_EQ (chosen.size(), 1u);

    // Typed "bank" while "bank.fxb" exists: the question is about "bank.fxb"; declined, nothing happens.
    const auto existing = home.dir().getChildFile ("bank.fxb");
    // Writing "old" creates bank.fxb, so the typed "bank", once given its extension, names a file
    // that already exists.
    ASSERT_TRUE (existing.replaceWithText ("old"));
    // With replaceExisting false the fake declines the overwrite question, so the callback must
    // not run.
    dialogs.replaceExisting = false;
    dialogs.answers = { home.dir().getChildFile ("bank") };
    files.browse (saveDialogKind, saveBankMode, "Untitled", record);
    // The question names the extended file, which shows the extension is added before the
    // existence check.
    EXPECT_EQ (dialogs.overwriteQuestions, std::vector<juce::File> { existing });
    EXPECT_EQ (chosen.size(), 1u);

    dialogs.replaceExisting = true;
    dialogs.answers = { home.dir().getChildFile ("bank") };
    files.browse (saveDialogKind, saveBankMode, "Untitled", record);
    // Accepted, the callback receives bank.fxb, not the "bank" that was typed.
    EXPECT_EQ (chosen.back(), existing);
    EXPECT_EQ (files.chosenPath, existing.getFullPathName());

    // A new name is not asked about.
    dialogs.answers = { home.dir().getChildFile ("fresh") };
    files.browse (saveDialogKind, saveBankMode, "Untitled", record);
    EXPECT_EQ (chosen.back(), home.dir().getChildFile ("fresh.fxb"));
    // Still two questions, both from the bank saves: fresh.fxb did not exist, so nothing was
    // asked.
    EXPECT_EQ (dialogs.overwriteQuestions.size(), 2u);
}

// The system's message boxes go with the FileMan that showed them (the library window, closed with
// the editor): none is left on the desktop after the plug-in's windows are gone.
TEST (FileMan, ItsMessageBoxesCloseWithIt)
{
    X11Session x11;   // keeps a server error from ending the process, as a host would
    if (! x11.open())
        OMBREL_MISSING_PREREQUISITE ("needs a display (ctest runs this under Xvfb): " << x11.error());
    // Counting before the FileMan exists means only the box that reportFailure adds is compared.
    const int before = juce::Desktop::getInstance().getNumComponents();
    {
        // No FakeDialogs lives here, so reportFailure goes to the system message box.
        FileMan files;
        files.reportFailure ("The bank file could not be written");
        // The message box shows up as one more desktop component and as the only modal component.
        ASSERT_EQ (juce::Desktop::getInstance().getNumComponents(), before + 1);
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    }
    // Pumping the message loop lets any deferred teardown finish before the counts are compared
    // with those taken before.
    testsupport::pumpUntilIdle();
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), before);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (FileMan, AnAnswerAfterItsOwnerIsGoneIsDropped)
{
    FakeDialogs dialogs;
    bool called = false;
    {
        FileMan files;
        // No answer is queued, so FakeDialogs keeps this callback in pending instead of calling
        // it.
        files.browse (openDialogKind, loadLibraryMode, {}, [&] (const juce::File&) { called = true; });
        ASSERT_EQ (dialogs.pending.size(), 1u);
    }
    // The FileMan was destroyed at the closing brace; calling the kept callback now must not reach
    // the test's lambda.
    dialogs.pending.front() (juce::File ("/tmp/late.tz5arrlib"));
    EXPECT_FALSE (called);
}

TEST (LibraryListView, ShortListSelectsByPressAndNeverScrolls)
{
    // The path does not exist; loadDefaultLibrary gives three rows regardless.
    StsFile list (juce::File ("/nonexistent/Lib.tz5arrlib"));
    configure (list, 340);   // room for 10 rows
    list.loadDefaultLibrary();
    ChangeCounter changes;
    list.addChangeListener (&changes);

    // Three rows of 34 take 102 pixels of the 340, so the rows fit.
    ASSERT_EQ (list.getRowCount(), 3);
    ASSERT_TRUE (list.rowsFit());

    struct Press { juce::Point<int> at; int selected; };
    // The presses run in order and each expectation depends on the one before: the third press
    // selects nothing, so the second press's row 2 stays selected.
    const Press presses[] = {
        { { 100, 40 }, 1 },     // second row
        { { 100, 300 }, 2 },    // below the last row: the last row
        { { 280, 5 }, 2 },      // the 30 pixels left of the row area's edge select nothing
        { { 100, 5 }, 0 },
    };
    for (const auto& p : presses)
    {
        list.mouseDown (mouseAt (list, p.at));
        EXPECT_EQ (list.getSelectedRow(), p.selected) << p.at.toString();
        EXPECT_EQ (list.getSelectedItem(), p.selected) << p.at.toString();
    }

    // Dragging below and above a list that fits never moves its first row.
    list.mouseDown (mouseAt (list, { 100, 5 }));
    // Drags far below and above the list would scroll a long list; one that fits keeps row 0
    // first.
    for (int y : { 400, 420, 440, -20 })
    {
        list.mouseDrag (mouseAt (list, { 100, y }));
        EXPECT_EQ (list.getFirstVisibleRow(), 0);
    }
    auto img = snapshot::write (list, "library_list_short");
    // y 17 is the middle of row 0 and y 51 the middle of row 1, so the two samples tell the
    // selected row from an unselected one.
    EXPECT_EQ (snapshot::argb (img, 100, 17), 0xff7b7f95u);   // row 0 selected
    EXPECT_EQ (snapshot::argb (img, 100, 51), 0xff3b3b43u);

    // A wheel turn on a list that fits leaves its scroll position at zero.
    list.mouseWheelMove (mouseAt (list, { 100, 5 }), { 0.0f, -1.0f, false, false, false });
    EXPECT_EQ (list.getScrollPosition(), 0);

    testsupport::pumpUntil ([&] { return changes.count > 0; });
    EXPECT_GT (changes.count, 0);
    list.removeChangeListener (&changes);
}

TEST (LibraryListView, LongListScrollsByScrollbarWheelTimerAndDrag)
{
    // The list holds 64 rows named by slotName, far more than the 10 that fit.
    Plugin_File list (slotName);
    configure (list, 340);   // 10 of 64 rows
    const int visible = list.getVisibleRows();
    ASSERT_EQ (visible, 10);
    ASSERT_FALSE (list.rowsFit());

    // A press below the thumb: one row at once, one more at each tick, stopped by the release.
    list.mouseDown (mouseAt (list, { 310, 300 }));
    // x 310 is in the scrollbar strip and y 300 lies below the thumb, which starts at the top, so
    // the view moves one row at once.
    EXPECT_EQ (list.getFirstVisibleRow(), 1);
    EXPECT_TRUE (list.isTimerRunning());
    // The repeat is driven by a timer at autoScrollMs; the test calls timerCallback itself rather
    // than waiting for ticks.
    EXPECT_EQ (list.getTimerInterval(), ArrangementListView::autoScrollMs);
    list.timerCallback();
    EXPECT_EQ (list.getFirstVisibleRow(), 2);
    list.mouseUp (mouseAt (list, { 310, 300 }));
    EXPECT_FALSE (list.isTimerRunning());
    // Presses on the scrollbar never select a row.
    EXPECT_EQ (list.getSelectedRow(), -1);

    // The bottom is 64 - visible, however far the timer runs on.
    list.mouseDown (mouseAt (list, { 310, 339 }));
    // 80 ticks are more than the 54 steps available, so the view must clamp at 64 - 10 = 54.
    for (int i = 0; i < 80; ++i)
        list.timerCallback();
    EXPECT_EQ (list.getFirstVisibleRow(), 64 - visible);
    EXPECT_EQ (list.getScrollPosition(), 64 - visible);
    // Taking the thumb as 43 pixels tall, at the bottom of the range its lower edge must reach the
    // list's last pixel row, 339.
    EXPECT_GE (list.getThumbY() + 43, 340 - 1);
    list.mouseUp (mouseAt (list, { 310, 339 }));

    // A press above the thumb goes back up; the wheel moves a row per turn.
    list.mouseDown (mouseAt (list, { 310, 5 }));
    list.mouseUp (mouseAt (list, { 310, 5 }));
    // From 54 the press above the thumb gives 53, and a wheel turn with positive deltaY moves up
    // one more row to 52.
    EXPECT_EQ (list.getFirstVisibleRow(), 64 - visible - 1);
    list.mouseWheelMove (mouseAt (list, { 100, 5 }), { 0.0f, 1.0f, false, false, false });
    EXPECT_EQ (list.getFirstVisibleRow(), 64 - visible - 2);

    // Dragging the thumb to the top.
    list.mouseDown (mouseAt (list, { 310, list.getThumbY() + 10 }));
    list.mouseDrag (mouseAt (list, { 310, -50 }));
    EXPECT_EQ (list.getFirstVisibleRow(), 0);

    // A press on a row selects the row under it, counted from the first visible row.
    list.scrollTo (5);
    // After scrollTo (5), y 70 is view row 70 / 34 = 2, so the item selected is 5 + 2 = 7.
    list.mouseDown (mouseAt (list, { 100, 70 }));
    EXPECT_EQ (list.getSelectedItem(), 7);
    // Dragging a row below the list moves the view a row per event, never past the bottom.
    for (int i = 0; i < 100; ++i)
        list.mouseDrag (mouseAt (list, { 100, 400 }));
    // One row per drag event for 100 events would overshoot; the view stops at 54.
    EXPECT_EQ (list.getFirstVisibleRow(), 64 - visible);
    for (int i = 0; i < 100; ++i)
        list.mouseDrag (mouseAt (list, { 100, -10 }));
    EXPECT_EQ (list.getFirstVisibleRow(), 0);
    // Scrolling by dragging a row leaves the selected item as it was.
    EXPECT_EQ (list.getSelectedItem(), 7);

    auto img = snapshot::write (list, "bank_list_long");
    // The sample lies 20 pixels into the thumb and must differ from the background colour.
    EXPECT_NE (snapshot::argb (img, 315, list.getThumbY() + 20), 0xff373535u);   // the thumb is drawn

    // Rebuilding, even with the same 64 rows, clears the selection and returns the view to the
    // top.
    list.rebuildRows (64);
    EXPECT_EQ (list.getSelectedItem(), -1);
    EXPECT_EQ (list.getFirstVisibleRow(), 0);
}

TEST (LibraryListView, LibraryEditsKeepRowsAndSelectionInStep)
{
    StsFile list (juce::File ("/nonexistent/Lib.tz5arrlib"));
    configure (list, 340);
    list.loadDefaultLibrary();
    list.mouseDown (mouseAt (list, { 100, 40 }));
    ASSERT_EQ (list.getSelectedItem(), 1);

    // The new entry goes at the end, as row 3, and the selection stays on row 1.
    list.addItem ("Untitled", ProgramChunk::write (ArrangementRecord::makeDefault (0)));
    EXPECT_EQ (list.getRowCount(), 4);
    EXPECT_EQ (list.getSelectedItem(), 1);   // adding keeps the selection
    EXPECT_EQ (list.getRowName (3), "Untitled");

    // An empty name is refused and renameSelectedItem returns false.
    EXPECT_FALSE (list.renameSelectedItem (""));
    EXPECT_TRUE (list.renameSelectedItem ("Boom Bap"));
    EXPECT_EQ (list.getRowName (1), "Boom Bap");

    // Removing the selected entry leaves nothing selected, so a second removal returns false.
    EXPECT_TRUE (list.removeSelectedItem());
    EXPECT_EQ (list.getRowCount(), 3);
    EXPECT_EQ (list.getSelectedItem(), -1);
    EXPECT_FALSE (list.removeSelectedItem());

    list.removeAllItems();
    EXPECT_EQ (list.getRowCount(), 0);
    // A press on an empty list selects nothing.
    list.mouseDown (mouseAt (list, { 100, 40 }));
    EXPECT_EQ (list.getSelectedItem(), -1);
    // The edits above leave the library marked as modified.
    EXPECT_TRUE (list.getLibrary().isModified());
}

TEST (LibraryListView, SaveAsWritesTheChosenFileOnlyOnSuccess)
{
    testsupport::TempFolder home;
    FakeDialogs dialogs;
    FileMan files;
    // The list is bound to Lib.tz5arrlib; Save As writes somewhere else and must leave that
    // binding alone.
    const auto bound = home.dir().getChildFile ("Lib.tz5arrlib");
    StsFile list (bound);
    list.loadDefaultLibrary();
    list.addItem ("Mine", ProgramChunk::write (ArrangementRecord::makeDefault (1)));
    int saved = 0;

    // A cancelled dialog means no callback, and the library stays modified.
    dialogs.answers = { juce::File() };   // cancelled
    list.saveLibraryAs (files, [&] { ++saved; });
    EXPECT_EQ (saved, 0);
    EXPECT_TRUE (list.getLibrary().isModified());
    EXPECT_EQ (dialogs.requests.back().title, "Save Arrangements");

    // Unwritable: a file stands where the folder should be. Reported, flag kept.
    const auto blocker = home.dir().getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // "blocker/lib" cannot be created because blocker is a file; the failure arrives through
    // FakeDialogs::reportFailure.
    dialogs.answers = { blocker.getChildFile ("lib") };
    list.saveLibraryAs (files, [&] { ++saved; });
    EXPECT_EQ (saved, 0);
    EXPECT_EQ (dialogs.failures.size(), 1u);
    EXPECT_TRUE (list.getLibrary().isModified());

    dialogs.answers = { home.dir().getChildFile ("mylib") };
    list.saveLibraryAs (files, [&] { ++saved; });
    EXPECT_EQ (saved, 1);
    // The typed "mylib" is saved with its missing ".tz5arrlib" extension added.
    const auto written = home.dir().getChildFile ("mylib.tz5arrlib");
    EXPECT_EQ (written.getSize(), 1921 + 637);
    EXPECT_FALSE (list.getLibrary().isModified());
    // The list stays bound to its own path, and that file was never written.
    EXPECT_EQ (list.getLibraryPath(), bound);
    EXPECT_FALSE (bound.exists());
}

TEST (LibBut, PressReachesListenersNewestFirstAndStopsWithTheButton)
{
    struct Recorder : LibButListener
    {
        std::vector<std::pair<int, int>>* calls;
        int who;
        // When set, the listener destroys the button from inside its own click callback.
        std::unique_ptr<LibBut>* toDelete = nullptr;
        Recorder (std::vector<std::pair<int, int>>* c, int w) : calls (c), who (w) {}
        void libButClicked (LibBut*, int id) override
        {
            calls->push_back ({ who, id });
            if (toDelete != nullptr)
                toDelete->reset();
        }
    };
    std::vector<std::pair<int, int>> calls;
    auto button = std::make_unique<LibBut> ("DONE", 1201, 12.0f);
    // A newly made LibBut is 60 by 40.
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (0, 0, 60, 40));
    Recorder a (&calls, 1), b (&calls, 2);
    button->addListener (&a);
    button->addListener (&b);
    // a is added twice, yet the press reaches it only once and still after b, so adding it again
    // neither duplicates it nor moves it to the front.
    button->addListener (&a);

    button->mouseDown (mouseAt (*button, { 5, 5 }));
    EXPECT_EQ (calls, (std::vector<std::pair<int, int>> { { 2, 1201 }, { 1, 1201 } }));

    // A listener that closes the button's window: the walk ends there.
    calls.clear();
    // b runs first and resets the unique_ptr, deleting the button; a is never called, so the walk
    // over the listeners ends when the button is gone.
    b.toDelete = &button;
    button->mouseDown (mouseAt (*button, { 5, 5 }));
    EXPECT_EQ (calls, (std::vector<std::pair<int, int>> { { 2, 1201 } }));
    EXPECT_EQ (button, nullptr);

    // An empty label shows only the artwork.
    LibBut plain ("", 1, 12.0f), labelled ("SAVE", 1, 12.0f);
    // Both buttons get the same size so their snapshots can be compared pixel by pixel.
    for (auto* l : { &plain, &labelled })
        l->setSize (100, 34);
    const auto withoutLabel = snapshot::write (plain, "libbut_plain");
    const auto withLabel = snapshot::write (labelled, "libbut_save");
    int differing = 0;
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 100; ++x)
            differing += withoutLabel.getPixelAt (x, y) != withLabel.getPixelAt (x, y);
    // More than 20 differing pixels shows the label is drawn; a visible pixel in the middle of the
    // plain button shows its artwork is drawn without one.
    EXPECT_GT (differing, 20);
    EXPECT_GT (withoutLabel.getPixelAt (50, 17).getAlpha(), 0);
}

TEST (TextInputCont, QuestionsLayOutTheirButtonsAndReportTheAnswer)
{
    struct Answers : textmsgListener
    {
        std::vector<std::pair<int, int>> got;
        void textMsgAnswered (int result, int button) override { got.push_back ({ result, button }); }
    } answers;

    TextInputCont overlay;
    overlay.addListener (&answers);
    // Added twice, yet each answer below arrives only once.
    overlay.addListener (&answers);
    overlay.setBounds (0, 0, 900, 528);

    struct Case { const char* no; std::vector<int> shownLeftToRight; int left; };
    // Buttons are 100 wide and placed 120 apart, so two span 220 and three span 340, centred in
    // 900: left is 340 or 280.
    const Case cases[] = {
        { "",   { TextInputCont::cancelId, TextInputCont::okId },                      (900 - 220) / 2 },
        { "NO", { TextInputCont::cancelId, TextInputCont::noId, TextInputCont::okId }, (900 - 340) / 2 },
    };
    for (const auto& c : cases)
    {
        // An empty label for the no button leaves it hidden.
        overlay.setup ("Save changes?", {}, "CANCEL", "YES", c.no, 1211);
        std::vector<int> shown;
        for (int id : { TextInputCont::cancelId, TextInputCont::noId, TextInputCont::okId })
            if (overlay.getButton (id).isVisible())
                shown.push_back (id);
        // Sorting the visible ids by x gives their order on screen from left to right.
        std::sort (shown.begin(), shown.end(), [&] (int a, int b) { return overlay.getButton (a).getX() < overlay.getButton (b).getX(); });
        EXPECT_EQ (shown, c.shownLeftToRight) << c.no;
        EXPECT_EQ (overlay.getButton (TextInputCont::cancelId).getBounds(), juce::Rectangle<int> (c.left, 116, 100, 34));
        // OK is always rightmost, at left + 120 × (count − 1): 340 + 120 = 460 for two buttons.
        EXPECT_EQ (overlay.getButton (TextInputCont::okId).getX(), c.left + 120 * ((int) shown.size() - 1));
    }
    EXPECT_EQ (overlay.getButton (TextInputCont::okId).getLabel(), "YES");
    // The text field is 280 wide, centred at x 310, at y 64.
    EXPECT_EQ (overlay.getTextField().getBounds(), juce::Rectangle<int> ((900 - 280) / 2, 64, 280, 24));

    overlay.setup ("Arrangement name:", "Untitled", "CANCEL", "OK", "", 1207);
    EXPECT_EQ (overlay.getText(), "Untitled");
    overlay.getTextField().setText ("Stage Left");
    overlay.getButton (TextInputCont::okId).mouseDown (mouseAt (overlay.getButton (TextInputCont::okId), { 5, 5 }));
    overlay.getButton (TextInputCont::cancelId).mouseDown (mouseAt (overlay.getButton (TextInputCont::cancelId), { 5, 5 }));
    // Each press reports the result id given to setup, 1207, with 1201 for OK and 1202 for CANCEL.
    EXPECT_EQ (answers.got, (std::vector<std::pair<int, int>> { { 1207, 1201 }, { 1207, 1202 } }));
    // Answering does not clear the text field.
    EXPECT_EQ (overlay.getText(), "Stage Left");
}

TEST (LibPreview, ReadsProgramsWithoutTouchingTheBank)
{
    PlugBank bank;
    bank.resetToDefaults();
    // Copies taken before the preview runs prove afterwards that it only read from the bank.
    const auto currentBefore = bank.getCurrentRecord();
    const auto slotBefore = bank.getRecord (0);

    std::vector<int> looked;
    // The lookup records every id it is asked for and names each program after its id; only id 36
    // gets category 7 and subcategory 3.
    const LibPreview::ProgramLookup lookup = [&] (int id)
    {
        looked.push_back (id);
        return LibPreview::ProgramInfo { "Program " + juce::String (id), id == 36 ? 7 : 0, id == 36 ? 3 : 0 };
    };

    LibPreview preview;
    const auto record = bank.getRecord (0);
    preview.fillRows (LibPreview::readRecordPrograms (record.data()), lookup);
    // Program numbers are shown as four zero-padded digits: 36 becomes "0036".
    EXPECT_EQ (preview.numberTexts[0], "0036");
    EXPECT_EQ (preview.numberTexts[2], "0847");
    EXPECT_EQ (preview.programNames[2], "Program 847");
    EXPECT_EQ (preview.categories[0], 7);
    // Category 7 with subcategory 3 maps to column 8, row 0 of the sheet, matching the table test
    // below.
    EXPECT_EQ (LibraryArtwork::categoryCell (preview.categories[0], preview.subCategories[0]), juce::Point<int> (8, 0));
    EXPECT_EQ (bank.getCurrentRecord(), currentBefore);
    EXPECT_EQ (bank.getRecord (0), slotBefore);

    // A library entry's chunk gives the same programs; anything else gives program 0 on every row.
    const auto chunk = ProgramChunk::write (record);
    EXPECT_EQ (LibPreview::readChannelValues (chunk.getData(), chunk.getSize()), LibPreview::readRecordPrograms (record.data()));
    // Cut to 326 bytes, the chunk is too short to read and gives no value.
    EXPECT_FALSE (LibPreview::readChannelValues (chunk.getData(), 326).has_value());
    juce::MemoryBlock noHeader (chunk);
    // Changing the first byte breaks the chunk's header, so reading fails.
    static_cast<char*> (noHeader.getData())[0] = 'X';
    EXPECT_FALSE (LibPreview::readChannelValues (noHeader.getData(), noHeader.getSize()).has_value());
    // With no values every row shows program 0: row 15 reads "0000" and the last lookup asks for
    // id 0.
    preview.fillRows (std::nullopt, lookup);
    EXPECT_EQ (preview.numberTexts[15], "0000");
    EXPECT_EQ (looked.back(), 0);

    // Blank draws only the background, whatever the rows hold; shown, it draws them.
    preview.setSize (280, 520);
    // Shown as blank the preview hides itself, and the snapshot, sampled every 7 pixels, holds
    // only the background colour.
    preview.showArrangement ("Hip Hop", true);
    EXPECT_FALSE (preview.isVisible());
    const auto blank = snapshot::write (preview, "preview_blank");
    for (int y = 0; y < 520; y += 7)
        for (int x = 0; x < 280; x += 7)
            ASSERT_EQ (blank.getPixelAt (x, y).getARGB(), 0xff373535u) << x << "," << y;

    // Refilled and shown with blank false, the preview is visible again and draws its rows.
    preview.fillRows (LibPreview::readRecordPrograms (record.data()), lookup);
    preview.showArrangement ("EDM", false);
    EXPECT_TRUE (preview.isVisible());
    EXPECT_FALSE (preview.isBlank());
    const auto shown = snapshot::write (preview, "preview_edm");
    EXPECT_NE (shown.getPixelAt (40, 45).getARGB(), 0xff373535u);   // the first row's icon
}

TEST (LibraryArtwork, CategoryCells)
{
    struct Case { int k, s, column, row; };
    // The mapping is fixed case by case: for some categories the subcategory picks the row (1/2
    // gives row 1, 1/4 row 3, 1/5 row 0), for others it picks a column (7/1, 7/2 and 7/3 give
    // columns 7, 5 and 8), and 200/3 passes through as column 200, row 3.
    const Case cases[] = {
        { 0, 9, 0, 0 }, { 1, 2, 1, 1 }, { 1, 4, 1, 3 }, { 1, 5, 1, 0 }, { 2, 3, 2, 3 }, { 2, 4, 2, 0 },
        { 3, 2, 3, 1 }, { 4, 3, 4, 2 }, { 5, 1, 9, 1 }, { 6, 2, 6, 0 }, { 7, 2, 5, 0 }, { 7, 3, 8, 0 },
        { 7, 1, 7, 0 }, { 8, 1, 10, 0 }, { 9, 0, 12, 0 }, { 10, 5, 19, 0 }, { 11, 2, 14, 0 }, { 11, 0, 13, 0 },
        { 12, 2, 16, 0 }, { 12, 3, 15, 0 }, { 13, 1, 20, 0 }, { 14, 2, 14, 2 }, { 200, 3, 200, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LibraryArtwork::categoryCell (c.k, c.s), juce::Point<int> (c.column, c.row)) << c.k << "/" << c.s;
    // The whole category sheet is 1054 by 126 pixels.
    EXPECT_EQ (LibraryArtwork::categorySheet().getBounds(), juce::Rectangle<int> (0, 0, 1054, 126));
}
