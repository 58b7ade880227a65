#include "store/UnsavedLibrary.h"

#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/StoreLog.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <cstring>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace
{
    const juce::String unsavedWhy = "unsaved";

    // Makes an empty file under a name nobody has taken, in one step of the system's: of two
    // instances asking for the same name at once, one gets it. False when the name is taken;
    // `whyNot` says why any other refusal came.
    bool createNew (const juce::File& file, juce::String& whyNot)
    {
#if JUCE_WINDOWS
        const HANDLE handle = ::CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
        {
            const auto error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                whyNot = "\"" + file.getFullPathName() + "\" cannot be made (error " + juce::String ((int) error) + ")";
            return false;
        }
        ::CloseHandle (handle);
        return true;
#else
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            if (errno != EEXIST)
                whyNot = "\"" + file.getFullPathName() + "\" cannot be made (" + juce::String (std::strerror (errno)) + ")";
            return false;
        }
        ::close (fd);
        return true;
#endif
    }
}

UnsavedLibrary::~UnsavedLibrary()
{
    lastChance();
}

void UnsavedLibrary::lastChance()
{
    if (! holdsEntries())
        return;
    const auto path = getFile().getFullPathName();
    const auto outcome = saveOrKeepBeside();
    const auto notSaved = "the library could not be saved to \"" + path + "\" (" + outcome.reason + "); ";
    if (outcome.kind == Outcome::Kind::keptBeside)
        storeLog (notSaved + "its unsaved entries were kept in \"" + outcome.beside.getFullPathName()
                  + "\": load it in the library window to add them back");
    else if (outcome.kind == Outcome::Kind::stillHeld)
        storeLog (notSaved + "its unsaved entries are lost");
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
    if (const auto why = entries.whyUnwritable(); why.isNotEmpty())
    {
        whyNot = why;
        return {};
    }
    const auto image = entries.serialise();
    const auto first = DataFolder::besideAs (libraryFile, unsavedWhy);
    for (int n = 1; n <= 1000; ++n)
    {
        const auto beside = n == 1 ? first : first.getSiblingFile (first.getFileNameWithoutExtension() + " (" + juce::String (n) + ")"
                                                                   + first.getFileExtension());
        if (! createNew (beside, whyNot))
        {
            if (whyNot.isNotEmpty())
                return {};
            continue;   // another file's name
        }
        // The name is ours now; the entries go in by the safe write, or the empty file goes again.
        const auto written = SafeWrite::replaceFile (image.getData(), image.getSize(), beside);
        if (written.wasOk())
            return beside;
        whyNot = written.getErrorMessage();
        if (beside.getSize() == 0)
            beside.deleteFile();
        return {};
    }
    whyNot = "every name for a file beside it is taken";
    return {};
}

bool UnsavedLibrary::isKeptBeside (const juce::File& file, const juce::File& libraryFile)
{
    if (file.getParentDirectory() != libraryFile.getParentDirectory() || file.getFileExtension() != libraryFile.getFileExtension())
        return false;
    const auto stem = DataFolder::besideAs (libraryFile, unsavedWhy).getFileNameWithoutExtension();
    const auto name = file.getFileNameWithoutExtension();
    if (name == stem)
        return true;
    const auto rest = name.fromFirstOccurrenceOf (stem + " (", false, false);
    return name.startsWith (stem + " (") && rest.endsWithChar (')') && rest.dropLastCharacters (1).containsOnly ("0123456789")
           && rest.length() > 1;
}
