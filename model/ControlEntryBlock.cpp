/*
 * Measures a control-entry block by walking its entry headers from a start offset, cut at the
 * image's end.
 */
#include "model/ControlEntryBlock.h"

int64_t ControlEntryBlock::sizeAt (ByteView image, int64_t start) noexcept
{
    if (! image.holds (start))
        return 0;

    const auto end = (int64_t) image.size;
    const int count = image.u16 (start + 2);
    int64_t pos = start + headerSize;

    for (int j = 0; j < count && pos < end; ++j)
    {
        if (pos + entryHeadSize > end)
        {
            pos = end;
            break;
        }
        // A description length of 5 advances the walk 13 bytes.
        pos += entryHeadSize + image.u16 (pos + 6);
    }
    return (pos < end ? pos : end) - start;
}
