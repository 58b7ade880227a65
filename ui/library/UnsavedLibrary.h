#pragma once

#include "store/ArrangementLibrary.h"
#include "ui/frame/EditorPages.h"
#include "ui/library/FileMan.h"

// A library the window could not save when it closed (a full disk, a lock that cannot be taken):
// its entries and what its file held, kept after the window is gone until the next window takes
// them over, shows them and saves them when it closes. Whatever is still unsaved when this goes
// with the editor is saved one last time, or else kept in a file beside the library file.
class UnsavedLibrary : public EditorPages::LibraryContent::Unsaved
{
public:
    UnsavedLibrary (const ArrangementLibrary& entries, const LibraryFileSession& fileSession);
    ~UnsavedLibrary() override;

    const juce::File& getFile() const noexcept   { return session.getFile(); }

    // Gives the entries and the session to a library tab; nothing is left here to save.
    void handOver (ArrangementLibrary& toList, LibraryFileSession& toSession);

    // Tries the save again; false, with the user told, when it fails once more.
    bool saveAgain();

    // Tells the user that the entries are kept, and why they could not be saved.
    void tellKept (const juce::String& reason);

    // The last chance for a library whose window goes: written to its file, or else to a file
    // beside it, the user told which.
    static void saveOrKeepBeside (ArrangementLibrary& library, LibraryFileSession& session, FileMan& files);

private:
    ArrangementLibrary library;
    LibraryFileSession session;
    bool handedOver = false;
    // Tells the user after the window is gone.
    FileMan files;
};
