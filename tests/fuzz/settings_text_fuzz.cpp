// Any settings file parses without a crash, and every list it gives survives a write and a read
// exactly, whatever bytes its entries hold (overlong or stray UTF-8, zero bytes, lone line feeds).
#include "fuzz/FuzzEntry.h"
#include "store/SettingsFile.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The same decoding a file read goes through.
    const juce::MemoryBlock file (data, std::min<size_t> (size, 1 << 20));
    const auto entries = SettingsFile::parseSettingsText (SettingsFile::settingsTextFrom (file));

    // A text of this program's own keeps its bytes through a read and a write.
    const auto text = SettingsFile::settingsTextFrom (file);
    if (text.isNotEmpty() && SettingsFile::settingsTextFrom (SettingsFile::settingsBytes (text)) != text)
        std::abort();

    // The loader keeps lists of more than 2 entries (a shorter text counts as none): each comes back
    // entry for entry, byte for byte.
    if (entries.size() > 2)
    {
        const auto written = SettingsFile::settingsBytes (SettingsFile::joinSettingsText (entries));
        const auto again = SettingsFile::parseSettingsText (SettingsFile::settingsTextFrom (written));
        if (again.size() != entries.size())
            std::abort();
        for (int i = 0; i < entries.size(); ++i)
        {
            // Compared by hand: the framework's block comparison hands empty blocks' null data to memcmp.
            const auto a = SettingsFile::settingsBytes (again[i]), b = SettingsFile::settingsBytes (entries[i]);
            if (a.getSize() != b.getSize() || (a.getSize() > 0 && std::memcmp (a.getData(), b.getData(), a.getSize()) != 0))
                std::abort();
        }
    }
    return 0;
}
