/*
 * Runs the library tab over one library file: a list of arrangement entries, buttons whose presses
 * arrive in libButClicked, and confirm or name dialogs whose answers arrive in textMsgAnswered
 * under the same id. Entries are saved through librarySession. When saveOrKeep or the destructor
 * fails to save, the entries are handed to the host's UnsavedLibrary and handedOver is set. A
 * later window takes them back in its constructor, or merges a file kept beside the library when
 * the user loads it.
 */
#include "ui/library/LibClass.h"

#include "link/roles/ArrangementSlots.h"
#include "store/DataFolder.h"
#include "store/UnsavedLibrary.h"
#include "ui/frame/EditorHost.h"

LibClass::LibClass (EditorHost& h, const juce::File& path)
    : LibraryTab (h, path), stsFile (path), librarySession (path)
{
    configureList (stsFile);

    // When the UnsavedLibrary hands over entries kept for this path, they are used as they are.
    // Otherwise the library is opened from its file; a read problem is shown, but the window still
    // opens.
    if (! host.getArrangements().getUnsavedLibrary().handTo (path, stsFile.getLibrary(), librarySession))
    {
        juce::String problem;
        librarySession.open (stsFile.getLibrary(), problem);
        if (problem.isNotEmpty())
            files.reportFailure (problem);
    }
    stsFile.showLibraryRows();

    addButtons ({ { "LOAD", loadId, 10 }, { "SAVE", saveId, 90 }, { "CLEAR ALL", clearAllId, 170 },
                  { "APPLY", applyId, -100 }, { "RENAME", renameId, -200 }, { "DELETE", deleteId, -280 },
                  { "ADD CURRENT", addCurrentId, -360 } });
    setSize (500, 600);
    refreshList();
}

LibClass::~LibClass()
{
    // The window normally saved already (see saveLibrary); this is the save when it goes with the
    // editor. Refused, the entries stay with the instance for the next window.
    if (handedOver || ! librarySession.hasChanges (stsFile.getLibrary()))
        return;
    // Reached only with changes and no hand-over; a failure here hands the entries to the
    // UnsavedLibrary and tells the user through this window's FileMan.
    const auto saved = librarySession.save (stsFile.getLibrary());
    if (saved.failed())
        keepUnsaved (files, saved.getErrorMessage());
}

juce::Result LibClass::saveToFile()
{
    auto& library = stsFile.getLibrary();
    // The row count from before the save shows whether the save merged entries in, in which case
    // the rows and buttons must be rebuilt.
    const auto rowsBefore = library.size();
    const auto saved = librarySession.save (library);
    // Entries another instance saved meanwhile joined the list, or those of a file kept aside.
    if (library.size() != rowsBefore)
    {
        stsFile.showLibraryRows();
        refreshList();
    }
    return saved;
}

bool LibClass::saveLibrary()
{
    // Handed over: what is kept is saved from there.
    if (handedOver)
        return true;
    const auto saved = saveToFile();
    if (saved.failed())
        files.reportLibraryNotSaved (libraryPath, saved.getErrorMessage(), ". Its entries stay in this window: switch again to "
                                     "retry, close the window to keep them until it opens again, or keep them elsewhere with SAVE.");
    // False only after a failed save, which is reported here; the entries then stay in this window
    // and nothing is handed over.
    return saved.wasOk();
}

void LibClass::saveOrKeep (FileMan& tell)
{
    if (handedOver)
        return;
    // Unlike saveLibrary, a failure hands the entries over at once, and the message goes through
    // the given FileMan rather than this window's own.
    const auto saved = saveToFile();
    if (saved.failed())
        keepUnsaved (tell, saved.getErrorMessage());
}

void LibClass::keepUnsaved (FileMan& tell, const juce::String& reason)
{
    host.getArrangements().getUnsavedLibrary().keep (stsFile.getLibrary(), librarySession);
    // Once this is set, saveLibrary, saveOrKeep and the destructor all return without saving, so
    // the kept entries are saved from one place only.
    handedOver = true;
    tellKept (tell, libraryPath, reason);
}

void LibClass::saveKeptEntries (EditorHost& host, FileMan& tell)
{
    auto& unsaved = host.getArrangements().getUnsavedLibrary();
    const auto file = unsaved.getFile();
    // Retries the kept entries; a failure tells the user again, naming the file they were kept
    // for.
    if (const auto saved = unsaved.saveAgain(); saved.failed())
        tellKept (tell, file, saved.getErrorMessage());
}

void LibClass::tellKept (FileMan& tell, const juce::File& file, const juce::String& reason)
{
    tell.reportLibraryNotSaved (file, reason, ". Its entries are kept while the plug-in stays open: the library window "
                                              "shows them when it opens again, and saves them when it closes.");
}

void LibClass::addKeptEntries (const juce::File& file)
{
    ArrangementLibrary kept;
    juce::String problem;
    int whole = 0;
    // whole is the count of complete entries read; any result other than loaded is reported, and
    // nothing is added.
    if (kept.loadFile (file, &problem, &whole) != ArrangementLibrary::LoadResult::loaded)
    {
        files.reportFailure ("\"" + file.getFileName() + "\" is not an arrangement library this program can read.");
        return;
    }
    // These entries join a library that is saved: one cut short would go into it as it is.
    while (kept.size() > whole)
        kept.removeItem (kept.size() - 1);
    // For example, 12 entries read with whole at 10 lose the last 2 first. addMissing returns how
    // many joined and sets left to those that did not fit.
    int left = 0;
    const int added = stsFile.getLibrary().addMissing (kept, &left);
    stsFile.showLibraryRows();

    juce::StringArray told;
    if (problem.isNotEmpty())
        told.add ("\"" + file.getFileName() + "\" does not add up (" + problem + "); only its whole entries were added.");
    if (left > 0)
        told.add (juce::String (added) + " entries of \"" + file.getFileName() + "\" were added; " + juce::String (left)
                  + " more do not fit, as the library holds " + juce::String (ArrangementLibrary::maxEntries) + " entries at most.");
    // Both problems, when present, go out as one message.
    if (! told.isEmpty())
        files.reportFailure (told.joinIntoString (" "));
}

// With a height of 528, 528 - 360 = 168 is below 170 + 34 + 5 = 209, so ADD CURRENT goes to y 209.
void LibClass::resized()
{
    LibraryTab::resized();
    // In the window's 528-pixel tab, 360 from the bottom would lay ADD CURRENT over CLEAR ALL (at
    // 170) and hide it; it then takes the gap between CLEAR ALL and DELETE.
    if (auto* add = getButton (addCurrentId))
        add->setTopLeftPosition (add->getX(), juce::jmax (getHeight() - 360, 170 + 34 + 5));
}

void LibClass::refreshList()
{
    // LOAD and ADD CURRENT always show; SAVE and CLEAR ALL need entries; APPLY, RENAME and DELETE
    // need a selection.
    setButtonShown (loadId, true);
    setButtonShown (saveId, hasItems());
    setButtonShown (clearAllId, hasItems());
    for (int id : { applyId, renameId, deleteId })
        setButtonShown (id, hasSelection());
    setButtonShown (addCurrentId, true);

    // With the library emptied the preview would show an entry that is gone.
    preview.showArrangement ({}, true);
}

void LibClass::updatePreview()
{
    if (! hasSelection())
        return;
    // The preview is filled from the selected entry's stored data, read as channel values, and
    // named after that entry.
    placePreview (280);
    const auto data = stsFile.getLibrary().getData (stsFile.getSelectedItem());
    preview.fillRows (LibPreview::readChannelValues (data.getData(), data.getSize()), programLookup());
    preview.showArrangement (stsFile.getLibrary().getName (stsFile.getSelectedItem()), false);
}

void LibClass::saveLibraryAs (std::function<void()> afterSaved)
{
    stsFile.saveLibraryAs (files, [safe = juce::Component::SafePointer<LibClass> (this), afterSaved]
    {
        if (safe == nullptr)
            return;
        // The list is refreshed before afterSaved runs; the callers pass in steps, such as
        // clearing or loading, that must wait until the entries are saved.
        safe->refreshList();
        if (afterSaved)
            afterSaved();
    });
}

void LibClass::openLibraryFile (bool saveFirst)
{
    auto open = [safe = juce::Component::SafePointer<LibClass> (this)]
    {
        if (safe == nullptr)
            return;
        // safe is captured again for the file dialog's answer, which comes after the dialog
        // closes, when this window may be gone.
        safe->files.browse (openDialogKind, loadLibraryMode, {}, [safe] (const juce::File& file)
        {
            if (safe == nullptr)
                return;
            // Entries kept beside the library when it could not be saved join it: the library holds
            // what was saved meanwhile too.
            if (UnsavedLibrary::isKeptBeside (file, safe->libraryPath))
            {
                safe->addKeptEntries (file);
                safe->refreshList();
                return;
            }
            juce::String problem;
            // rejected means nothing usable was read; any other result with a problem means a
            // partial file, whose found entries are shown.
            if (safe->stsFile.loadLibraryFile (file, &problem) == ArrangementLibrary::LoadResult::rejected)
                safe->files.reportFailure ("\"" + file.getFileName() + "\" is not an arrangement library this program can read.");
            else if (problem.isNotEmpty())
                safe->files.reportFailure ("\"" + file.getFileName() + "\" does not add up (" + problem + "); the entries found are shown.");
            safe->refreshList();
        });
    };

    // A save that is cancelled or fails keeps the unsaved entries: nothing is loaded over them.
    if (saveFirst)
        saveLibraryAs (open);
    else
        open();
}

void LibClass::applySelected()
{
    if (! hasSelection())
        return;
    const auto data = stsFile.getLibrary().getData (stsFile.getSelectedItem());
    // The selected entry's stored data replaces the processor's current program state.
    host.getAudioProcessor().setCurrentProgramStateInformation (data.getData(), (int) data.getSize());
}

void LibClass::addCurrent (const juce::String& name)
{
    juce::MemoryBlock chunk;
    // The current program is read before the checks; a full library or an entry too large leaves
    // the library unchanged, and either is reported.
    host.getAudioProcessor().getCurrentProgramStateInformation (chunk);
    if (stsFile.getLibrary().isFull())
        files.reportFailure ("The library holds " + juce::String (ArrangementLibrary::maxEntries) + " entries, the most "
                             "it can keep, so nothing was added. Delete an entry to make room.");
    else if (! stsFile.addItem (name.isEmpty() ? juce::String ("Untitled") : name, chunk))
        files.reportFailure ("The arrangement is larger than a library entry can be, so nothing was added.");
    refreshList();
}

void LibClass::libButClicked (LibBut*, int id)
{
    const auto selectedName = [this] { return stsFile.getLibrary().getName (stsFile.getSelectedItem()); };

    switch (id)
    {
        case loadId:
            // Asks only when the library has entries and is modified. YES saves to a chosen file
            // and then opens one, NO opens without saving, and CANCEL does nothing;
            // textMsgAnswered carries these out.
            if (hasItems() && stsFile.getLibrary().isModified())
                showConfirmDialog ("Save changes?", "CANCEL", "YES", "NO", loadId);
            else
                openLibraryFile (false);
            break;

        case saveId:
            saveLibraryAs ({});
            refreshList();
            break;

        case clearAllId:
            // A non-empty library always asks; the list refresh below runs at once, before any
            // answer.
            if (hasItems())
                showConfirmDialog ("Save changes?", "CANCEL", "YES", "NO", clearAllId);
            else
                stsFile.removeAllItems();
            refreshList();
            break;

        case applyId:
            applySelected();
            refreshList();
            break;

        case renameId:
            if (hasSelection())
                showNameDialog ("Rename " + selectedName() + ":", selectedName(), "CANCEL", "OK", renameId);
            break;

        case deleteId:
            // This dialog has no third button, so only OK or CANCEL can come back.
            if (hasSelection())
                showConfirmDialog ("Delete " + selectedName() + " ?", "CANCEL", "OK", {}, deleteId);
            refreshList();
            break;

        case addCurrentId:
            showNameDialog ("Arrangement name:", "Untitled", "CANCEL", "OK", addCurrentId);
            break;

        default:
            break;
    }
}

void LibClass::textMsgAnswered (int resultId, int buttonId)
{
    // The typed text is taken before the overlay is hidden; with no overlay it is empty.
    const auto text = overlay != nullptr ? overlay->getText() : juce::String();
    hideOverlay();

    if (buttonId == TextInputCont::okId)
    {
        switch (resultId)
        {
            case renameId:
                stsFile.renameSelectedItem (text);
                refreshList();
                break;
            case deleteId:
                stsFile.removeSelectedItem();
                refreshList();
                break;
            case clearAllId:
                // Cleared only once the entries are safely saved.
                saveLibraryAs ([safe = juce::Component::SafePointer<LibClass> (this)]
                {
                    if (safe == nullptr)
                        return;
                    safe->stsFile.removeAllItems();
                    safe->refreshList();
                });
                break;
            case addCurrentId:
                addCurrent (text);
                break;
            case loadId:
                openLibraryFile (true);
                break;
            default:
                break;
        }
    }
    else if (buttonId == TextInputCont::noId)
    {
        // NO skips the save: CLEAR ALL clears at once, and LOAD opens without saving. Any other
        // answer, CANCEL included, changes nothing.
        if (resultId == clearAllId)
        {
            stsFile.removeAllItems();
            refreshList();
        }
        else if (resultId == loadId)
        {
            openLibraryFile (false);
        }
    }
}
