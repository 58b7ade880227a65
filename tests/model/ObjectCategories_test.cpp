/*
 * Checks the static category tables of ObjectCategories and the effect-preset index built by
 * FxPresetCategoryTable. The first tests walk every category, subcategory and effect type inside
 * and just outside the table ranges. They compare names, display codes and four-character type
 * codes against literal expectations. The code-to-category lookup is then checked against the
 * per-type lookup over all types. A fake chain source feeds FxPresetCategoryTable to show which
 * chains land in which category, how often, and that the table is built on the first query and
 * never again.
 */
#include <gtest/gtest.h>

#include "model/FxPresetCategoryTable.h"
#include "model/ObjectCategories.h"

#include <map>
#include <vector>

// Fifteen names cover indices 0 to 14; every value outside that range, up to INT_MAX, falls back
// to its decimal text in both lookups.
TEST (ObjectCategories, ProgramAndDisplayCategoryNames)
{
    const char* names[] = { "-----------", "PIANO", "E. PIANO", "CLAV", "ORGAN", "STRINGS", "PAD", "SYNTH",
                            "BRASS / WIND", "ENSEMBLE", "HYBRID", "GUITAR / BASS", "DRUM / PERC", "MISC", "FM" };
    for (int c = 0; c <= 14; ++c)
    {
        EXPECT_EQ (ObjectCategories::getProgramCategoryName (c), names[c]) << c;
        // The display name of 14 is the text "14" rather than "FM"; every other index agrees with
        // the program names.
        EXPECT_EQ (ObjectCategories::getLcdCategoryName (c), c == 14 ? juce::String ("14") : juce::String (names[c])) << c;
    }
    for (int c : { -128, -1, 15, 127, 2147483647 })
    {
        EXPECT_EQ (ObjectCategories::getProgramCategoryName (c), juce::String (c));
        EXPECT_EQ (ObjectCategories::getLcdCategoryName (c), juce::String (c));
    }
}

// Program subcategory names exist for categories 1–4, 11 and 12, and display names share only the
// 1–4 rows. Categories 13 and 14 get "Acoustic"/"Electric" for display alone. Every other pair,
// including kind 0 and kinds above 4, must give an empty string.
TEST (ObjectCategories, SubCategoryNames)
{
    struct Row { int category; const char* kinds[4]; };
    const Row program[] = {
        { 1, { "German", "Japanese", "Triple", "" } },
        { 2, { "77 Rhodes", "73 Rhodes", "Wurly", "" } },
        { 3, { "Clavier", "Harpsichord", "Celeste", "" } },
        { 4, { "B3", "Farsifa", "Vox", "Pipe" } },
        { 11, { "Acoustic", "Electric", "", "" } },
        { 12, { "Drum", "Perc", "", "" } },
    };
    std::map<std::pair<int, int>, juce::String> expectedProgram, expectedDisplay;
    for (const auto& row : program)
        for (int k = 1; k <= 4; ++k)
        {
            // Empty kinds such as category 1 kind 4 still get an entry holding "", which compares
            // the same as a missing one.
            expectedProgram[{ row.category, k }] = row.kinds[k - 1];
            if (row.category <= 4)
                expectedDisplay[{ row.category, k }] = row.kinds[k - 1];
        }
    // Categories 11 and 12 thus have program subnames but no display subnames, and 13 and 14 the
    // reverse.
    for (int c : { 13, 14 })
    {
        expectedDisplay[{ c, 1 }] = "Acoustic";
        expectedDisplay[{ c, 2 }] = "Electric";
    }

    // The sweep runs past both ends, so categories -2, 15 and 16 and kinds -1, 0, 5 and 6 exercise
    // the out-of-range paths.
    for (int c = -2; c <= 16; ++c)
        for (int k = -1; k <= 6; ++k)
        {
            const auto p = expectedProgram.find ({ c, k });
            const auto d = expectedDisplay.find ({ c, k });
            EXPECT_EQ (ObjectCategories::getProgramSubCategoryName (c, k), p != expectedProgram.end() ? p->second : "") << c << "/" << k;
            EXPECT_EQ (ObjectCategories::getSubCategoryName (c, k), d != expectedDisplay.end() ? d->second : "") << c << "/" << k;
        }
}

// Expected codes sit on multiples of 128 plus a subcategory offset where the kind is valid:
// category 1 kind 3 gives 128 + 2 = 130, while kind 0 or 5 falls back to the base 128. Some
// categories pick a different base per kind, as 7 does with 896, 640 and 1024. Unlisted pairs give
// plain arithmetic: category 14 kind 3 gives 1792 + 3 = 1795, and -1 kind 5 gives -128 + 5 = -123.
TEST (ObjectCategories, CategoryDisplayCodes)
{
    struct Case { int category, kind, code; };
    const Case cases[] = {
        { 0, 0, 0 }, { 0, 3, 0 },
        { 1, 0, 128 }, { 1, 1, 128 }, { 1, 2, 129 }, { 1, 3, 130 }, { 1, 4, 131 }, { 1, 5, 128 },
        { 2, 0, 256 }, { 2, 1, 257 }, { 2, 2, 258 }, { 2, 3, 259 }, { 2, 4, 256 },
        { 3, 1, 384 }, { 3, 2, 385 }, { 3, 3, 384 },
        { 4, 1, 512 }, { 4, 2, 513 }, { 4, 3, 514 }, { 4, 4, 515 }, { 4, 5, 512 },
        { 5, 0, 1152 }, { 5, 1, 1153 }, { 5, 2, 1152 },
        { 6, 3, 768 },
        { 7, 1, 896 }, { 7, 2, 640 }, { 7, 3, 1024 }, { 7, 4, 896 },
        { 8, 2, 1280 }, { 9, 2, 1536 }, { 10, 2, 2432 },
        { 11, 1, 1664 }, { 11, 2, 1792 }, { 11, 3, 1664 },
        { 12, 1, 1920 }, { 12, 2, 2048 }, { 12, 0, 1920 },
        { 13, 2, 2560 },
        { 14, 3, 1795 }, { 15, 0, 1920 }, { -1, 5, -123 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ObjectCategories::getCategoryCode (c.category, c.kind), c.code) << c.category << "/" << c.kind;
}

// Indices 0 to 17 are named and 18 to 20 exist but are blank; only values outside 0 to 20 fall
// back to their number.
TEST (ObjectCategories, EffectCategoryNames)
{
    const char* names[] = { "------", "Reverb", "Chorus", "Flanger", "Phaser", "Tremolo", "Panner", "Organ",
                            "Delay", "Echo", "Distortion", "Compressor", "Enhancer", "Filter", "Drums", "Pitcher",
                            "Guitar", "EQ", "", "", "" };
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ (ObjectCategories::getFxCategoryName (i), names[i]) << i;
    EXPECT_EQ (ObjectCategories::getFxCategoryName (21), "21");
    EXPECT_EQ (ObjectCategories::getFxCategoryName (-1), "-1");
}

// Each range expands into one expected code per type. Types 0 to 1500 outside all ranges read as
// four blanks, and anything beyond that table reads as an empty string.
TEST (ObjectCategories, EffectTypeCodeTable)
{
    struct Range { int first, last; const char* code; };
    const Range nonBlank[] = {
        { 1, 2, "Rvrb" }, { 3, 3, "GRvb" }, { 4, 15, "Rvrb" }, { 50, 52, "RvCm" }, { 53, 55, "Vocl" },
        { 56, 56, "RvCm" }, { 100, 103, "Lvrb" }, { 104, 104, "GLvb" }, { 105, 106, "DlyR" }, { 150, 156, "Dly " },
        { 170, 174, "Dly " }, { 190, 192, "Dly " }, { 200, 203, "Chor" }, { 225, 227, "Flng" }, { 250, 251, "Phsr" },
        { 253, 259, "Phsr" }, { 270, 272, "Trem" }, { 275, 278, "Pan " }, { 280, 282, "Ster" }, { 284, 284, "Filt" },
        { 285, 285, "Guit" }, { 290, 296, "QD7 " }, { 297, 297, "Roto" }, { 298, 298, "QD7a" }, { 299, 299, "QD7b" },
        { 300, 305, "Dist" }, { 306, 307, "Shpr" }, { 308, 308, "QntA" }, { 309, 309, "QntF" }, { 310, 316, "Guit" },
        { 317, 317, "DstC" }, { 318, 318, "DstF" }, { 319, 319, "DstC" }, { 320, 320, "DstF" }, { 321, 321, "FShp" },
        { 322, 322, "ShpR" }, { 323, 323, "Dist" }, { 327, 327, "Guit" }, { 330, 337, "Cmpr" }, { 340, 340, "Expd" },
        { 341, 342, "CmpX" }, { 343, 344, "Gate" }, { 345, 345, "Cmpr" }, { 347, 348, "Cmpr" }, { 350, 354, "EQ  " },
        { 360, 368, "Filt" }, { 370, 371, "Enhc" }, { 372, 373, "Stim" }, { 374, 375, "Expd" }, { 380, 380, "RMod" },
        { 381, 382, "Pchr" }, { 383, 383, "PchR" }, { 384, 384, "FPch" }, { 385, 386, "Freq" }, { 387, 387, "PLFO" },
        { 388, 389, "Mod " }, { 390, 390, "Kaos" }, { 392, 396, "Snth" }, { 400, 402, "CDly" }, { 403, 403, "CDRv" },
        { 404, 404, "CRvb" }, { 405, 407, "CDly" }, { 408, 408, "CDRv" }, { 409, 412, "PchC" }, { 420, 422, "CDly" },
        { 423, 423, "CDRv" }, { 425, 427, "CDly" }, { 428, 428, "CDRv" }, { 429, 430, "PchC" }, { 450, 452, "FDly" },
        { 453, 453, "FDRv" }, { 454, 454, "FRvb" }, { 455, 457, "FDly" }, { 458, 458, "FDRv" }, { 459, 461, "PchF" },
        { 470, 472, "FDly" }, { 473, 473, "FDRv" }, { 475, 477, "FDly" }, { 478, 478, "FDRv" }, { 479, 480, "PchF" },
        { 498, 499, "Util" }, { 500, 502, "TDst" }, { 580, 580, "QD7a" }, { 600, 600, "Reso" },
    };
    // Keyed by type, so overlapping ranges would merge rather than count twice.
    std::map<int, juce::String> expected;
    for (const auto& r : nonBlank)
        for (int t = r.first; t <= r.last; ++t)
            expected[t] = r.code;

    int blanks = 0;
    for (int t = 0; t < 1501; ++t)
    {
        const auto it = expected.find (t);
        const juce::String want = it != expected.end() ? it->second : juce::String ("    ");
        blanks += it == expected.end();
        EXPECT_EQ (ObjectCategories::getFxTypeCode (t), want) << t;
    }
    // 1501 types minus 1290 blanks leaves 211 coded types, the total the ranges above cover; a gap
    // or overlap in the ranges changes this count.
    EXPECT_EQ (blanks, 1290);
    // The raw table holds four characters per type: 1501 × 4 = 6004.
    EXPECT_EQ (ObjectCategories::getFxTypeCodeTable().size(), 6004u);
    EXPECT_EQ (ObjectCategories::getFxTypeCode (1501), "");
    EXPECT_EQ (ObjectCategories::getFxTypeCode (-1), "");
}

// A code yields at most two category indices, in a fixed order, so "CRvb" gives Chorus then Reverb
// but "DlyR" gives Reverb then Delay. Matching is exact: lowercase "rvrb" and the two-letter "EQ"
// find nothing. Codes such as "Snth" that occur in the type table map to no category.
TEST (ObjectCategories, EffectCodesToCategories)
{
    const std::map<juce::String, std::vector<juce::String>> expected = {
        { "Rvrb", { "Reverb" } }, { "GRvb", { "Reverb" } }, { "Lvrb", { "Reverb" } }, { "RMod", { "Reverb" } },
        { "CRvb", { "Chorus", "Reverb" } }, { "CDRv", { "Chorus", "Reverb" } },
        { "DlyR", { "Reverb", "Delay" } },
        { "FRvb", { "Flanger", "Reverb" } }, { "FDRv", { "Flanger", "Reverb" } },
        { "RvCm", { "Reverb", "Compressor" } },
        { "Chor", { "Chorus" } }, { "CDly", { "Chorus", "Delay" } },
        { "PchC", { "Pitcher", "Chorus" } }, { "Pchr", { "Pitcher", "Chorus" } },
        { "DstC", { "Distortion", "Chorus" } },
        { "Flng", { "Flanger" } }, { "PchF", { "Flanger" } }, { "FShp", { "Flanger" } },
        { "Phsr", { "Phaser" } }, { "PLFO", { "Phaser" } }, { "Trem", { "Tremolo" } },
        { "Pan ", { "Panner" } }, { "Ster", { "Panner" } },
        { "QD7 ", { "Organ" } }, { "QD7a", { "Organ" } }, { "QD7b", { "Organ" } },
        { "Dly ", { "Delay" } }, { "FDly", { "Delay" } }, { "Dist", { "Distortion" } }, { "Kaos", { "Distortion" } },
        { "Cmpr", { "Compressor" } }, { "CmpX", { "Compressor" } }, { "Enhc", { "Enhancer" } },
        { "Filt", { "Filter" } }, { "Freq", { "Pitcher" } }, { "GLvb", { "Guitar" } }, { "Guit", { "Guitar" } },
        { "EQ  ", { "EQ" } },
        // Codes of the type table that lead nowhere.
        { "    ", {} }, { "Snth", {} }, { "Roto", {} }, { "PchR", {} }, { "Vocl", {} }, { "Util", {} },
        { "Gate", {} }, { "Expd", {} }, { "Reso", {} }, { "rvrb", {} }, { "EQ", {} },
    };

    for (const auto& [code, names] : expected)
    {
        const auto padded = code.paddedRight ('\0', 4);
        int categories[2] {};
        // Returns how many of the two slots it filled; only that many are read back.
        const int n = ObjectCategories::getFxCategoriesOfCode (padded.toRawUTF8(), categories);
        std::vector<juce::String> got;
        for (int i = 0; i < n; ++i)
            got.push_back (ObjectCategories::getFxCategoryName (categories[i]));
        EXPECT_EQ (got, names) << code;
    }

    // The per-type lookup agrees with the code table.
    for (int t = -1; t <= 1501; ++t)
    {
        // Types -1 and 1501 have an empty code, so the code lookup is skipped and the per-type
        // lookup must report zero categories for them.
        int byType[2] {}, byCode[2] {};
        const auto code = ObjectCategories::getFxTypeCode (t);
        const int n = ObjectCategories::getFxCategoriesOfType (t, byType);
        const int m = code.isEmpty() ? 0 : ObjectCategories::getFxCategoriesOfCode (code.toRawUTF8(), byCode);
        // ASSERT ends the test at the first count mismatch, so the per-slot comparison only runs
        // when both sides filled the same number of slots.
        ASSERT_EQ (n, m) << t;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (byType[i], byCode[i]) << t;
    }
}

//======================================================================================================
namespace
{
    // An effect-chain bank in memory: each chain's slot count and slot types, as its index reads them.
    class FakeChains : public FxPresetCategoryTable::ChainSource
    {
    public:
        // An id counts as present only if add was called for it.
        bool hasObject (int id) const override   { return chains.count (id) > 0; }

        // Every call is counted, even for ids never added; an unknown id returns a default Slots.
        Slots indexSlots (int id) override
        {
            ++indexed;
            const auto it = chains.find (id);
            return it != chains.end() ? it->second : Slots {};
        }

        // The slot count comes from the vector length. The three-argument overload sets it
        // independently, to give counts that disagree with the list, such as 0 or -128.
        void add (int id, std::vector<int> types)              { chains[id] = { (int) types.size(), types }; }
        void add (int id, int count, std::vector<int> types)   { chains[id] = { count, types }; }

        std::map<int, Slots> chains;
        // Number of indexSlots calls; the last test compares it before and after a later query to
        // show the bank is read only while building.
        int indexed = 0;
    };
}

// Expected lists are ascending by id and repeat an id once per matching slot. Id 5 with two reverb
// slots appears twice, and id 8 with fifteen appears fifteen times, while id 7 with sixteen slots
// is left out. Id 12 lands in Chorus, Reverb and EQ through its CDRv and EQ slots; its types 1501
// and 65535 have no code and add nothing.
TEST (FxPresetCategoryTable, ChainsSortedIntoCategoriesOnce)
{
    FakeChains bank;
    bank.add (0, { 290 });                                  // Organ: id 0 is visited
    bank.add (3, { 400 });                                  // CDly: Chorus and Delay
    bank.add (5, { 1, 4 });                                 // two reverb slots
    bank.add (6, { 0, 392 });                               // blanks and Snth: nowhere
    bank.add (7, std::vector<int> (16, 1));                 // 16 slots: not a chain
    bank.add (8, std::vector<int> (15, 1));                 // 15 slots: fifteen times
    bank.add (9, 0, {});                                    // no slot marker
    bank.add (10, -128, { 1 });                             // count byte 0x80, read signed
    bank.add (12, { 403, 350, 1501, 65535 });               // CDRv, EQ, then types without a code
    bank.add (8119, { 200 });
    bank.add (8120, { 200 });                               // beyond the visited ids

    FxPresetCategoryTable table;
    // The table builds lazily; before the first query nothing has been read.
    EXPECT_FALSE (table.isBuilt());

    using Ids = juce::Array<int>;
    EXPECT_EQ (table.getPresetsOfCategory ("Reverb", bank), Ids ({ 5, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 12 }));
    EXPECT_TRUE (table.isBuilt());
    // Id 8119 is included but 8120 is not, so the build visits ids only up to 8119.
    EXPECT_EQ (table.getPresetsOfCategory ("Chorus", bank), Ids ({ 3, 12, 8119 }));
    EXPECT_EQ (table.getPresetsOfCategory ("Delay", bank), Ids ({ 3 }));
    EXPECT_EQ (table.getPresetsOfCategory ("Organ", bank), Ids ({ 0 }));
    EXPECT_EQ (table.getPresetsOfCategory ("EQ", bank), Ids ({ 12 }));
    // Category names match exactly: "reverb" differs from "Reverb", and category 0's dash name and
    // the empty string select nothing. Flanger is empty because no chain here has a flanger code.
    for (const char* name : { "Echo", "Drums", "reverb", "------", "", "Flanger" })
        EXPECT_TRUE (table.getPresetsOfCategory (name, bank).isEmpty()) << name;

    // Built once: chains that arrive later do not appear, and the bank is not read again.
    const int indexedOnce = bank.indexed;
    // Added after the build, so it must not appear in the Chorus list below.
    bank.add (20, { 200 });
    EXPECT_EQ (table.getPresetsOfCategory ("Chorus", bank), Ids ({ 3, 12, 8119 }));
    EXPECT_EQ (bank.indexed, indexedOnce);
}
