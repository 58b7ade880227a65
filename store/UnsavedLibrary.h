#pragma once

#include "store/ArrangementLibrary.h"

#include <optional>

// Library entries whose save was refused (a full disk, a lock that cannot be taken) and that no
// window shows now. One per instance, so they outlive the editor and its windows: from the refused
// save until a window shows them again, a save goes through, or they are written to a file of their
// own beside the library. When the instance goes with entries still here, that is their last chance
// (and the log says how it went).
class UnsavedLibrary
{
public:
    UnsavedLibrary() = default;
    ~UnsavedLibrary();
    UnsavedLibrary (const UnsavedLibrary&) = delete;
    UnsavedLibrary& operator= (const UnsavedLibrary&) = delete;

    bool holdsEntries() const noexcept            { return session.has_value(); }
    // The library file they belong to (none while nothing is held).
    juce::File getFile() const                    { return session ? session->getFile() : juce::File(); }

    // Takes them over, with what their file held when it was read. Entries of the same file still
    // held here stay too.
    void keep (ArrangementLibrary entries, LibraryFileSession fileSession);

    // Gives them to a window that shows this library file; false, and nothing given, when none are
    // held for it.
    bool handTo (const juce::File& libraryFile, ArrangementLibrary& list, LibraryFileSession& fileSession);

    // Saves them; nothing is held any more once that went through.
    juce::Result saveAgain();

    struct Outcome
    {
        enum class Kind { nothingHeld, saved, keptBeside, stillHeld } kind = Kind::nothingHeld;
        juce::File beside;      // keptBeside: the file that holds them
        juce::String reason;    // why the library file could not take them (and, stillHeld, why no file beside could)
    };

    // Saved, or else written to a file of their own beside the library file; nothing is held after
    // either. When neither could be done they stay held.
    Outcome saveOrKeepBeside();

    // Writes entries to a new file beside the library file, under a name no file has had until now:
    // "<name> (unsaved)<extension>", else "<name> (unsaved) (2)<extension>" and on. Never over an
    // existing file, so instances keeping theirs at the same moment each get their own. The file,
    // or none with `whyNot` said.
    static juce::File keepBeside (const ArrangementLibrary& entries, const juce::File& libraryFile, juce::String& whyNot);

    // Whether a file is one that keepBeside writes for this library file.
    static bool isKeptBeside (const juce::File& file, const juce::File& libraryFile);

private:
    // saveOrKeepBeside, logged: nothing is held after it.
    void lastChance();

    ArrangementLibrary library;
    std::optional<LibraryFileSession> session;
};
