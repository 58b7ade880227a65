// Any bytes handed in as a program chunk are ignored or give a record whose applied values all lie
// in their parameters' ranges, with the bytes kept as they came.
#include "store/PlugBank.h"
#include "store/ProgramChunk.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto record = ProgramChunk::read (data, size);
    if (! record.has_value())
        return 0;

    PlugBank bank;
    bank.applyRecord (*record, [] (int index, int value)
    {
        for (const auto& f : ArrangementRecord::fields())
            if (f.parameterIndex == index && (value < f.minimum || value > f.maximum))
                std::abort();
    });
    if (bank.getCurrentRecord() != record || record->getName().length() != ArrangementRecord::nameLength)
        std::abort();

    const auto again = ProgramChunk::write (*record);
    if (again.getSize() != (size_t) ProgramChunk::size
        || std::memcmp (static_cast<const uint8_t*> (again.getData()) + ProgramChunk::recordOffset,
                        data + ProgramChunk::recordOffset, (size_t) ArrangementRecord::size) != 0)
        std::abort();
    return 0;
}
