// Arbitrary MIDI input pieces fed to the system-exclusive assembly: it must never read out of bounds,
// and whatever it hands on is one framed message within the bound.
#include "fuzz/FuzzEntry.h"
#include "link/SysexAssembler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    SysexAssembler a;
    size_t pos = 0;
    while (pos < size)
    {
        const size_t len = 1 + data[pos] % 16;
        ++pos;
        const size_t take = len < size - pos ? len : size - pos;
        if (auto m = a.feed (data + pos, (int) take))
        {
            if (m->size() < 2 || m->front() != 0xF0 || m->back() != 0xF7 || m->size() > SysexAssembler::maxMessageBytes)
                std::abort();
        }
        pos += take;
    }
    return 0;
}
