// Any bytes read as an .fxp or .fxb give nothing or exactly one record / one whole bank chunk that
// writes back to a file reading the same again.
#include "fuzz/FuzzEntry.h"
#include "store/BankChunk.h"
#include "store/PlugBank.h"
#include "store/VstPresetFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (const auto record = VstPresetFiles::readProgram (data, size))
    {
        const auto file = VstPresetFiles::writeProgram (*record);
        if (file.getSize() != (size_t) VstPresetFiles::programFileSize
            || VstPresetFiles::readProgram (file.getData(), file.getSize()) != record)
            std::abort();
    }

    if (const auto chunk = VstPresetFiles::readBankChunk (data, size))
    {
        if (chunk->getSize() != (size_t) BankChunk::size)
            std::abort();
        PlugBank bank;
        BankChunk::read (bank, chunk->getData(), chunk->getSize());
        const auto file = VstPresetFiles::writeBank (BankChunk::write (bank));
        const auto again = VstPresetFiles::readBankChunk (file.getData(), file.getSize());
        if (! again || *again != BankChunk::write (bank))
            std::abort();
    }
    return 0;
}
