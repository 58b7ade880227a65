#include "store/SettingsStore.h"
#include "store/SettingsFile.h"

void SettingsStore::loadAtStartup (const DataFolder& folder, DataFileGuard& files)
{
    // What writes killed mid-way left behind would otherwise pile up in the folder for good.
    folder.removeAbandonedTemporaryFiles();
    firstStart = ! folder.settingsFile().exists();
    SettingsFile::loadSaveSettings (SettingsFile::load, list, reset, folder.settingsFile(), files);
    for (int i = 0; i < extraEntries; ++i)
        list.add ("0");

    if (list.size() > 42)
    {
        const auto& text = list[42];
        const int channel = text.getIntValue();
        if (! text.containsOnly ("0123456789") || text.isEmpty() || channel < 1 || channel > 16)
            list.set (42, "1");
    }
}

void SettingsStore::setEntry (int index, const juce::String& text)
{
    if (list.size() > index)
        list.set (index, text);
    else
        list.add (text);
}

void SettingsStore::normaliseLatencyEntries()
{
    while (list.size() < 19)
        list.add ("0");

    if (list[10].getIntValue() != 333)
    {
        list.set (10, "333");
        for (int i = 11; i <= 16; ++i)
            list.set (i, "0");
        list.set (17, "402");
        list.set (18, "0");
    }
}

void SettingsStore::noteAsFound (const DataFolder& folder, DataFileGuard& files) const
{
    if (! firstStart)
        files.noteAsLoaded (folder.settingsFile(), SettingsFile::settingsBytes (SettingsFile::joinSettingsText (list)));
}

void SettingsStore::save (const DataFolder& folder, DataFileGuard& files, bool inBackground)
{
    SettingsFile::loadSaveSettings (SettingsFile::save, list, reset, folder.settingsFile(), files, inBackground);
}
