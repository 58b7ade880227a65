#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

#include "store/DataFileGuard.h"
#include "store/DataFolder.h"

// The settings an instance works with: the settings file's entries followed by spare ones, read at
// start-up and written back at shutdown. Only the entries and their layout are kept here; what they
// mean for the link (its flags, the output delays) the controller applies from them.
class SettingsStore
{
public:
    // Entries a start-up adds after the file's own; they are written with them.
    static constexpr int extraEntries = 32;

    // The file's entries (a missing file is created with the defaults), then the spare ones; a MIDI
    // channel entry (42) that is not a number from 1 to 16 is put back to 1.
    void loadAtStartup (const DataFolder& folder, DataFileGuard& files);

    // Latency entries (10..18) of another layout than this program's (entry 10 is not 333) go back to
    // the defaults; there are at least 19 entries afterwards.
    void normaliseLatencyEntries();

    // The entries as the start-up left them are taken as what the file holds, so that a stop writes
    // them only when they changed here and another instance's changes to the file stay. A first start
    // found only the defaults it wrote: its stop writes the entries it completed.
    void noteAsFound (const DataFolder& folder, DataFileGuard& files) const;

    // Every entry to the file now (inBackground: on its way while the caller goes on; the guard
    // finishes it). A file that went missing gets the defaults, which become the entries.
    void save (const DataFolder& folder, DataFileGuard& files, bool inBackground = false);

    juce::StringArray& entries() noexcept               { return list; }
    // One entry set, or added after the last where the list is shorter.
    void setEntry (int index, const juce::String& text);
    const juce::StringArray& entries() const noexcept   { return list; }
    // 1 when the file held too few entries to be taken and the defaults stand in for it.
    uint8_t getReset() const noexcept                   { return reset; }

private:
    juce::StringArray list;
    uint8_t reset = 0;
    bool firstStart = false;
};
