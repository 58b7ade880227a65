#pragma once

#include <juce_graphics/juce_graphics.h>

// The library manager's own artwork, drawn once from code and kept in the image cache: the button
// body (200 x 48) and its right end cap (10 x 48), the list's scrollbar thumb (25 x 43) and the
// sheet of program category icons (1054 x 126, cells of 50 x 25).
namespace LibraryArtwork
{
    juce::Image buttonBody();
    juce::Image buttonCap();
    juce::Image scrollThumb();
    juce::Image categorySheet();

    // The sheet cell of a program category and sub-category: (column, row).
    juce::Point<int> categoryCell (int category, int subCategory) noexcept;
}
