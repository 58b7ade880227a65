/*
 * Checks the arrangement library's stored form and how it is read back. It covers the ten-byte
 * number used for counts and lengths, and a single item laid out as a name field followed by
 * program data. It covers the whole image: a count followed by length-prefixed items. It also
 * covers how parse, loadFile and saveFile treat short, damaged and oversized input. Images are
 * built by hand from the same pieces the writer uses, so expected bytes are compared directly with
 * serialise. The modified flag is checked throughout: edits set it, parse does not clear it, and
 * loadDefault, loadFile and saveFile leave it clear.
 */
#include <gtest/gtest.h>
#include "store/ArrangementLibrary.h"

#include "store/ArrangementRecord.h"
#include "store/ProgramChunk.h"
#include "support/TestFolders.h"

#include <climits>
#include <vector>

namespace
{
    using Bytes = std::vector<uint8_t>;

    // Copies the block's bytes into a vector, so images can be compared, sliced and spliced
    // element by element.
    Bytes bytesOf (const juce::MemoryBlock& b)
    {
        const auto* p = static_cast<const uint8_t*> (b.getData());
        return { p, p + b.getSize() };
    }

    // The ten bytes TenByteNumber writes for v, as a vector ready to splice into a hand-built
    // image.
    Bytes number (uint32_t v)      { return bytesOf (TenByteNumber::write (v)); }

    void append (Bytes& to, const Bytes& more)  { to.insert (to.end(), more.begin(), more.end()); }

    // A serialised default arrangement for a preset; the presets used here are 0 to 2, and the
    // library tests below show each makes a 627-byte item.
    juce::MemoryBlock chunk (int preset)  { return ProgramChunk::write (ArrangementRecord::makeDefault (preset)); }

    std::vector<juce::String> names (const ArrangementLibrary& lib)
    {
        std::vector<juce::String> n;
        for (int i = 0; i < lib.size(); ++i)
            n.push_back (lib.getName (i));
        return n;
    }

    // Passes no problem-text argument, for callers that only need the ReadResult.
    ArrangementLibrary::ReadResult parse (ArrangementLibrary& lib, const Bytes& image)
    {
        return lib.parse (image.data(), image.size());
    }

    // A library of named entries, each with a program chunk.
    ArrangementLibrary libraryOf (std::initializer_list<const char*> entryNames)
    {
        // addItem leaves the library modified, which the damaged-image cases rely on; presets
        // cycle 0, 1, 2 so neighbouring entries differ.
        ArrangementLibrary lib;
        int preset = 0;
        for (auto* n : entryNames)
            lib.addItem (n, chunk (preset++ % 3));
        return lib;
    }
}

TEST (TenByteNumber, DigitsAndRange)
{
    struct Case { uint32_t value; Bytes digits; };
    // Digits are base 128, lowest first, as the next test's expression spells out: 627 is 115 +
    // 4·128, and INT_MAX fills four digits with 127 and the fifth with 7.
    const Case cases[] = {
        { 0,          { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 627,        { 115, 4, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 19225,      { 25, 22, 1, 0, 0, 0, 0, 0, 0, 0 } },
        { 2147483647, { 127, 127, 127, 127, 7, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (number (c.value), c.digits) << c.value;
        EXPECT_EQ (TenByteNumber::read (c.digits.data(), c.digits.size(), 0), (int) c.value) << c.value;
    }

    // Every value a writer can produce reads back.
    for (uint32_t v = 1; v < (uint32_t) INT_MAX / 3; v = v * 3 + 1)
        EXPECT_EQ (TenByteNumber::read (number (v).data(), 10, 0), (int) v);
}

TEST (TenByteNumber, ReadsPastTheEndAsZerosAndRefusesWhatDoesNotFit)
{
    const Bytes short3 { 115, 4, 1 };
    // Only three bytes exist, so the read stops at the end of the data instead of needing ten: 115
    // + 4·128 + 1·128² = 17011.
    EXPECT_EQ (TenByteNumber::read (short3.data(), 3, 0), 115 + 4 * 128 + 128 * 128);
    // An offset at or past the end reads as 0 rather than as a failure.
    EXPECT_EQ (TenByteNumber::read (short3.data(), 3, 3), 0);
    EXPECT_EQ (TenByteNumber::read (short3.data(), 3, 4), 0);

    // Each must give no value: 8 in the fifth digit is 8·128⁴ = 2³¹, one past INT_MAX; any nonzero
    // digit from the sixth on is out of range; a byte of 128 or more is not a digit.
    const Bytes unfit[] = {
        { 0, 0, 0, 0, 8, 0, 0, 0, 0, 0 },      // 2^31
        { 0, 0, 0, 0, 0, 1, 0, 0, 0, 0 },      // a sixth digit
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 127 },    // would wrap a 64-bit sum
        { 128, 0, 0, 0, 0, 0, 0, 0, 0, 0 },    // not a digit
    };
    for (const auto& u : unfit)
        EXPECT_FALSE (TenByteNumber::read (u.data(), u.size(), 0).has_value());
}

TEST (LibraryItem, NamesAndData)
{
    const auto data = chunk (0);
    // An item is a 300-byte zero-padded name field followed by the program data, so chunk(0) adds
    // 627 − 300 = 327 bytes.
    const auto six = LibraryItem::build (data, "Strata");
    ASSERT_EQ (six.getSize(), 627u);
    const auto* b = static_cast<const uint8_t*> (six.getData());
    EXPECT_EQ (juce::String ((const char*) b, 6), "Strata");
    for (int i = 6; i < 300; ++i)
        ASSERT_EQ (b[i], 0) << i;
    EXPECT_EQ (LibraryItem::getData (six), data);

    struct Case { juce::String typed; juce::String readBack; };
    // Names longer than 256 characters are cut to 256, trailing spaces are dropped, the character
    // with code 200 is left out, and an empty name stays empty.
    const Case cases[] = {
        { juce::String::repeatedString ("x", 300), juce::String::repeatedString ("x", 256) },
        { "Live set   ",                           "Live set" },
        { juce::String ("a") + (juce::juce_wchar) 200 + "b", "ab" },
        { "",                                      "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LibraryItem::getName (LibraryItem::build (data, c.typed)), c.readBack) << c.typed;

    // A block shorter than the name field gives an empty name, and one exactly 300 bytes long
    // gives empty data.
    juce::MemoryBlock shortItem (299, true);
    EXPECT_EQ (LibraryItem::getName (shortItem), "");
    EXPECT_EQ (LibraryItem::getData (juce::MemoryBlock (300, true)).getSize(), 0u);

    // Renaming to a shorter name must leave no trace of the longer one and must not move or change
    // the data after the field.
    auto renamed = LibraryItem::build (data, "A long first name");
    LibraryItem::setName (renamed, "Short");
    EXPECT_EQ (LibraryItem::getName (renamed), "Short");
    EXPECT_EQ (LibraryItem::getData (renamed), data);
}

TEST (ArrangementLibrary, WritesTheFileLayout)
{
    auto lib = libraryOf ({ "EDM", "Hip Hop", "Rock" });
    // 10 bytes of count, then per entry 10 bytes of length and 627 of item: 10 + 3·637 = 1921. The
    // first name starts at 10 + 10 = 20, and the second length at 20 + 627 = 647.
    const auto image = bytesOf (lib.serialise());
    ASSERT_EQ (image.size(), 1921u);
    EXPECT_EQ (Bytes (image.begin(), image.begin() + 10), number (3));
    EXPECT_EQ (Bytes (image.begin() + 10, image.begin() + 20), number (627));
    EXPECT_EQ (image[20], 'E');
    EXPECT_EQ (Bytes (image.begin() + 647, image.begin() + 657), number (627));

    // The built-in library is the same three entries, built from the built-in arrangements.
    EXPECT_EQ (bytesOf (ArrangementLibrary::defaultImage()), image);
    ArrangementLibrary fresh;
    fresh.loadDefault();
    EXPECT_EQ (names (fresh), (std::vector<juce::String> { "EDM", "Hip Hop", "Rock" }));
    EXPECT_FALSE (fresh.isModified());

    // An empty library serialises as nothing but a count of 0.
    EXPECT_EQ (bytesOf (ArrangementLibrary().serialise()), number (0));
}

TEST (ArrangementLibrary, ReadsShortAndDamagedImagesByTheirRules)
{
    // entry is a bare item; withLength puts its length in front as a ten-byte number, which is how
    // serialise lays out each entry.
    const auto entry = [] (const char* name) { return bytesOf (LibraryItem::build (chunk (0), name)); };
    const auto withLength = [] (const Bytes& item) { auto b = number ((uint32_t) item.size()); append (b, item); return b; };

    Bytes threeEntries;
    for (auto* n : { "One", "Two", "Three" })
        append (threeEntries, withLength (entry (n)));
    Bytes twoOfFive = number (5);
    append (twoOfFive, withLength (entry ("One")));
    append (twoOfFive, withLength (entry ("Two")));
    Bytes threeOf4096 = number (4096);
    append (threeOf4096, threeEntries);
    Bytes threeOf100000 = number (100000);
    append (threeOf100000, threeEntries);

    // One 627-byte entry with its last 100 bytes gone: 647 − 100 = 547 bytes in all, leaving 527
    // for the entry.
    Bytes cut = number (1);
    append (cut, withLength (entry ("Cut")));
    cut.resize (cut.size() - 100);
    // The second entry claims 65536 bytes, but only its 627 follow; those are read as the entry.
    Bytes statesMore = number (2);
    append (statesMore, withLength (entry ("Fine")));
    append (statesMore, number (65536));
    append (statesMore, entry ("Short"));
    // The image ends two bytes into the second entry's length number.
    Bytes cutLength = number (2);
    append (cutLength, withLength (entry ("Fine")));
    append (cutLength, { 3, 1 });
    Bytes trailing = number (1);
    append (trailing, withLength (entry ("Fine")));
    append (trailing, { 1, 2, 3 });

    // A length of 0 is an empty entry, and it must keep its place between A and B.
    Bytes emptyInMiddle = number (3);
    append (emptyInMiddle, withLength (entry ("A")));
    append (emptyInMiddle, number (0));
    append (emptyInMiddle, withLength (entry ("B")));

    Bytes countOnly = number (4);
    Bytes zeroCountWithEntries = number (0);
    append (zeroCountWithEntries, withLength (entry ("Lost")));
    // A count of 2³⁰ backed by a single empty entry must be read as that one entry.
    Bytes hugeCount = number (1u << 30);
    append (hugeCount, number (0));
    // The count and the empty entries go one past maxEntries; this is rejected, not trimmed to the
    // limit.
    Bytes tooManyEntries = number (ArrangementLibrary::maxEntries + 1);
    for (int i = 0; i <= ArrangementLibrary::maxEntries; ++i)
        append (tooManyEntries, number (0));
    // A stated length of INT_MAX is rejected even though the entry's bytes follow.
    Bytes hugeLength = number (1);
    append (hugeLength, number (INT_MAX));
    append (hugeLength, entry ("Big"));
    Bytes badLength = number (2);
    append (badLength, withLength (entry ("Fine")));
    append (badLength, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 200 });
    // Twelve bytes whose tenth count digit is 1, so the count does not fit and the trailing two
    // bytes are never reached.
    Bytes badCount { 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0 };

    // What is there is read, never more: the count and the stated lengths promise nothing. A file
    // that does not add up says how.
    using R = ArrangementLibrary::ReadResult;
    // replaced swaps in what was read, while ignored and rejected keep "Old". An image holding no
    // entries is ignored rather than rejected, and some ignored images still report a problem.
    struct Case { const char* what; Bytes image; R result; std::vector<juce::String> names; std::vector<size_t> sizes; const char* problem; };
    const std::vector<juce::String> before { "Old" };
    const Case cases[] = {
        { "count 5, two entries",  twoOfFive,     R::replaced, { "One", "Two" },          { 627, 627 }, "it names 5 entries but holds 2" },
        { "count 4096, three",     threeOf4096,   R::replaced, { "One", "Two", "Three" }, { 627, 627, 627 }, "it names 4096 entries but holds 3" },
        { "count 100000, three",   threeOf100000, R::replaced, { "One", "Two", "Three" }, { 627, 627, 627 }, "it names 100000 entries but holds 3" },
        { "cut last entry",        cut,           R::replaced, { "Cut" },                 { 527 }, "its last entry is cut short" },
        { "length past the end",   statesMore,    R::replaced, { "Fine", "Short" },       { 627, 627 }, "its last entry is cut short" },
        { "length cut",            cutLength,     R::replaced, { "Fine" },                { 627 }, "its last entry is cut short" },
        { "bytes after the last",  trailing,      R::replaced, { "Fine" },                { 627 }, "it holds more bytes than its 1 entries" },
        { "empty entry between",   emptyInMiddle, R::replaced, { "A", "", "B" },          { 627, 0, 627 }, "" },
        { "count only",            countOnly,     R::ignored,  before, { 627 }, "it names 4 entries but holds 0" },
        { "count 0",               number (0),    R::ignored,  before, { 627 }, "" },
        { "count 0, an entry",     zeroCountWithEntries, R::ignored, before, { 627 }, "it holds more bytes than its 0 entries" },
        { "2^30 entries, one",     hugeCount,     R::replaced, { "" },                    { 0 }, "it names 1073741824 entries but holds 1" },
        { "one entry too many",    tooManyEntries, R::rejected, before, { 627 }, "" },
        { "2 GB entry",            hugeLength,    R::rejected, before, { 627 }, "" },
        { "length not a number",   badLength,     R::rejected, before, { 627 }, "" },
        { "count not a number",    badCount,      R::rejected, before, { 627 }, "" },
    };

    for (const auto& c : cases)
    {
        // Every case starts from one modified entry, so a change to the names or the flag shows
        // exactly what parse did; the flag must stay set in every case.
        auto lib = libraryOf ({ "Old" });
        ASSERT_TRUE (lib.isModified());

        // "unset" shows whether parse wrote the problem text; the cases expecting "" prove parse
        // overwrites it even when nothing is wrong.
        juce::String problem = "unset";
        EXPECT_EQ (lib.parse (c.image.data(), c.image.size(), &problem), c.result) << c.what;
        EXPECT_EQ (names (lib), c.names) << c.what;
        std::vector<size_t> sizes;
        for (int i = 0; i < lib.size(); ++i)
            sizes.push_back (lib.getItem (i).getSize());
        EXPECT_EQ (sizes, c.sizes) << c.what;
        EXPECT_EQ (problem, c.problem) << c.what;
        EXPECT_TRUE (lib.isModified()) << c.what;

        // Written back, it is no larger than what was read.
        if (c.result == R::replaced)
        {
            // The rewritten count and lengths match what was kept, so the image cannot grow: for
            // example, a count of 100000 becomes 3 in the same ten bytes.
            EXPECT_LE (lib.serialise().getSize(), c.image.size()) << c.what;
        }
    }

    // The cut entry keeps the bytes that are there.
    ArrangementLibrary lib;
    parse (lib, cut);
    // The kept item is everything after the count and length, from offset 20 to the cut end.
    EXPECT_EQ (bytesOf (lib.getItem (0)), Bytes (cut.begin() + 20, cut.end()));
}

TEST (ArrangementLibrary, EntriesKeepTheirOrderThroughSaveAndLoad)
{
    testsupport::TempFolder home;
    const auto file = home.dir().getChildFile ("mylib.tz5arrlib");

    ArrangementLibrary lib;
    // Three entries with the middle one empty; serialise must reproduce this image exactly, order
    // included.
    const Bytes image = [] { Bytes b = number (3);
                             auto a = bytesOf (LibraryItem::build (chunk (0), "A")); append (b, number ((uint32_t) a.size())); append (b, a);
                             append (b, number (0));
                             auto c = bytesOf (LibraryItem::build (chunk (1), "B")); append (b, number ((uint32_t) c.size())); append (b, c);
                             return b; }();
    ASSERT_EQ (parse (lib, image), ArrangementLibrary::ReadResult::replaced);
    EXPECT_EQ (bytesOf (lib.serialise()), image);

    // saveFile clears the flag, and loading the written file gives the names in order and the last
    // entry's data, with the flag clear.
    ASSERT_TRUE (lib.saveFile (file));
    EXPECT_FALSE (lib.isModified());
    ArrangementLibrary back;
    EXPECT_EQ (back.loadFile (file), ArrangementLibrary::LoadResult::loaded);
    EXPECT_EQ (names (back), (std::vector<juce::String> { "A", "", "B" }));
    EXPECT_EQ (back.getData (2), chunk (1));
    EXPECT_FALSE (back.isModified());

    // A cleared library is written as a count of 0 and reads back as nothing (never the old entries).
    back.clear();
    ASSERT_TRUE (back.saveFile (file));
    EXPECT_EQ (file.getSize(), 10);
    ArrangementLibrary afterClear;
    EXPECT_EQ (afterClear.loadFile (file), ArrangementLibrary::LoadResult::loaded);
    EXPECT_TRUE (afterClear.isEmpty());
}

TEST (ArrangementLibrary, FileFailuresChangeNothing)
{
    testsupport::TempFolder home;
    auto lib = libraryOf ({ "Keep" });

    // Writing into a folder fails: reported, the flag stays, the folder is untouched.
    const auto folder = home.dir().getChildFile ("a folder");
    ASSERT_TRUE (folder.createDirectory());
    // Saving over a directory or to a default File fails, and the flag stays set.
    EXPECT_FALSE (lib.saveFile (folder));
    EXPECT_FALSE (lib.saveFile (juce::File()));
    EXPECT_TRUE (lib.isModified());
    EXPECT_TRUE (folder.isDirectory());

    // A directory is reported like a missing path, and neither load changes the entries.
    EXPECT_EQ (lib.loadFile (folder), ArrangementLibrary::LoadResult::noFile);
    EXPECT_EQ (lib.loadFile (home.dir().getChildFile ("missing.tz5arrlib")), ArrangementLibrary::LoadResult::noFile);
    EXPECT_EQ (names (lib), (std::vector<juce::String> { "Keep" }));

    // A file beyond the size limit is not read at all.
    const auto big = home.dir().getChildFile ("big.tz5arrlib");
    {
        juce::FileOutputStream out (big);
        out.write (number (1).data(), 10);
        out.writeRepeatedByte (0, (size_t) ArrangementLibrary::maxFileSize);
    }
    EXPECT_EQ (lib.loadFile (big), ArrangementLibrary::LoadResult::rejected);
    EXPECT_EQ (names (lib), (std::vector<juce::String> { "Keep" }));
    EXPECT_TRUE (lib.isModified());

    // A short file is read, leaves the list and clears the flag.
    const auto tiny = home.dir().getChildFile ("tiny.tz5arrlib");
    // A count of 2 with no entries leaves the list as it was, the same as parse ignoring it, yet
    // loadFile reports loaded and clears the flag.
    ASSERT_TRUE (tiny.replaceWithData (number (2).data(), 10));
    EXPECT_EQ (lib.loadFile (tiny), ArrangementLibrary::LoadResult::loaded);
    EXPECT_EQ (names (lib), (std::vector<juce::String> { "Keep" }));
    EXPECT_FALSE (lib.isModified());
}

TEST (ArrangementLibrary, EditsSetTheModifiedFlag)
{
    ArrangementLibrary lib;
    lib.loadDefault();
    ASSERT_FALSE (lib.isModified());

    EXPECT_TRUE (lib.rename (1, "Rap"));
    EXPECT_EQ (names (lib), (std::vector<juce::String> { "EDM", "Rap", "Rock" }));
    EXPECT_TRUE (lib.isModified());

    lib.loadDefault();
    // Indices past the end and below zero are refused without setting the flag.
    EXPECT_FALSE (lib.removeItem (3));
    EXPECT_FALSE (lib.removeItem (-1));
    EXPECT_FALSE (lib.isModified());
    EXPECT_TRUE (lib.removeItem (0));
    EXPECT_EQ (names (lib), (std::vector<juce::String> { "Hip Hop", "Rock" }));
    EXPECT_TRUE (lib.isModified());

    // One entry of length 0 followed by two stray bytes; the entry has no name field, so rename
    // refuses it.
    const Bytes emptyEntry = [] { Bytes b = number (1); append (b, number (0)); append (b, { 0, 0 }); return b; }();
    parse (lib, emptyEntry);
    EXPECT_FALSE (lib.rename (0, "No name field"));
}
