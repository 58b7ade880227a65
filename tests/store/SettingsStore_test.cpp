/*
 * These tests cover what SettingsStore changes in the loaded settings. At start-up, entry 42 is a
 * MIDI channel, which must be a number from 1 to 16 or else becomes "1". After loading, the list
 * has numEntries + extraEntries entries. normaliseLatencyEntries resets entries 10..18 to their
 * defaults unless entry 10 shows this layout.
 */
#include <gtest/gtest.h>
#include "store/DataFileGuard.h"
#include "store/SettingsFile.h"
#include "store/SettingsStore.h"
#include "support/TestFolders.h"

TEST (SettingsStore, StartUpPutsAMidiChannelOutsideOneToSixteenBackToOne)
{
    // Only a plain digit string from 1 to 16 is kept, and it is kept as written, so "05" stays
    // "05". A sign, a space, trailing letters, an empty entry, 0 or 17 all give "1".
    const struct { const char* entry; const char* after; } cases[] = {
        { "1", "1" }, { "7", "7" }, { "16", "16" }, { "05", "05" },
        { "0", "1" }, { "17", "1" }, { "", "1" }, { "x", "1" }, { "-3", "1" }, { "+3", "1" }, { " 3", "1" }, { "3a", "1" },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder home;
        auto list = SettingsFile::makeDefaultSettings();
        list.set (42, c.entry);
        ASSERT_TRUE (SettingsFile::writeSettingsText (SettingsFile::joinSettingsText (list), home.folder().settingsFile()));

        DataFileGuard files;
        SettingsStore settings;
        settings.loadAtStartup (home.folder(), files);
        files.finishWrites();
        ASSERT_EQ (settings.entries().size(), SettingsFile::numEntries + SettingsStore::extraEntries) << c.entry;
        EXPECT_EQ (settings.entries()[42], c.after) << "entry 42 was \"" << c.entry << "\"";
        // Entries 41 and 43 keep their defaults, which shows only entry 42 is changed.
        EXPECT_EQ (settings.entries()[41], "0") << c.entry;
        EXPECT_EQ (settings.entries()[43], "0") << c.entry;
    }
}

TEST (SettingsStore, LatencyEntriesOfAnotherLayoutGoBackToTheDefaults)
{
    // These are the values entries 10..18 take when they are reset: 333 at 10, 0 at 11..16, 402 at
    // 17, and 0 at 18.
    const auto defaults = [] (juce::StringArray list)
    {
        list.set (10, "333");
        for (int i = 11; i <= 16; ++i)
            list.set (i, "0");
        list.set (17, "402");
        list.set (18, "0");
        return list;
    };
    const auto numbered = [] (int size)
    {
        juce::StringArray list;
        for (int i = 0; i < size; ++i)
            list.add (juce::String (i + 100));
        return list;
    };
    auto ofThisLayout = numbered (25);
    ofThisLayout.set (10, "333");
    auto readAs333 = ofThisLayout;
    // Entry 10 holding "333 ms" still counts as this layout, so entries 10..18 are kept as they
    // are.
    readAs333.set (10, "333 ms");

    const struct { const char* what; juce::StringArray before, after; } cases[] = {
        { "this layout: kept", ofThisLayout, ofThisLayout },
        { "a value read as 333: kept", readAs333, readAs333 },
        { "another layout", numbered (25), defaults (numbered (25)) },
        { "the file's defaults", SettingsFile::makeDefaultSettings(), defaults (SettingsFile::makeDefaultSettings()) },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder home;
        ASSERT_TRUE (SettingsFile::writeSettingsText (SettingsFile::joinSettingsText (c.before), home.folder().settingsFile()));
        DataFileGuard files;
        SettingsStore settings;
        settings.loadAtStartup (home.folder(), files);
        // This runs as its own call after loadAtStartup, and only it touches entries 10..18.
        settings.normaliseLatencyEntries();
        // The latency entries and the ones around them (entry 42 has a rule of its own).
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ (settings.entries()[i], c.after[i]) << c.what << ", entry " << i;
    }
}
