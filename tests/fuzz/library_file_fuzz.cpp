// Any bytes read as an arrangement library leave the list as it was or give entries within the
// reader's bounds; what was read writes back no larger, and reads again to the same entries.
#include "fuzz/FuzzEntry.h"
#include "store/ArrangementLibrary.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ArrangementLibrary lib;
    lib.addItem ("Before", juce::MemoryBlock (327, true));
    const auto before = lib.serialise();

    const auto result = lib.parse (data, size);
    if (result != ArrangementLibrary::ReadResult::replaced)
    {
        if (lib.serialise() != before)
            std::abort();
        return 0;
    }

    if (lib.size() < 1 || lib.size() > ArrangementLibrary::maxEntries)
        std::abort();
    for (int i = 0; i < lib.size(); ++i)
        if (lib.getItem (i).getSize() > (size_t) ArrangementLibrary::maxEntrySize
            || lib.getName (i).length() > LibraryItem::nameLength)
            std::abort();

    // What was read writes back no larger than it was, and adds up.
    const auto image = lib.serialise();
    if (image.getSize() > size)
        std::abort();
    ArrangementLibrary again;
    juce::String problem;
    if (again.parse (image.getData(), image.getSize(), &problem) != ArrangementLibrary::ReadResult::replaced
        || again.serialise() != image || problem.isNotEmpty())
        std::abort();
    return 0;
}
