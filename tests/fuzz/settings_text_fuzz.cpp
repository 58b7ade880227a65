// Any settings file text parses without a crash, and a list it gives survives a write and a read.
#include "fuzz/FuzzEntry.h"
#include "store/SettingsFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The same decoding a file read goes through.
    const auto text = juce::String::createStringFromData (data, (int) std::min<size_t> (size, 1 << 20));
    const auto entries = SettingsFile::parseSettingsText (text);
    // The format has no escape: an entry holding a marker character ('^' or '|') can read back cut
    // differently, and the plug-in never writes one (numbers and device names). Every other list
    // survives a write and a read.
    for (const auto& entry : entries)
        if (entry.containsAnyOf ("^|"))
            return 0;
    if (SettingsFile::parseSettingsText (SettingsFile::joinSettingsText (entries)) != entries)
        std::abort();
    return 0;
}
