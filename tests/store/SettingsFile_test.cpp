/*
 * These tests cover the settings text format and its load and save. Each entry is wrapped as
 * "^|entry|^", and text between entries is skipped. The tests check parsing and joining, the 55
 * default entries, what a load keeps or replaces, the reset flag, the writing of LF as CRLF, and
 * the byte-exact round trip of entries that are not valid UTF-8. The file is loaded and saved
 * through loadSaveSettings with a DataFileGuard, and finishWrites() is called before the written
 * file is read back.
 */
#include <gtest/gtest.h>
#include "store/SafeWrite.h"
#include "store/WholeFile.h"
#include "store/SettingsFile.h"
#include "support/TestFolders.h"

namespace
{
    // Builds count entries holding "1000", "1001", and so on, joined in file form. For example,
    // entries (2) gives "^|1000|^^|1001|^".
    juce::String entries (int count)
    {
        juce::StringArray list;
        for (int i = 0; i < count; ++i)
            list.add (juce::String (i + 1000));
        return SettingsFile::joinSettingsText (list);
    }

    // Reads the settings file of the temporary folder as a string.
    juce::String fileText (const testsupport::TempFolder& home)
    {
        return home.folder().settingsFile().loadFileAsString();
    }
}

// After an opener "^|", the parser searches for the closer "|^" only past the opener, so the
// opener and closer never share characters. For "^|^|x|^" the first closer starts at index 5,
// which gives "^|x". A closer's caret can, however, start the next opener: in "^|a|^|b|^" the "^|"
// at index 4 opens b.
TEST (SettingsFile, ParserTable)
{
    struct Case { const char* text; std::vector<const char*> expected; };
    const Case cases[] = {
        { "", {} },
        { "^|a|^", { "a" } },
        { "^|a|^^|b|^", { "a", "b" } },
        { "^||^^|x|^", { "", "x" } },
        { "^|a|^junk^|b|^trailing", { "a", "b" } },
        { "|^^|x", {} },                 // a closer before any opener, then an unclosed entry
        { "a|^^|x|^", { "x" } },         // a closer before the opener is not taken as its end
        { "^|x", {} },
        { "^|", {} },
        { "|^", {} },
        { "^|^|x|^", { "^|x" } },
        { "^|a|b|^", { "a|b" } },
        { "^|a\r\nb|^", { "a\r\nb" } },
        { "^|1|^\r\n^|2|^", { "1", "2" } },
        { "^|a|^|b|^", { "a", "b" } },   // the closer's caret opens the next entry
        { "^|\xc3\xa9|^^|\xe6\x97\xa5|^|\xc3\xa9\xe6\x97\xa5|^", { "\xc3\xa9", "\xe6\x97\xa5", "\xc3\xa9\xe6\x97\xa5" } },
    };
    for (const auto& c : cases)
    {
        // The cases hold UTF-8 bytes, so they are decoded as UTF-8 both here and for the expected
        // entries.
        const auto list = SettingsFile::parseSettingsText (juce::String::fromUTF8 (c.text));
        // The sizes are checked first so that list[i] below stays in range.
        ASSERT_EQ (list.size(), (int) c.expected.size()) << c.text;
        for (int i = 0; i < list.size(); ++i)
            EXPECT_EQ (list[i], juce::String::fromUTF8 (c.expected[(size_t) i])) << c.text;
    }
}

TEST (SettingsFile, DefaultsAndTheirText)
{
    // There are 55 default entries. Entries 8 and 47 are "1", entry 4 is "100", and entry 42 is
    // "0".
    const auto d = SettingsFile::makeDefaultSettings();
    ASSERT_EQ (d.size(), 55);
    EXPECT_EQ (d[4], "100");
    EXPECT_EQ (d[8], "1");
    EXPECT_EQ (d[47], "1");
    EXPECT_EQ (d[42], "0");
    const auto text = SettingsFile::joinSettingsText (d);
    EXPECT_TRUE (text.startsWith ("^|1.1.0 - 0 3 7|^^|-1|^^|-1|^^|-1|^^|100|^^|0|^^||^^||^^|1|^"));
    EXPECT_TRUE (text.endsWith ("^|1|^^|0|^^|0|^^|0|^^|0|^^|0|^^|0|^^|0|^"));
    // Every entry of a new file, in the file's own words: 0..8, then "0" up to 46, "1", seven "0".
    const auto zeros = [] (int n) { return juce::String::repeatedString ("^|0|^", n); };
    // The counts add up to 55: 9 leading entries (0..8), 38 "0" entries (9..46), "1" at 47, and 7
    // "0" entries (48..54).
    EXPECT_EQ (text, "^|1.1.0 - 0 3 7|^^|-1|^^|-1|^^|-1|^^|100|^^|0|^^||^^||^^|1|^" + zeros (38) + "^|1|^" + zeros (7));
    // Parsing the joined defaults gives the same list back.
    EXPECT_EQ (SettingsFile::parseSettingsText (text), d);
}

// A file with fewer than 3 entries, including an empty file, loads the defaults and sets reset to
// 1. Otherwise the first entries come from the file, up to 55, and the rest become "0". For
// example, entries (10) gives "1000".."1009" at 0..9 and "0" at 10..54, while entries (60) keeps
// only its first 55.
TEST (SettingsFile, LoadTable)
{
    struct Case { juce::String text; int expectedFirst; bool defaults; };
    const Case cases[] = {
        { {}, 0, true },                          // empty file
        { "^|1|^", 0, true },                     // under 6 characters
        { entries (1), 0, true },
        { entries (2), 0, true },
        { entries (3), 3, false },
        { entries (10), 10, false },
        { entries (55), 55, false },
        { entries (60), 55, false },
        { "^|x|^^|y|^^||^", 3, false },           // an empty entry
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder home;
        const auto f = home.folder().settingsFile();
        ASSERT_TRUE (SafeWrite::writeBlockToFile ({ c.text.toRawUTF8(), c.text.getNumBytesAsUTF8() }, f));

        // The list starts with one entry, so a size of 55 afterwards shows the load replaces the
        // list rather than appending to it.
        juce::StringArray list { "live" };
        uint8_t reset = 0;
        DataFileGuard files;
        SettingsFile::loadSaveSettings (SettingsFile::load, list, reset, f, files);
        ASSERT_EQ (list.size(), 55) << c.text;
        EXPECT_EQ (reset, c.defaults ? 1 : 0) << c.text;
        if (c.defaults)
        {
            EXPECT_EQ (list, SettingsFile::makeDefaultSettings());
            continue;
        }
        const auto parsed = SettingsFile::parseSettingsText (c.text);
        for (int i = 0; i < 55; ++i)
            EXPECT_EQ (list[i], i < c.expectedFirst ? parsed[i] : juce::String ("0")) << c.text << " entry " << i;
    }
}

TEST (SettingsFile, MissingFileIsCreatedWithDefaultsAndASaveAfterDeletionWritesDefaults)
{
    testsupport::TempFolder home;
    const auto f = home.folder().settingsFile();
    juce::StringArray list;
    uint8_t reset = 0;
    DataFileGuard files;
    // A missing file gives the defaults with reset left at 0, unlike a short file, which sets it
    // to 1. The defaults are also written out as a new file.
    SettingsFile::loadSaveSettings (SettingsFile::load, list, reset, f, files);
    files.finishWrites();
    EXPECT_EQ (list, SettingsFile::makeDefaultSettings());
    EXPECT_EQ (reset, 0);
    EXPECT_EQ (fileText (home), SettingsFile::joinSettingsText (SettingsFile::makeDefaultSettings()));

    // Entry 43 is changed so that the save can be told apart from the defaults.
    list.set (43, "1");
    SettingsFile::loadSaveSettings (SettingsFile::save, list, reset, f, files);
    EXPECT_EQ (SettingsFile::parseSettingsText (fileText (home))[43], "1");

    f.deleteFile();
    // When the file has been deleted, a save replaces the list with the defaults and writes those.
    // Entry 43 goes back from "1" to the default.
    SettingsFile::loadSaveSettings (SettingsFile::save, list, reset, f, files);
    EXPECT_EQ (list, SettingsFile::makeDefaultSettings());
    EXPECT_EQ (fileText (home), SettingsFile::joinSettingsText (list));
}

// writeSettingsText turns each lone LF into CRLF and leaves an existing CRLF alone, with no CR
// doubled. For example, "\n\n" is written as 4 bytes. The byte size check guards against extra or
// missing bytes that a string comparison could hide.
TEST (SettingsFile, LineFeedsAreWrittenAsCrLf)
{
    testsupport::TempFolder home;
    const auto f = home.folder().settingsFile();
    const struct { const char* in; const char* out; } cases[] = {
        { "^|a\nb|^", "^|a\r\nb|^" },
        { "^|a\r\nb|^", "^|a\r\nb|^" },
        { "\n\n", "\r\n\r\n" },
        { "^|\xc3\xa9|^", "^|\xc3\xa9|^" },   // UTF-8 passes through
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (SettingsFile::writeSettingsText (juce::String::fromUTF8 (c.in), f));
        const auto block = WholeFile::readToBlock (f);
        EXPECT_EQ (block.toString(), juce::String::fromUTF8 (c.out));
        EXPECT_EQ (block.getSize(), strlen (c.out));
    }
}

TEST (SettingsFile, EveryByteOfAnEntryRoundTripsExactly)
{
    // Entry 5 holds bytes that are not plain UTF-8; the entries after it must stay where they are
    // (entry 8 turns host thru on) from start to start.
    const struct { const char* what; std::string bytes; } cases[] = {
        { "overlong |",            "\xc1\xbc" },
        { "overlong ^ and |",      "\xc1\x9e\xc1\xbc" },
        { "overlong |^ in three",  "\xe0\x81\xbc\xe0\x81\x9e" },
        { "overlong zero",         "\xc0\x80" },
        { "zero byte",             std::string ("a\0b", 3) },
        { "stray continuation",    "\x80\xbf" },
        { "cut sequence",          "\xe6\x97" },
        { "surrogate",             "\xed\xa0\x80" },
        { "escape look-alike",     "\xed\xb0\x80" },
        { "past U+10FFFF",         "\xf4\x90\x80\x80" },
        { "bytes F5..FF",          "\xf5\xfe\xff" },
        { "lone line feed",        "a\nb" },
        { "CR LF",                 "a\r\nb" },
        { "lone CR",               "a\rb" },
        { "plain UTF-8",           "\xc3\xa9\xf0\x9f\x8e\xb9" },
    };
    for (const auto& c : cases)
    {
        testsupport::TempFolder home;
        const auto f = home.folder().settingsFile();
        const auto list = SettingsFile::makeDefaultSettings();
        // Entry 6 (the editor's width) changes at each start, so that each stop writes the file.
        auto textWith = [&] (const std::string& width)
        {
            std::string text;
            for (int i = 0; i < list.size(); ++i)
                text += "^|" + (i == 5 ? c.bytes : i == 6 ? width : list[i].toStdString()) + "|^";
            return text;
        };
        // The first file leaves entry 6 empty. Each start then writes a new value there.
        const auto first = textWith ("");
        ASSERT_TRUE (SafeWrite::writeBlockToFile ({ first.data(), first.size() }, f));

        for (int start = 0; start < 3; ++start)
        {
            DataFileGuard files;
            juce::StringArray loaded;
            uint8_t reset = 0;
            SettingsFile::loadSaveSettings (SettingsFile::load, loaded, reset, f, files);
            ASSERT_EQ (loaded.size(), 55) << c.what;
            EXPECT_EQ (reset, 0) << c.what;
            // Entries 8 and 47 stay "1" only if none of entry 5's bytes were taken for a delimiter
            // that shifted the later entries.
            EXPECT_EQ (loaded[8], "1") << c.what << ", start " << start;
            EXPECT_EQ (loaded[47], "1") << c.what << ", start " << start;
            // settingsBytes turns the loaded entry back into bytes, and they must equal the bytes
            // written.
            const auto entry = SettingsFile::settingsBytes (loaded[5]);
            EXPECT_EQ (std::string (static_cast<const char*> (entry.getData()), entry.getSize()), c.bytes) << c.what;

            // Start 0 writes 1000, start 1 writes 1001, and start 2 writes 1002, so each file
            // differs from the last.
            loaded.set (6, juce::String (1000 + start));
            SettingsFile::loadSaveSettings (SettingsFile::save, loaded, reset, f, files);
            files.finishWrites();
            const auto written = WholeFile::readToBlock (f);
            EXPECT_EQ (std::string (static_cast<const char*> (written.getData()), written.getSize()),
                       textWith (std::to_string (1000 + start))) << c.what << ", start " << start;
        }
    }
}
