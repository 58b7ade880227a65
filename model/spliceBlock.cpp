/*
 * Replaces a span of a byte block with other bytes, building the result in a new vector and
 * swapping it in.
 */
#include "model/spliceBlock.h"
#include <algorithm>

void spliceBlock (std::vector<uint8_t>& block, int headLength, int removedLength, ByteView inserted)
{
    const auto size = (int64_t) block.size();
    const auto head = std::clamp ((int64_t) headLength, (int64_t) 0, size);
    // For example, size 10, head 4 and removedLength 20 cut removed to 6, leaving the first 4
    // bytes followed by inserted.
    const auto removed = std::clamp ((int64_t) removedLength, (int64_t) 0, size - head);

    std::vector<uint8_t> out;
    out.reserve ((size_t) (size - removed) + inserted.size);
    out.insert (out.end(), block.begin(), block.begin() + head);
    if (inserted.size > 0)
        out.insert (out.end(), inserted.data, inserted.data + inserted.size);
    out.insert (out.end(), block.begin() + head + removed, block.end());
    block.swap (out);
}
