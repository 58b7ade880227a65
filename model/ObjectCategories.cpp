/*
 * Turns the keyboard's category numbers and effect type values into display texts, display cell
 * codes and effect category lists. Program category and sub-category names come from fixed arrays
 * behind range checks. Unknown values give decimal text or empty text. The effect type code table
 * holds four characters for each of the 1501 type values; it is built once by laying the ranges
 * below over a blank-filled array. The per-type category cache is built once from that table
 * through getFxCategoriesOfCode, so getFxCategoriesOfType relies on both of them; each cache is a
 * function-local static filled on its first call.
 */
#include "model/ObjectCategories.h"

#include <cstring>

namespace
{
    // Indexed directly by the program category code 0..14; entry 0 is the dashed text for no
    // category. getLcdCategoryName reads only 0..13 of it.
    constexpr const char* programCategoryNames[] =
    {
        "-----------", "PIANO", "E. PIANO", "CLAV", "ORGAN", "STRINGS", "PAD", "SYNTH",
        "BRASS / WIND", "ENSEMBLE", "HYBRID", "GUITAR / BASS", "DRUM / PERC", "MISC", "FM"
    };

    // Sub-category names by category 1..4 and kind 1..4 (empty where the keyboard has none).
    constexpr const char* pianoToOrganKinds[4][4] =
    {
        { "German", "Japanese", "Triple", "" },
        { "77 Rhodes", "73 Rhodes", "Wurly", "" },
        { "Clavier", "Harpsichord", "Celeste", "" },
        { "B3", "Farsifa", "Vox", "Pipe" }
    };

    // Indices 1..17 line up with FxCategory below (1 "Reverb" .. 17 "EQ"). Indices 18..20 are
    // empty strings, so getFxCategoryName gives empty text for them and decimal text only from 21
    // on.
    constexpr const char* fxCategoryNames[] =
    {
        "------", "Reverb", "Chorus", "Flanger", "Phaser", "Tremolo", "Panner", "Organ", "Delay",
        "Echo", "Distortion", "Compressor", "Enhancer", "Filter", "Drums", "Pitcher", "Guitar", "EQ",
        "", "", ""
    };

    // Numbering starts at 1 so that 0 can mean "no second category" in codeCategories. Each value
    // is also the index of its name in fxCategoryNames.
    enum FxCategory
    {
        reverb = 1, chorus, flanger, phaser, tremolo, panner, organ, delay, echo, distortion,
        compressor, enhancer, filter, drums, pitcher, guitar, eq
    };

    // An inclusive run of type values first..last that share one code. Only the four characters
    // are copied, never the terminator, and every last here is below numFxTypes, so each run lands
    // inside the table.
    struct FxTypeRange { int first, last; char code[5]; };

    // The non-blank entries of the effect type code table; every other type value is four blanks.
    constexpr FxTypeRange fxTypeRanges[] =
    {
        { 1, 2, "Rvrb" }, { 3, 3, "GRvb" }, { 4, 15, "Rvrb" }, { 50, 52, "RvCm" }, { 53, 55, "Vocl" },
        { 56, 56, "RvCm" }, { 100, 103, "Lvrb" }, { 104, 104, "GLvb" }, { 105, 106, "DlyR" },
        { 150, 156, "Dly " }, { 170, 174, "Dly " }, { 190, 192, "Dly " }, { 200, 203, "Chor" },
        { 225, 227, "Flng" }, { 250, 251, "Phsr" }, { 253, 259, "Phsr" }, { 270, 272, "Trem" },
        { 275, 278, "Pan " }, { 280, 282, "Ster" }, { 284, 284, "Filt" }, { 285, 285, "Guit" },
        { 290, 296, "QD7 " }, { 297, 297, "Roto" }, { 298, 298, "QD7a" }, { 299, 299, "QD7b" },
        { 300, 305, "Dist" }, { 306, 307, "Shpr" }, { 308, 308, "QntA" }, { 309, 309, "QntF" },
        { 310, 316, "Guit" }, { 317, 317, "DstC" }, { 318, 318, "DstF" }, { 319, 319, "DstC" },
        { 320, 320, "DstF" }, { 321, 321, "FShp" }, { 322, 322, "ShpR" }, { 323, 323, "Dist" },
        { 327, 327, "Guit" }, { 330, 337, "Cmpr" }, { 340, 340, "Expd" }, { 341, 342, "CmpX" },
        { 343, 344, "Gate" }, { 345, 345, "Cmpr" }, { 347, 348, "Cmpr" }, { 350, 354, "EQ  " },
        { 360, 368, "Filt" }, { 370, 371, "Enhc" }, { 372, 373, "Stim" }, { 374, 375, "Expd" },
        { 380, 380, "RMod" }, { 381, 382, "Pchr" }, { 383, 383, "PchR" }, { 384, 384, "FPch" },
        { 385, 386, "Freq" }, { 387, 387, "PLFO" }, { 388, 389, "Mod " }, { 390, 390, "Kaos" },
        { 392, 396, "Snth" }, { 400, 402, "CDly" }, { 403, 403, "CDRv" }, { 404, 404, "CRvb" },
        { 405, 407, "CDly" }, { 408, 408, "CDRv" }, { 409, 412, "PchC" }, { 420, 422, "CDly" },
        { 423, 423, "CDRv" }, { 425, 427, "CDly" }, { 428, 428, "CDRv" }, { 429, 430, "PchC" },
        { 450, 452, "FDly" }, { 453, 453, "FDRv" }, { 454, 454, "FRvb" }, { 455, 457, "FDly" },
        { 458, 458, "FDRv" }, { 459, 461, "PchF" }, { 470, 472, "FDly" }, { 473, 473, "FDRv" },
        { 475, 477, "FDly" }, { 478, 478, "FDRv" }, { 479, 480, "PchF" }, { 498, 499, "Util" },
        { 500, 502, "TDst" }, { 580, 580, "QD7a" }, { 600, 600, "Reso" }
    };

    // Maps one four-character code to its categories. first is never 0 in the table below; second
    // is 0 when the code has only one category.
    struct CodeCategories { char code[5]; int first, second; };

    // Which preset lists a slot's code puts its chain in (0: no second list). "Echo" and "Drums"
    // have no code of their own.
    constexpr CodeCategories codeCategories[] =
    {
        { "Rvrb", reverb, 0 }, { "GRvb", reverb, 0 }, { "Lvrb", reverb, 0 }, { "RMod", reverb, 0 },
        { "CRvb", chorus, reverb }, { "CDRv", chorus, reverb },
        { "DlyR", reverb, delay },
        { "FRvb", flanger, reverb }, { "FDRv", flanger, reverb },
        { "RvCm", reverb, compressor },
        { "Chor", chorus, 0 },
        { "CDly", chorus, delay },
        { "PchC", pitcher, chorus }, { "Pchr", pitcher, chorus },
        { "DstC", distortion, chorus },
        { "Flng", flanger, 0 }, { "PchF", flanger, 0 }, { "FShp", flanger, 0 },
        { "Phsr", phaser, 0 }, { "PLFO", phaser, 0 },
        { "Trem", tremolo, 0 },
        { "Pan ", panner, 0 }, { "Ster", panner, 0 },
        { "QD7 ", organ, 0 }, { "QD7a", organ, 0 }, { "QD7b", organ, 0 },
        { "Dly ", delay, 0 }, { "FDly", delay, 0 },
        { "Dist", distortion, 0 }, { "Kaos", distortion, 0 },
        { "Cmpr", compressor, 0 }, { "CmpX", compressor, 0 },
        { "Enhc", enhancer, 0 },
        { "Filt", filter, 0 },
        { "Freq", pitcher, 0 },
        { "GLvb", guitar, 0 }, { "Guit", guitar, 0 },
        { "EQ  ", eq, 0 }
    };

    // Expands fxTypeRanges into a flat table where type t owns bytes 4t..4t+3; for example { 105,
    // 106, "DlyR" } fills bytes 420..427.
    std::array<char, ObjectCategories::fxTypeTableSize> buildFxTypeTable()
    {
        std::array<char, ObjectCategories::fxTypeTableSize> table;
        // The blank fill is what every unlisted type value reads as. Four blanks match no entry of
        // codeCategories, so those types get no category.
        table.fill (' ');
        // memcpy copies exactly four bytes, so the table has no terminators and entries stay back
        // to back for the 4 * type arithmetic.
        for (const auto& r : fxTypeRanges)
            for (int t = r.first; t <= r.last; ++t)
                std::memcpy (table.data() + 4 * t, r.code, 4);
        return table;
    }

    // Per type value: how many categories and which, resolved once from the two tables above.
    struct TypeCategories { uint8_t count = 0; uint8_t category[2] {}; };

    // Resolves every type value once so that later lookups are a plain index. Type 403, whose code
    // is "CDRv", ends up with count 2 and categories { chorus, reverb } = { 2, 1 }. Category
    // numbers go up to 17, so uint8_t holds them.
    std::array<TypeCategories, ObjectCategories::numFxTypes> buildTypeCategories()
    {
        std::array<TypeCategories, ObjectCategories::numFxTypes> result {};
        const auto& table = ObjectCategories::getFxTypeCodeTable();
        for (int t = 0; t < ObjectCategories::numFxTypes; ++t)
        {
            // Only the first n entries are read back, so the zero start just keeps the array
            // defined.
            int categories[2] {};
            const int n = ObjectCategories::getFxCategoriesOfCode (table.data() + 4 * t, categories);
            result[(size_t) t].count = (uint8_t) n;
            for (int i = 0; i < n; ++i)
                result[(size_t) t].category[i] = (uint8_t) categories[i];
        }
        return result;
    }
}

juce::String ObjectCategories::getProgramCategoryName (int code)
{
    // Values 0..14 give their name; anything else, -1 included, gives decimal text such as "-1".
    if (code >= 0 && code < (int) std::size (programCategoryNames))
        return programCategoryNames[code];
    return juce::String (code);
}

juce::String ObjectCategories::getLcdCategoryName (int category)
{
    // 14 is left out here, so this display shows "14" where getProgramCategoryName shows "FM".
    if (category >= 0 && category <= 13)
        return programCategoryNames[category];
    return juce::String (category);
}

juce::String ObjectCategories::getProgramSubCategoryName (int category, int kind)
{
    // For categories 1..3, kind 4 reads the empty fourth column and so returns empty text.
    if (category >= 1 && category <= 4 && kind >= 1 && kind <= 4)
        return pianoToOrganKinds[category - 1][kind - 1];
    // Category 11 is "GUITAR / BASS" and 12 is "DRUM / PERC" in programCategoryNames; other kinds
    // of these categories, and every other category, fall through to empty text.
    if (category == 11 && (kind == 1 || kind == 2))
        return kind == 1 ? "Acoustic" : "Electric";
    if (category == 12 && (kind == 1 || kind == 2))
        return kind == 1 ? "Drum" : "Perc";
    return {};
}

juce::String ObjectCategories::getSubCategoryName (int category, int kind)
{
    // Differs from getProgramSubCategoryName above 4: categories 11 and 12 give empty text here,
    // while 13 and 14 give "Acoustic"/"Electric" for kinds 1 and 2.
    if (category >= 1 && category <= 4)
        return getProgramSubCategoryName (category, kind);
    if ((category == 13 || category == 14) && (kind == 1 || kind == 2))
        return kind == 1 ? "Acoustic" : "Electric";
    return {};
}

int ObjectCategories::getCategoryCode (int category, int kind)
{
    // Each result is row * 128 + column. Category 1 kind 2 gives 129 (row 1, column 1), while
    // category 2 puts kind 1 in column 1 (257) and anything else in column 0 (256).
    switch (category)
    {
        case 0:  return 0;
        // Any kind other than 2..4, including 0 and 1, gives the base cell 128.
        case 1:  return kind == 2 ? 129 : kind == 3 ? 130 : kind == 4 ? 131 : 128;
        case 2:  return kind == 1 ? 257 : kind == 2 ? 258 : kind == 3 ? 259 : 256;
        case 3:  return kind == 2 ? 385 : 384;
        case 4:  return kind == 2 ? 513 : kind == 3 ? 514 : kind == 4 ? 515 : 512;
        case 5:  return kind == 1 ? 1153 : 1152;
        case 6:  return 768;
        // Here kind selects the row, not the column: 640 is row 5, 1024 is row 8 and the fallback
        // 896 is row 7, all in column 0.
        case 7:  return kind == 2 ? 640 : kind == 3 ? 1024 : 896;
        case 8:  return 1280;
        case 9:  return 1536;
        case 10: return 2432;
        case 11: return kind == 2 ? 1792 : 1664;
        case 12: return kind == 2 ? 2048 : 1920;
        case 13: return 2560;
        // For category 14 and up and for negative categories the row is the category itself and
        // the column is the raw kind.
        default: return category * 128 + kind;
    }
}

juce::String ObjectCategories::getFxCategoryName (int index)
{
    if (index >= 0 && index < (int) std::size (fxCategoryNames))
        return fxCategoryNames[index];
    return juce::String (index);
}

const std::array<char, ObjectCategories::fxTypeTableSize>& ObjectCategories::getFxTypeCodeTable() noexcept
{
    // A function-local static is built once, on the first call, and C++ guarantees that this first
    // build is not run twice when threads race.
    static const auto table = buildFxTypeTable();
    return table;
}

juce::String ObjectCategories::getFxTypeCode (int type)
{
    if (type < 0 || type >= numFxTypes)
        return {};
    // Always four characters, blanks included: type 150 gives "Dly " and an unlisted type gives
    // four blanks.
    return juce::String (getFxTypeCodeTable().data() + 4 * type, 4);
}

// Linear search comparing exactly four bytes, so code4 needs no terminator but must have four
// readable bytes. The first match wins. categories[1] is written only when the code has a second
// category. Codes such as "Vocl", "Gate", "Util" or "Reso" are not in codeCategories and return 0
// without writing anything.
int ObjectCategories::getFxCategoriesOfCode (const char* code4, int categories[2]) noexcept
{
    for (const auto& c : codeCategories)
    {
        if (std::memcmp (c.code, code4, 4) == 0)
        {
            categories[0] = c.first;
            if (c.second == 0)
                return 1;
            categories[1] = c.second;
            return 2;
        }
    }
    return 0;
}

int ObjectCategories::getFxCategoriesOfType (int type, int categories[2]) noexcept
{
    // The cache is built before the range check, so even an out-of-range first call builds it.
    // Building it reads getFxTypeCodeTable, which is built first if needed.
    static const auto byType = buildTypeCategories();
    // Out-of-range types return 0 and leave categories untouched.
    if (type < 0 || type >= numFxTypes)
        return 0;
    const auto& entry = byType[(size_t) type];
    for (int i = 0; i < entry.count; ++i)
        categories[i] = entry.category[i];
    return entry.count;
}
