#pragma once

#include "ui/library/LibraryTab.h"
#include "ui/library/StsFile.h"
#include "ui/library/UnsavedLibrary.h"

// The LIBRARY tab: the arrangement library as a list, with loading and saving library files,
// adding the live arrangement under a name, applying, renaming and deleting entries, and clearing.
// The library is read from its file when the tab opens and written back when it closes.
class LibClass : public LibraryTab
{
public:
    enum Ids { loadId = 1211, saveId = 1209, clearAllId = 1205, applyId = 1206, renameId = 1203,
               deleteId = 1204, addCurrentId = 1207 };

    // A library a window closed before could not save (of this path) is shown instead of the file.
    LibClass (EditorHost& host, const juce::File& libraryPath, std::unique_ptr<UnsavedLibrary> kept = {});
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

    // Saves as saveLibrary does, for a window that closes: when the save fails the entries are
    // handed over to be kept beyond the tab (the user is told) and the tab no longer saves them.
    // Nothing when saved.
    std::unique_ptr<UnsavedLibrary> saveOrHandOver();

    void openLibraryFile (bool saveFirst);
    void applySelected();
    void addCurrent (const juce::String& name);

private:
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
