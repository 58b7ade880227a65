// Any settings file text parses without a crash, and what it gives survives a write and a read.
#include "fuzz/FuzzEntry.h"
#include "store/SettingsFile.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The same decoding a file read goes through.
    const auto text = juce::String::createStringFromData (data, (int) std::min<size_t> (size, 1 << 20));
    const auto entries = SettingsFile::parseSettingsText (text);
    // Bytes that are not canonical UTF-8 (overlong sequences) do not re-encode to themselves, so such
    // a text may read back cut differently once written; every other text's list survives a write and
    // a read.
    const std::string raw (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto reencoded = juce::String (text.toUTF32());
    if (std::string (reencoded.toRawUTF8(), reencoded.getNumBytesAsUTF8()) != raw)
        return 0;
    if (SettingsFile::parseSettingsText (SettingsFile::joinSettingsText (entries)) != entries)
        std::abort();
    return 0;
}
