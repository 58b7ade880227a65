#pragma once

#include <juce_core/juce_core.h>
#include <vector>
#include "model/ByteView.h"

// The program image layout as far as this system reads it. The program edit and the program bank
// both read through here, so the two can never disagree on where a field lies.
struct ProgramImage
{
    static constexpr int commonStart = 25;
    static constexpr int commonSize = 133;
    static constexpr int categoryOffset = 30;
    static constexpr int subCategoryOffset = 31;
    static constexpr int layerCountOffset = 60;
    static constexpr int organMarkerOffset = 157;
    static constexpr int vptBase = 250;
    static constexpr int layerSize = 318;

    // Byte 60 as a signed number; 0 for an image of 60 bytes or fewer.
    static int layerCount (ByteView image) noexcept;

    // Every layer count, 32 included, places the virtual parameter area right after its layers at
    // 250 + 318 * L. -1 (no area) for a negative count or a start outside the image.
    static int64_t vptAreaStart (ByteView image) noexcept;
    static int64_t vptAreaSize (ByteView image) noexcept;

    // The assignment block right after the area: 4 + 4 * its 16-bit count, cut at the image's end;
    // 0 when the program has no area or the block would start outside the image.
    static int64_t postVptBlockStart (ByteView image) noexcept;
    static int64_t postVptBlockSize (ByteView image) noexcept;

    static std::vector<uint8_t> vptArea (ByteView image);
    static std::vector<uint8_t> postVptBlock (ByteView image);

    // What the views show of a program, by the banks' rules, so that every page shows the same: the
    // name (bytes that are 0 or 0x80-0xFF left out) only of an image the banks name (longer than 24
    // bytes, ObjectBankStore::isNamed), the category only from a byte the image holds, else 0.
    static juce::String nameText (ByteView image);
    static int category (ByteView image) noexcept   { return image.s8 (categoryOffset); }
    static bool isOrganProgram (ByteView image) noexcept  { return image.u8 (organMarkerOffset) == 'x'; }
    static juce::String architectureName (ByteView image) { return isOrganProgram (image) ? "QD7" : "IRBE"; }
    static std::vector<uint8_t> commonBlock (ByteView image);
};
