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

    void openLibraryFile (bool saveFirst);
    void applySelected();
    void addCurrent (const juce::String& name);

private:
    bool hasItems() const noexcept     { return stsFile.getRowCount() > 0; }
    bool hasSelection() const noexcept { return hasItems() && stsFile.getSelectedItem() >= 0; }
    void saveLibraryAs (std::function<void()> afterSaved);

    StsFile stsFile;
    // The library file was there but could not be read: it is never overwritten by a list that holds
    // nothing of the user's, and kept aside before one that does is written.
    bool libraryFileUnread = false;
    // Another library file was loaded into the list since the tab opened.
    bool listTakenOver = false;
};
