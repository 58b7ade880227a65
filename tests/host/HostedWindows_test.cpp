#include <gtest/gtest.h>

#include "HostedEditorSession.h"
#include "PngFile.h"

#include <algorithm>
#include <optional>

// The plug-in's own windows over the editor, through our VST 2 host on an X server without a
// compositor (each window draws straight to the screen), with real pointer input: once a window is
// closed, what it covered shows again, with no pointer move or other input to bring it back.
namespace
{
    [[maybe_unused]] constexpr int editorWidth = HostedEditorSession::editorWidth, editorHeight = HostedEditorSession::editorHeight;

    using Region = HostedEditorSession::Region;
    using TopLevel = X11Session::TopLevel;

    // The tab bar's menu button at (16, 14) of the editor, 36 x 36: it opens the library window.
    constexpr int menuButtonX = 16 + 18, menuButtonY = 14 + 18;

    // The library window: its content (900 x 620) inside a one-pixel border; DONE at the content's
    // foot (w - 120, h - 40, 100 x 34); LOAD BANK and SAVE BANK on the preset bank tab (at 50 down) at
    // (w - 120, 10) and (w - 120, 50).
    constexpr int libraryBorder = 1;
    constexpr int doneX (const TopLevel& w)        { return w.x + w.width - libraryBorder - 120 + 50; }
    constexpr int doneY (const TopLevel& w)        { return w.y + w.height - libraryBorder - 40 + 17; }
    constexpr int bankButtonX (const TopLevel& w)  { return w.x + w.width - libraryBorder - 120 + 50; }
    constexpr int loadBankY (const TopLevel& w)    { return w.y + libraryBorder + 50 + 10 + 17; }
    constexpr int saveBankY (const TopLevel& w)    { return w.y + libraryBorder + 50 + 50 + 17; }

    // The framework's own file dialog, which the plug-in shows where no desktop file dialog program is
    // installed (as on the test machines): 600 x 500, its buttons' middles 24 above its foot.
    constexpr int fileDialogWidth = 600, fileDialogHeight = 500, fileDialogButtonsFromFoot = 24;

    // The part of box `top` that lies on box `under`, in under's own coordinates.
    Region within (const TopLevel& top, const TopLevel& under)
    {
        const int x0 = std::max (top.x, under.x), y0 = std::max (top.y, under.y);
        const int x1 = std::min (top.x + top.width, under.x + under.width), y1 = std::min (top.y + top.height, under.y + under.height);
        return { x0 - under.x, y0 - under.y, std::max (0, x1 - x0), std::max (0, y1 - y0) };
    }

    std::vector<unsigned char> cropOf (const std::vector<unsigned char>& picture, int width, Region r)
    {
        std::vector<unsigned char> out;
        for (int y = r.y; y < r.y + r.h; ++y)
        {
            const auto* row = &picture[(size_t) (y * width + r.x) * 3];
            out.insert (out.end(), row, row + r.w * 3);
        }
        return out;
    }
}

class HostedWindows : public HostedEditorSession
{
protected:
    // Idles until a top-level window other than those given is shown and drawn (bounded).
    std::optional<TopLevel> waitForNewWindow (const std::vector<TopLevel>& before)
    {
        std::optional<TopLevel> found;
        host.idleUntil ([&]
        {
            for (const auto& w : x11.shownTopLevels())
                if (std::none_of (before.begin(), before.end(), [&] (const TopLevel& b) { return b.window == w.window; }))
                {
                    std::vector<unsigned char> picture;
                    if (x11.capture (w.window, w.width, w.height, picture) && hostededitor::drawnPixels (picture) > w.width * w.height / 2)
                        found = w;
                }
            return found.has_value();
        }, testsupport::waitBoundMs);
        return found;
    }

    bool waitUntilGone (const TopLevel& window)
    {
        return host.idleUntil ([&]
        {
            const auto shown = x11.shownTopLevels();
            return std::none_of (shown.begin(), shown.end(), [&] (const TopLevel& w) { return w.window == window.window; });
        }, testsupport::waitBoundMs);
    }

    std::optional<TopLevel> openLibraryWindow()
    {
        const auto before = x11.shownTopLevels();
        if (! clickAt (menuButtonX, menuButtonY))
            return std::nullopt;
        return waitForNewWindow (before);
    }

    // The region of a window as it shows after the host has idled a while with nobody touching
    // anything (the pointer stays where it is).
    std::vector<unsigned char> afterIdle (const TopLevel& window, Region r)
    {
        host.idleFor (idleMs);
        std::vector<unsigned char> picture;
        if (! x11.capture (window.window, window.width, window.height, picture))
            return {};
        lastPicture = picture;
        return cropOf (picture, window.width, r);
    }

    // What the window shows of the region once another program's window of the same place and size
    // has come and gone over it: the window system asks it to draw that part again.
    std::vector<unsigned char> afterForeignWindow (const TopLevel& window, const TopLevel& place, Region r)
    {
        const auto foreign = x11.createWindow (place.width, place.height, place.x, place.y);
        host.idleFor (300);
        x11.destroyWindow (foreign);
        return afterIdle (window, r);
    }

    TopLevel editorWindow() const  { return { host.editorParent(), 0, 0, editorWidth, editorHeight }; }

    // How long a host idles before the pictures are compared: what a closed window uncovers shows
    // within a frame or two; this is the time a user would wait and wonder.
    static constexpr int idleMs = 2500;
    std::vector<unsigned char> lastPicture;
};

TEST_F (HostedWindows, TheEditorShowsAgainWhatTheLibraryWindowCoveredOnceDoneClosesIt)
{
    if (! x11.movePointer (restX, restY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    const auto library = openLibraryWindow();
    ASSERT_TRUE (library.has_value()) << "the library window did not open";
    const auto covered = within (*library, editorWindow());
    ASSERT_GT (covered.w * covered.h, 100 * 100) << "the library window does not lie over the editor";

    // DONE, and the pointer stays there, off the editor: nothing but the window's going tells the
    // editor to draw that part again.
    ASSERT_GE (doneX (*library), editorWidth);
    ASSERT_TRUE (clickAt (doneX (*library), doneY (*library), 0));
    ASSERT_TRUE (waitUntilGone (*library)) << "DONE did not close the library window";
    const auto shown = afterIdle (editorWindow(), covered);
    writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_library_window_closed.png", editorWidth, editorHeight, lastPicture);

    EXPECT_TRUE (hostededitor::looksLike (shown, afterForeignWindow (editorWindow(), *library, covered)))
        << "the editor still shows the closed library window where it was";
}

TEST_F (HostedWindows, TheLibraryWindowShowsAgainWhatItsClosedFileDialogCovered)
{
    // The plug-in's own file dialogs over the library window, each closed with a button at its foot
    // right (Cancel, and the dialog's own Open or Save right of it) and the pointer left there.
    struct Closing { const char* what; int (*openerY) (const TopLevel&); int buttonFromRight; };
    const Closing closings[] = {
        { "LOAD BANK, then Cancel", loadBankY, 145 },
        { "SAVE BANK, then Save (a new file)", saveBankY, 54 },
    };
    if (! x11.movePointer (restX, restY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    const auto library = openLibraryWindow();
    ASSERT_TRUE (library.has_value()) << "the library window did not open";

    for (const auto& c : closings)
    {
        SCOPED_TRACE (c.what);
        const auto before = x11.shownTopLevels();
        ASSERT_TRUE (clickAt (bankButtonX (*library), c.openerY (*library)));
        const auto dialog = waitForNewWindow (before);
        ASSERT_TRUE (dialog.has_value()) << "no file dialog opened";
        ASSERT_EQ (dialog->width, fileDialogWidth);
        ASSERT_EQ (dialog->height, fileDialogHeight);
        const auto covered = within (*dialog, *library);
        ASSERT_GT (covered.w * covered.h, 100 * 100) << "the dialog does not lie over the library window";

        ASSERT_TRUE (clickAt (dialog->x + dialog->width - c.buttonFromRight, dialog->y + dialog->height - fileDialogButtonsFromFoot, 0));
        ASSERT_TRUE (waitUntilGone (*dialog)) << "the button did not close the file dialog";
        const auto shown = afterIdle (*library, covered);
        writeRgbPng (OMBREL_SNAPSHOT_DIR "/hosted_file_dialog_closed.png", library->width, library->height, lastPicture);

        EXPECT_TRUE (hostededitor::looksLike (shown, afterForeignWindow (*library, *dialog, covered)))
            << "the library window still shows the closed file dialog where it was";
    }
}

// A question of the library window still open when the host closes the editor (here "File exists",
// for a bank saved over one already there) goes with the editor at once: nothing of the plug-in is
// left on screen or drawn into the window the host destroys next.
TEST_F (HostedWindows, AQuestionLeftOpenGoesWithTheEditor)
{
    const auto existing = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Untitled.fxb");
    ASSERT_TRUE (existing.replaceWithText ("theirs"));
    if (! x11.movePointer (restX, restY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    const auto library = openLibraryWindow();
    ASSERT_TRUE (library.has_value()) << "the library window did not open";

    auto before = x11.shownTopLevels();
    ASSERT_TRUE (clickAt (bankButtonX (*library), saveBankY (*library)));
    const auto dialog = waitForNewWindow (before);
    ASSERT_TRUE (dialog.has_value()) << "no file dialog opened";
    before = x11.shownTopLevels();
    ASSERT_TRUE (clickAt (dialog->x + dialog->width - 54, dialog->y + dialog->height - fileDialogButtonsFromFoot, 0));
    const auto question = waitForNewWindow (before);
    ASSERT_TRUE (question.has_value()) << "no question whether to replace the file";

    const int errorsBefore = X11Session::errorCount();
    host.closeEditor();
    host.idleFor (300);
    const auto shown = x11.shownTopLevels();
    EXPECT_TRUE (std::none_of (shown.begin(), shown.end(), [&] (const TopLevel& w) { return w.window == question->window || w.window == library->window; }))
        << "a window of the plug-in is still on screen";
    EXPECT_EQ (X11Session::errorCount(), errorsBefore) << "the plug-in drew into windows already gone";
    EXPECT_EQ (existing.loadFileAsString(), "theirs");
}

// An arrangement stored from the preset bank tab (a slot picked, SET CURRENT, its name confirmed)
// renames one of the host's programs: the host is told to show its programs again, under the number
// hosts know that call by.
TEST_F (HostedWindows, SetCurrentOnThePresetBankTellsTheHostToShowItsProgramsAgain)
{
    if (! x11.movePointer (restX, restY))
        OMBREL_MISSING_PREREQUISITE ("no XTest extension for pointer input");
    const auto library = openLibraryWindow();
    ASSERT_TRUE (library.has_value()) << "the library window did not open";
    // The tab lies 50 down in the content, 900 x 528; its list's first row at (20, 10), 334 x 34;
    // SET CURRENT at (w - 120, h - 180); the name question's OK at (460, 116) of the tab, 100 x 34.
    const int tabX = library->x + libraryBorder, tabY = library->y + libraryBorder + 50;
    const int before = host.displayUpdates();
    ASSERT_TRUE (clickAt (tabX + 20 + 150, tabY + 10 + 17));
    ASSERT_TRUE (clickAt (tabX + 900 - 120 + 50, tabY + 528 - 180 + 17));
    ASSERT_TRUE (clickAt (tabX + 460 + 50, tabY + 116 + 17));
    EXPECT_TRUE (host.idleUntil ([&] { return host.displayUpdates() > before; }, testsupport::waitBoundMs))
        << "the host was never told to show its programs again";
    ASSERT_TRUE (clickAt (doneX (*library), doneY (*library), 0));
    EXPECT_TRUE (waitUntilGone (*library));
}
