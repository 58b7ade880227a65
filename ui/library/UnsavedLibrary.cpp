/*
 * Holds its own copy of a library's entries and file session. The destructor saves them unless
 * handOver has given them to a library tab first. saveOrKeepBeside tries the session's file, then
 * a new file beside it, and tells the user which happened.
 */
#include "ui/library/UnsavedLibrary.h"

#include "store/DataFolder.h"

UnsavedLibrary::UnsavedLibrary (const ArrangementLibrary& entries, const LibraryFileSession& fileSession)
    : library (entries), session (fileSession)
{
}

UnsavedLibrary::~UnsavedLibrary()
{
    // After handOver the tab owns the entries, so nothing is saved twice.
    if (! handedOver)
        saveOrKeepBeside (library, session, files);
}

void UnsavedLibrary::handOver (ArrangementLibrary& toList, LibraryFileSession& toSession)
{
    toList = library;
    toSession = session;
    handedOver = true;
}

bool UnsavedLibrary::saveAgain()
{
    const auto saved = session.save (library);
    if (saved.failed())
        tellKept (saved.getErrorMessage());
    return saved.wasOk();
}

void UnsavedLibrary::tellKept (const juce::String& reason)
{
    files.reportLibraryNotSaved (getFile(), reason, ". Its entries are kept: the library window shows them when it opens "
                                                   "again, and saves them when it closes.");
}

void UnsavedLibrary::saveOrKeepBeside (ArrangementLibrary& library, LibraryFileSession& session, FileMan& files)
{
    // An unchanged library is neither written nor reported.
    if (! session.hasChanges (library))
        return;
    const auto saved = session.save (library);
    if (saved.wasOk())
        return;
    const auto& path = session.getFile();
    // getNonexistentSibling picks a fresh name, so an earlier kept file is never overwritten.
    const auto beside = DataFolder::besideAs (path, "unsaved").getNonexistentSibling (true);
    const auto image = library.serialise();
    // The beside file counts only when the library reports nothing unwritable and the write
    // succeeds; otherwise the user is told the changes are lost.
    if (library.whyUnwritable().isEmpty() && DataFolder::replaceFile (image.getData(), image.getSize(), beside).wasOk())
        files.reportLibraryNotSaved (path, saved.getErrorMessage(), ". Its entries were kept in \"" + beside.getFullPathName()
                                                                   + "\": load it in the library window to get them back.");
    else
        files.reportLibraryNotSaved (path, saved.getErrorMessage(), "; the entries changed since it was opened are lost.");
}
