// Any bytes handed in as a bank chunk leave exactly 64 slots and a full-size chunk.
#include "store/BankChunk.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    PlugBank bank;
    const int replaced = BankChunk::read (bank, data, size);
    if (replaced < 0 || replaced > PlugBank::numSlots)
        std::abort();

    const auto chunk = BankChunk::write (bank);
    if (chunk.getSize() != (size_t) BankChunk::size)
        std::abort();
    for (int s = 0; s < PlugBank::numSlots; ++s)
        if (bank.getRecordName (s).length() != ArrangementRecord::nameLength)
            std::abort();
    return 0;
}
