#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

#include "store/DataFileGuard.h"
#include "store/SettingsLayout.h"

// The settings file "zentiptz5.dat": the user's link and editor settings as a list of texts, each
// entry written as "^|" + entry + "|^" with nothing between or after them.
class SettingsFile
{
public:
    static constexpr int numEntries = SettingsLayout::numFileEntries;   // 55
    enum Mode { load = 0, save = 1 };

    // Every entry's default, as SettingsLayout gives them.
    static juce::StringArray makeDefaultSettings();

    static juce::String joinSettingsText (const juce::StringArray& list);

    // Each entry is the text between a "^|" and the first "|^" after it; parsing stops at the first
    // entry that is not closed.
    static juce::StringArray parseSettingsText (const juce::String& text);

    // The text of a file's bytes, or empty when it holds fewer than 6 characters. Every byte is kept:
    // settingsBytes gives back exactly the bytes a text came from, whatever they are (bytes that are
    // not well-formed UTF-8, overlong forms, zero bytes, lone line feeds included).
    static juce::String settingsTextFrom (const juce::MemoryBlock& bytes);

    // The file's text, or empty when it is missing, cannot be read or holds fewer than 6 characters.
    static juce::String readSettingsText (const juce::File& file);

    // Writes the text as UTF-8, every line feed not already preceded by a carriage return as CR LF,
    // replacing the file whole.
    static bool writeSettingsText (const juce::String& text, const juce::File& file);
    static juce::MemoryBlock settingsBytes (const juce::String& text);

    // Load: the list becomes the file's first 55 entries, padded with "0"; a missing file is created
    // with the defaults, and a file of 2 entries or fewer gives the defaults and sets settingsReset.
    // A file that is there but cannot be read gives the defaults and is left as it is, also at saves.
    // Save: the whole list is written; when the file has gone missing the defaults are written and
    // become the list.
    // A file written (created at a load, or saved) in the background is finished by the guard.
    static void loadSaveSettings (Mode mode, juce::StringArray& list, uint8_t& settingsReset,
                                  const juce::File& file, DataFileGuard& files, bool saveInBackground = false);
};
