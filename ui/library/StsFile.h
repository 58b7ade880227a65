#pragma once

#include "store/ArrangementLibrary.h"
#include "ui/library/ArrangementListView.h"

#include <functional>

class FileMan;

// The list of the arrangement library: row r shows entry r. It holds the library itself and the path
// the library tab opens and closes with.
class StsFile : public ArrangementListView
{
public:
    explicit StsFile (const juce::File& libraryPath);

    ArrangementLibrary& getLibrary() noexcept               { return library; }
    const ArrangementLibrary& getLibrary() const noexcept   { return library; }
    const juce::File& getLibraryPath() const noexcept       { return libraryPath; }

    juce::String getRowName (int row) const override        { return library.getName (row); }

    // Each rebuilds the rows when the list was replaced.
    ArrangementLibrary::LoadResult loadLibraryFile (const juce::File& file, juce::String* problem = nullptr);
    void loadDefaultLibrary();
    // After the library was replaced or grew from outside the list.
    void showLibraryRows()                                  { rebuildRows (library.size()); }
    bool saveLibraryFile (const juce::File& file)           { return library.saveFile (file); }

    // Asks for a file name and writes the library there; afterSaved runs only when it was written,
    // a failure is told to the user. The library path stays.
    void saveLibraryAs (FileMan& files, std::function<void()> afterSaved);

    // False, and no row added, when the library refused the entry (see ArrangementLibrary::addItem).
    bool addItem (const juce::String& name, const juce::MemoryBlock& data);
    bool removeSelectedItem();
    void removeAllItems();
    bool renameSelectedItem (const juce::String& name);

    bool hasSelectedItem() const noexcept   { return rowCount > 0 && library.isValidIndex (selectedItem); }

private:
    juce::File libraryPath;
    ArrangementLibrary library;
};
