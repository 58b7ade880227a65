// Bank blocks come from files in the user's data folder, which may hold anything. The parser and
// every store operation must stay inside the block whatever it holds, and a replaced image must
// read back exactly.
#include "fuzz/FuzzEntry.h"
#include "model/ObjectBankStore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>

namespace
{
    // Byte equality that also holds for two empty blocks (whose data may be null).
    bool same (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
    }
}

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

    // The table is filled as far as it is read, and a bank file may be read in part with the rest
    // read when first needed: read in an order the input picks, both must match the table indexed
    // whole at once, and the part-read block must end up as the file.
    {
        struct Rest : ObjectBankStore::PendingBytes
        {
            explicit Rest (const juce::MemoryBlock& b) : block (b) {}
            bool read (size_t offset, void* destination, size_t count) override
            {
                if (offset + count > block.getSize())
                    std::abort();
                std::memcpy (destination, static_cast<const char*> (block.getData()) + offset, count);
                return true;
            }
            const juce::MemoryBlock& block;
        };
        ObjectBankStore lazy, inPart;
        lazy.parseFactoryBank (type, blob, entries);
        const size_t loaded = blob.getSize() == 0 ? 0 : (size_t) data[0] * 7 % blob.getSize();
        juce::MemoryBlock part (blob.getSize(), true);
        if (loaded > 0)
            std::memcpy (part.getData(), blob.getData(), loaded);
        inPart.parseBankFile (type, part, loaded, std::make_unique<Rest> (blob), entries);

        const int maxId = store.getMaxId();
        (void) store.getObjectOffset (maxId);
        for (size_t i = 0; i < std::min<size_t> (size - 2, 64); ++i)
        {
            const int id = data[2 + i] % (maxId + 2);
            for (const auto* s : { &lazy, &inPart })
                if (s->getObjectOffset (id) != store.getObjectOffset (id) || s->getObjectSize (id) != store.getObjectSize (id)
                    || ! same (s->getObject (id), store.getObject (id)))
                    std::abort();
        }
        if (! same (inPart.getData(), store.getData()))
            std::abort();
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
    const auto before = store.getDataSize();
    const bool takes = store.replaceObject (id, image);
    if (takes && store.getDataSize() != before && image.getSize() > 23 && store.getObject (id) != image)
        std::abort();
    store.removeObject (id);
    return 0;
}
