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

    void openLibraryFile (bool saveFirst);
    void applySelected();
    void addCurrent (const juce::String& name);

private:
    bool hasItems() const noexcept     { return stsFile.getRowCount() > 0; }
    bool hasSelection() const noexcept { return hasItems() && stsFile.getSelectedItem() >= 0; }
    void saveLibraryAs (std::function<void()> afterSaved);

    StsFile stsFile;
    // What the library file held when the tab opened: a file that could not be read, or did not add
    // up, is kept aside before anything is written in its place.
    LibraryFileSession librarySession;
};
