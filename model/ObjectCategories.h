#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// The keyboard's fixed category texts: program categories and sub-categories as the pages, strips
// and the category display show them, the display's picture-cell codes, the effect categories and
// the four-character code of every effect type. Pure lookups; any thread may call them.
class ObjectCategories
{
public:
    static constexpr int numFxCategories = 17;       // effect categories 1..17 ("Reverb" .. "EQ")
    static constexpr int numFxTypes = 1501;          // entries of the effect type code table
    static constexpr int fxTypeTableSize = 4 * numFxTypes;

    // Program category byte (read signed) -> name; unknown values as decimal text.
    static juce::String getProgramCategoryName (int code);

    // The category display's own table: as above for 0..13, anything else (14 included) decimal.
    static juce::String getLcdCategoryName (int category);

    static juce::String getProgramSubCategoryName (int category, int kind);
    static juce::String getSubCategoryName (int category, int kind);

    // Picture-cell code of the category display (row = code / 128, column = code % 128).
    static int getCategoryCode (int category, int kind);

    static juce::String getFxCategoryName (int index);

    // The four characters of effect type t's code, blanks included; empty outside the table.
    static juce::String getFxTypeCode (int type);

    // The whole effect type code table, four bytes per type value.
    static const std::array<char, fxTypeTableSize>& getFxTypeCodeTable() noexcept;

    // The effect categories (1..17, at most two) that a four-character code leads to; returns how
    // many were written to categories. Codes with no category give 0.
    static int getFxCategoriesOfCode (const char* code4, int categories[2]) noexcept;

    // Same, by effect type value (0 for type values without a code).
    static int getFxCategoriesOfType (int type, int categories[2]) noexcept;
};
