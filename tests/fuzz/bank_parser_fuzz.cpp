// Bank blocks come from files in the user's data folder, which may hold anything. The parser and
// every store operation must stay inside the block whatever it holds, and a replaced image must
// read back exactly.
#include "fuzz/FuzzEntry.h"
#include "model/ObjectBankStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const int types[] = { 138, 155, 156, 133, 151 };
    const int type = types[data[0] % 5];
    const int entries = 1 + data[1] % 40;
    juce::MemoryBlock blob (data + 2, size - 2);

    (void) ObjectBankStore::isWellFormedBank (type, blob, entries);
    ObjectBankStore store;
    store.parseFactoryBank (type, blob, entries);

    // The table is filled as far as it is read: read in an order the input picks, it must match the
    // table indexed whole at once.
    {
        ObjectBankStore lazy;
        lazy.parseFactoryBank (type, blob, entries);
        const int maxId = store.getMaxId();
        (void) store.getStart (maxId);
        for (size_t i = 0; i < std::min<size_t> (size - 2, 64); ++i)
        {
            const int id = data[2 + i] % (maxId + 2);
            if (lazy.getStart (id) != store.getStart (id) || lazy.getObjectSize (id) != store.getObjectSize (id))
                std::abort();
        }
    }

    for (int filter = 0; filter <= 4; ++filter)
        for (int arg : { 0, 1, 100 })
            (void) store.getIdList (filter, arg);

    for (int id = -1; id <= entries + 2; ++id)
    {
        (void) store.getObject (id);
        (void) store.getObjectName (id);
        (void) store.getCategoryName (id);
        (void) store.readByte (id, 30);
        (void) store.getObjectBytes (id, 5, 40);
        (void) store.getObjectOffset (id);
    }

    const int id = 1 + data[1] % (entries + 1);
    const juce::MemoryBlock image (data + 2, juce::jmin<size_t> (size - 2, 60));
    const bool takes = store.getStart (id) != 0;
    const auto before = store.getDataSize();
    store.replaceObject (id, image);
    if (takes && store.getDataSize() != before && image.getSize() > 23 && store.getObject (id) != image)
        std::abort();
    store.removeObject (id);
    return 0;
}
