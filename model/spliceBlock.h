#pragma once

#include <vector>
#include "model/ByteView.h"

// Rewrites block as its first headLength bytes, then inserted, then the bytes from
// headLength + removedLength on. Lengths are cut to the block, so nothing outside it is read.
void spliceBlock (std::vector<uint8_t>& block, int headLength, int removedLength, ByteView inserted);
