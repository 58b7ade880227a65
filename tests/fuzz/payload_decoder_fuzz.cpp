// Payloads arrive from the MIDI input. Decoding must accept any bytes, and packing then decoding
// must give the bytes back.
#include "fuzz/FuzzEntry.h"
#include "model/ObjectMessage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto decoded = ObjectMessage::decodeSysexPayload (data, size);
    const size_t n = (size > 0 && data[size - 1] == 0xF7) ? size - 1 : size;
    if (decoded.getSize() != n / 8 * 7 + (n % 8 > 1 ? n % 8 - 1 : 0))
        std::abort();

    const auto packed = ObjectMessage::pack8To7 (data, size);
    for (size_t i = 0; i + 1 < packed.getSize(); ++i)
        if (static_cast<const uint8_t*> (packed.getData())[i] >= 0x80)
            std::abort();
    // Compared by hand: the block's own comparison hands memcmp a null pointer for empty blocks.
    const auto back = ObjectMessage::decodeSysexPayload (packed);
    if (back.getSize() != size || (size > 0 && std::memcmp (back.getData(), data, size) != 0))
        std::abort();
    return 0;
}
