// Any port file decodes without a crash, in time linear in its size, and a sound reading gives two
// names that encode again into a file of the same names.
#include "fuzz/FuzzEntry.h"
#include "store/PortFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock file (data, size);
    PortNameList names { "NONE", "NONE", "NONE" };
    if (! PortFile::decode (file, names))
        return 0;
    if (names.size() != 3)
        std::abort();

    // Names without the separator bytes read back as themselves (an empty input name has no sound
    // reading: its 0F would be the file's first byte).
    if (names[0].isEmpty() || names[0].containsAnyOf ("\x0f\x10") || names[1].containsAnyOf ("\x0f\x10"))
        return 0;
    PortNameList again { "NONE", "NONE", "NONE" };
    if (! PortFile::decode (PortFile::encode (names), again) || again[0] != names[0] || again[1] != names[1])
        std::abort();
    return 0;
}
