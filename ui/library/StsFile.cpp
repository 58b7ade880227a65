/*
 * Keeps the list's rows in step with the library it owns. Each operation changes the library
 * first, then rebuilds, appends or repaints rows only when the library accepted the change.
 */
#include "ui/library/StsFile.h"

#include "ui/library/FileMan.h"

StsFile::StsFile (const juce::File& path)
    : libraryPath (path)
{
}

ArrangementLibrary::LoadResult StsFile::loadLibraryFile (const juce::File& file, juce::String* problem)
{
    const auto result = library.loadFile (file, problem);
    // A file that does not load leaves the old entries and their rows in place.
    if (result == ArrangementLibrary::LoadResult::loaded)
        rebuildRows (library.size());
    return result;
}

void StsFile::loadDefaultLibrary()
{
    library.loadDefault();
    rebuildRows (library.size());
}

void StsFile::saveLibraryAs (FileMan& files, std::function<void()> afterSaved)
{
    juce::Component::SafePointer<StsFile> safe (this);
    // The FileMan is captured by reference, so it must outlive the dialog; the SafePointer covers
    // the list itself.
    files.browse (saveDialogKind, saveLibraryMode, "Untitled", [safe, &files, afterSaved] (const juce::File& file)
    {
        if (safe == nullptr)
            return;
        if (! safe->library.saveFile (file))
        {
            files.reportFailure ("The library could not be saved as \"" + file.getFullPathName() + "\".");
            return;
        }
        if (afterSaved)
            afterSaved();
    });
}

bool StsFile::addItem (const juce::String& name, const juce::MemoryBlock& data)
{
    if (! library.addItem (name, data))
        return false;
    appendRow();
    return true;
}

bool StsFile::removeSelectedItem()
{
    if (! hasSelectedItem() || ! library.removeItem (selectedItem))
        return false;
    // Every row after the removed one shifts up by one, so all rows are rebuilt.
    rebuildRows (library.size());
    return true;
}

void StsFile::removeAllItems()
{
    library.clear();
    rebuildRows (0);
}

bool StsFile::renameSelectedItem (const juce::String& name)
{
    if (! hasSelectedItem() || name.isEmpty())
        return false;
    // A false result from rename still leads to setModified, and the method returns true either
    // way.
    if (! library.rename (selectedItem, name))
        library.setModified();
    repaint();
    return true;
}
