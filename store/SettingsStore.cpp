/*
 * Start-up fills the list from the settings file through SettingsFile, appends the spare entries
 * and repairs the MIDI channel; entries are then read and written by name, with set first padding
 * a short list with "0". noteAsFound relies on firstStart, so it must follow loadAtStartup.
 */
#include "store/SettingsStore.h"
#include "store/SettingsFile.h"
#include "store/SafeWrite.h"

void SettingsStore::loadAtStartup (const DataFolder& folder, DataFileGuard& files)
{
    // What writes killed mid-way left behind would otherwise pile up in the folder for good.
    SafeWrite::removeAbandonedTemporaryFiles (folder.folder());
    // Taken before the load, because a load that finds no file creates one.
    firstStart = ! folder.settingsFile().exists();
    SettingsFile::loadSaveSettings (SettingsFile::load, list, reset, folder.settingsFile(), files);
    // The load always leaves exactly 55 entries, so the list holds 87 afterwards.
    for (int i = 0; i < extraEntries; ++i)
        list.add ("0");

    if (list.size() > SettingsLayout::indexOf (SettingsEntry::midiChannel))
    {
        const auto text = get (SettingsEntry::midiChannel);
        const int channel = text.getIntValue();
        // For example "07" reads as 7 and stays, while "17", "+5" or "" become "1".
        if (! text.containsOnly ("0123456789") || text.isEmpty() || channel < 1 || channel > 16)
            set (SettingsEntry::midiChannel, "1");
    }
}

void SettingsStore::fillUpTo (SettingsEntry entry)
{
    while (list.size() <= SettingsLayout::indexOf (entry))
        list.add ("0");
}

void SettingsStore::set (SettingsEntry entry, const juce::String& text)
{
    fillUpTo (entry);
    list.set (SettingsLayout::indexOf (entry), text);
}

void SettingsStore::normaliseLatencyEntries()
{
    fillUpTo (SettingsEntry::userBufferDelay);   // the last delay entry

    // Any other marker, including a new file's default "0", sets every rate's delay to zero and
    // the MEDIUM buffer range.
    if (getInt (SettingsEntry::delayLayout) != SettingsLayout::delayLayoutMark)
    {
        set (SettingsEntry::delayLayout, juce::String (SettingsLayout::delayLayoutMark));
        for (int rate = 0; rate < SettingsLayout::numRates; ++rate)
            set (SettingsLayout::outputDelayOf (rate), "0");
        set (SettingsEntry::bufferRange, SettingsLayout::bufferRangeMedium);
        set (SettingsEntry::userBufferDelay, "0");
    }
}

void SettingsStore::noteAsFound (const DataFolder& folder, DataFileGuard& files) const
{
    // A first start is skipped, since its file holds only the defaults written at the load.
    if (! firstStart)
        files.noteAsLoaded (folder.settingsFile(), SettingsFile::settingsBytes (SettingsFile::joinSettingsText (list)));
}

void SettingsStore::save (const DataFolder& folder, DataFileGuard& files, Write write)
{
    SettingsFile::loadSaveSettings (SettingsFile::save, list, reset, folder.settingsFile(), files, write == Write::inBackground);
}
