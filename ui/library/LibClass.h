#pragma once

#include "ui/library/LibraryTab.h"
#include "ui/library/StsFile.h"

// The LIBRARY tab: the arrangement library as a list, with loading and saving library files,
// adding the live arrangement under a name, applying, renaming and deleting entries, and clearing.
// The library is read from its file when the tab opens and written back when it closes.
class LibClass : public LibraryTab
{
public:
    enum Ids { loadId = 1211, saveId = 1209, clearAllId = 1205, applyId = 1206, renameId = 1203,
               deleteId = 1204, addCurrentId = 1207 };

    // Entries of this path that the instance keeps after a refused save are shown instead of the file.
    LibClass (EditorHost& host, const juce::File& libraryPath);
    ~LibClass() override;

    StsFile& getList() noexcept        { return stsFile; }

    void resized() override;
    void refreshList() override;
    void updatePreview() override;
    void libButClicked (LibBut* source, int buttonId) override;
    void textMsgAnswered (int resultId, int buttonId) override;

    // Writes the library to its file when it changed in this window, keeping what another instance
    // saved there meanwhile. A failure is told to the user and the entries stay in the window, to
    // be saved again; false then.
    bool saveLibrary();

    // Saves as saveLibrary does, for a window that closes: when the save fails the instance keeps
    // the entries (the user is told, through `tell`) and the tab no longer saves them.
    void saveOrKeep (FileMan& tell);

    // Saves the entries the instance keeps after a refused save, for a window that closes without
    // showing them; when that fails once more, they stay kept and the user is told.
    static void saveKeptEntries (EditorHost& host, FileMan& tell);

    void openLibraryFile (bool saveFirst);
    void applySelected();
    void addCurrent (const juce::String& name);

private:
    void keepUnsaved (FileMan& tell, const juce::String& reason);
    static void tellKept (FileMan& tell, const juce::File& file, const juce::String& reason);
    // Adds the entries of a file that held another window's unsaved entries.
    void addKeptEntries (const juce::File& file);

    bool hasItems() const noexcept     { return stsFile.getRowCount() > 0; }
    bool hasSelection() const noexcept { return hasItems() && stsFile.getSelectedItem() >= 0; }
    void saveLibraryAs (std::function<void()> afterSaved);
    juce::Result saveToFile();

    StsFile stsFile;
    // What the library file held when the tab opened: a file that could not be read, or did not add
    // up, is kept aside before anything is written in its place.
    LibraryFileSession librarySession;
    bool handedOver = false;
};
