/*
 * Reads program fields through ByteView at fixed offsets. The layer count at byte 60 places the
 * virtual parameter area, ControlEntryBlock gives that area's size, and the assignment block
 * begins where the area ends. Each start function returns -1 and each size function returns 0 when
 * its block cannot be placed, and the two copy helpers pass these start and size pairs straight to
 * ByteView::copy.
 */
#include "model/ProgramImage.h"
#include "model/ControlEntryBlock.h"
#include "model/ObjectBankStore.h"

int ProgramImage::layerCount (ByteView image) noexcept
{
    // Byte 60 exists only when the image is longer than 60 bytes; a shorter image counts as having
    // no layers.
    return image.size > (size_t) layerCountOffset ? image.s8 (layerCountOffset) : 0;
}

int64_t ProgramImage::vptAreaStart (ByteView image) noexcept
{
    const int layers = layerCount (image);
    if (layers < 0)
        return -1;
    // Each layer takes 318 bytes after byte 250, so two layers put the area at 250 + 636 = 886.
    const int64_t start = vptBase + (int64_t) layerSize * layers;
    return image.holds (start) ? start : -1;
}

int64_t ProgramImage::vptAreaSize (ByteView image) noexcept
{
    const auto start = vptAreaStart (image);
    return start < 0 ? 0 : ControlEntryBlock::sizeAt (image, start);
}

int64_t ProgramImage::postVptBlockStart (ByteView image) noexcept
{
    const auto start = vptAreaStart (image);
    if (start < 0)
        return -1;
    // The assignment block starts right after the area, so its start rests on the area's size from
    // ControlEntryBlock.
    const auto pos = start + ControlEntryBlock::sizeAt (image, start);
    return image.holds (pos) ? pos : -1;
}

int64_t ProgramImage::postVptBlockSize (ByteView image) noexcept
{
    const auto pos = postVptBlockStart (image);
    if (pos < 0)
        return 0;
    // A 4-byte header whose 16-bit count sits at offset 2, then 4 bytes per entry: a count of 3
    // gives 16 bytes, cut to what remains of the image.
    const int64_t size = 4 + 4 * (int64_t) image.u16 (pos + 2);
    return std::min (size, (int64_t) image.size - pos);
}

std::vector<uint8_t> ProgramImage::vptArea (ByteView image)
{
    return image.copy (vptAreaStart (image), vptAreaSize (image));
}

std::vector<uint8_t> ProgramImage::postVptBlock (ByteView image)
{
    return image.copy (postVptBlockStart (image), postVptBlockSize (image));
}

juce::String ProgramImage::nameText (ByteView image)
{
    if (! ObjectBankStore::isNamed (image.size))
        return {};
    juce::String text;
    for (int i = 0; i < ObjectBankStore::nameLength; ++i)
    {
        const int v = image.u8 (i);
        // Zero bytes and bytes 0x80 and above are skipped rather than ending the name, so the
        // remaining characters close up.
        if (v != 0 && v < 0x80)
            text += juce::String::charToString ((juce::juce_wchar) v);
    }
    return text;
}

std::vector<uint8_t> ProgramImage::commonBlock (ByteView image)
{
    std::vector<uint8_t> block ((size_t) commonSize);
    for (int k = 0; k < commonSize; ++k)
        block[(size_t) k] = (uint8_t) image.u8 (commonStart + k);
    return block;
}
