/*
 * Holds one library's refused entries, with their file session, until they are handed to a window,
 * saved, or written to a new file beside the library. holdsEntries is just whether a session is
 * held, and every path that lets go clears the list and the session together. lastChance runs from
 * the destructor and when entries of another file arrive; it tries the save, then the file beside,
 * and logs how it went.
 */
#include "store/UnsavedLibrary.h"

#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/StoreLog.h"

namespace
{
    const juce::String unsavedWhy = "unsaved";
}

UnsavedLibrary::~UnsavedLibrary()
{
    lastChance();
}

void UnsavedLibrary::lastChance()
{
    if (! holdsEntries())
        return;
    // Taken before saving, since a save or a keep beside resets the session, and getFile would
    // then give no file.
    const auto path = getFile().getFullPathName();
    const auto outcome = saveOrKeepBeside();
    const auto notSaved = "the library could not be saved to \"" + path + "\" (" + outcome.reason + "); ";
    if (outcome.kind == Outcome::Kind::keptBeside)
        storeLog (notSaved + "its unsaved entries were kept in \"" + outcome.beside.getFullPathName()
                  + "\": load it in the library window to add them back");
    else if (outcome.kind == Outcome::Kind::stillHeld)
        storeLog (notSaved + "its unsaved entries are lost");
    // Cleared even when they are still held: nothing will try again after this, which is why the
    // log calls them lost.
    library = ArrangementLibrary();
    session.reset();
}

void UnsavedLibrary::keep (ArrangementLibrary entries, LibraryFileSession fileSession)
{
    if (session && session->getFile() == fileSession.getFile())
    {
        // Both stay: the later list, and any of the earlier it no longer holds.
        entries.addMissing (library);
    }
    else if (session)
    {
        // Another library file's (a folder moved meanwhile): that one's entries get their last chance.
        lastChance();
    }
    library = std::move (entries);
    library.setModified();
    session = std::move (fileSession);
}

bool UnsavedLibrary::handTo (const juce::File& libraryFile, ArrangementLibrary& list, LibraryFileSession& fileSession)
{
    // Entries of another file stay held, and the caller's list and session are left untouched.
    if (! session || session->getFile() != libraryFile)
        return false;
    list = std::move (library);
    fileSession = std::move (*session);
    library = ArrangementLibrary();
    session.reset();
    return true;
}

juce::Result UnsavedLibrary::saveAgain()
{
    if (! session)
        return juce::Result::ok();
    const auto saved = session->save (library);
    if (saved.wasOk())
    {
        library = ArrangementLibrary();
        session.reset();
    }
    return saved;
}

UnsavedLibrary::Outcome UnsavedLibrary::saveOrKeepBeside()
{
    Outcome outcome;
    if (! session)
        return outcome;
    // Nothing changed since the file was read, so the entries are let go without a write; the
    // outcome stays nothingHeld, which lastChance does not log.
    if (! session->hasChanges (library))
    {
        library = ArrangementLibrary();
        session.reset();
        return outcome;
    }
    const auto saved = saveAgain();
    if (saved.wasOk())
    {
        outcome.kind = Outcome::Kind::saved;
        return outcome;
    }
    outcome.reason = saved.getErrorMessage();
    juce::String whyNot;
    // The session is still there, because saveAgain resets it only on success.
    outcome.beside = keepBeside (library, session->getFile(), whyNot);
    if (outcome.beside == juce::File())
    {
        outcome.kind = Outcome::Kind::stillHeld;
        outcome.reason << "; " << whyNot;
        return outcome;
    }
    outcome.kind = Outcome::Kind::keptBeside;
    library = ArrangementLibrary();
    session.reset();
    return outcome;
}

juce::File UnsavedLibrary::keepBeside (const ArrangementLibrary& entries, const juce::File& libraryFile, juce::String& whyNot)
{
    whyNot.clear();
    // An unwritable list is refused before any file is made, so no file is written for it.
    if (const auto why = entries.whyUnwritable(); why.isNotEmpty())
    {
        whyNot = why;
        return {};
    }
    const auto image = entries.serialise();
    return SafeWrite::writeNew (image.getData(), image.getSize(), DataFolder::besideAs (libraryFile, unsavedWhy), whyNot);
}

bool UnsavedLibrary::isKeptBeside (const juce::File& file, const juce::File& libraryFile)
{
    return SafeWrite::isNewNameOf (file, DataFolder::besideAs (libraryFile, unsavedWhy));
}
