#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

#include "store/DataFileGuard.h"
#include "store/DataFolder.h"
#include "store/SettingsLayout.h"

// The settings an instance works with: the settings file's entries followed by spare ones, read at
// start-up and written back at shutdown. Entries are read and written by name (SettingsLayout.h);
// what they mean for the link (its flags, the output delays) the controller applies from them.
class SettingsStore
{
public:
    // Entries a start-up adds after the file's own; they are written with them.
    static constexpr int extraEntries = 32;

    // The file's entries (a missing file is created with the defaults), then the spare ones; a MIDI
    // channel entry that is not a number from 1 to 16 is put back to 1.
    void loadAtStartup (const DataFolder& folder, DataFileGuard& files);

    // The delay entries (the layout marker, the six rates' delays, the buffer range, the USER buffer
    // range's delay) of another layout than this program's go back to the delay layout's defaults;
    // the list holds all of them afterwards.
    void normaliseLatencyEntries();

    // The entries as the start-up left them are taken as what the file holds, so that a stop writes
    // them only when they changed here and another instance's changes to the file stay. A first start
    // found only the defaults it wrote: its stop writes the entries it completed.
    void noteAsFound (const DataFolder& folder, DataFileGuard& files) const;

    // Every entry to the file now (inBackground: on its way while the caller goes on; the guard
    // finishes it). A file that went missing gets the defaults, which become the entries.
    enum class Write { now, inBackground };
    void save (const DataFolder& folder, DataFileGuard& files, Write write = Write::now);

    // One entry; empty where the list is too short to hold it.
    juce::String get (SettingsEntry entry) const        { return list[SettingsLayout::indexOf (entry)]; }
    // Read as a decimal number: 0 for a text that is none.
    int getInt (SettingsEntry entry) const              { return get (entry).getIntValue(); }
    // An option entry: on when it reads as 1.
    bool isOn (SettingsEntry entry) const               { return getInt (entry) == 1; }
    // One entry set; a list too short to hold it is first filled up with "0".
    void set (SettingsEntry entry, const juce::String& text);

    juce::StringArray& entries() noexcept               { return list; }
    const juce::StringArray& entries() const noexcept   { return list; }
    // 1 when the file held too few entries to be taken and the defaults stand in for it.
    uint8_t getReset() const noexcept                   { return reset; }

private:
    // A list too short to hold the entry is filled up with "0" until it does.
    void fillUpTo (SettingsEntry entry);

    juce::StringArray list;
    uint8_t reset = 0;
    bool firstStart = false;
};
