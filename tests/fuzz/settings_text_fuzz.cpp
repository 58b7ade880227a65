// Any settings file text parses without a crash, and what it gives survives a write and a read.
#include "store/SettingsFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The same decoding a file read goes through.
    const auto text = juce::String::createStringFromData (data, (int) std::min<size_t> (size, 1 << 20));
    const auto entries = SettingsFile::parseSettingsText (text);
    if (SettingsFile::parseSettingsText (SettingsFile::joinSettingsText (entries)) != entries)
        std::abort();
    return 0;
}
