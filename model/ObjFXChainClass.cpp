/*
 * Gives the effect-chain bank its chain-index queries: each call copies one chain's stored image
 * and hands it to ChainSegmentIndex or ControlEntryBlock, so every walk sees only that chain's
 * bytes. indexSegment also keeps its result as the last index under a mutex, and
 * getPresetsOfCategory lets the category table index chains through indexSegment.
 */
#include "model/ObjFXChainClass.h"
#include "model/ObjectCategories.h"
#include "model/ChainSegmentIndex.h"
#include "model/ControlEntryBlock.h"

namespace
{
    // The walks read the chain's own image bytes, so nothing past it (its closing tags, the next
    // chain) can ever be taken for slot or segment bytes.
    std::vector<uint8_t> readableImage (const ObjectBankStore& store, int id)
    {
        const auto block = store.getObject (id);
        const auto* bytes = static_cast<const uint8_t*> (block.getData());
        return std::vector<uint8_t> (bytes, bytes + block.getSize());
    }
}

int ObjFXChainClass::findSegmentStart (int id) const
{
    return ChainSegmentIndex::findSegmentStart (readableImage (store, id));
}

ObjFXChainClass::SegmentIndex ObjFXChainClass::indexSegment (int id)
{
    ChainSegmentIndex walk;
    walk.indexSegment (readableImage (store, id));

    SegmentIndex index;
    index.slotCount = walk.slotCount;
    index.slotStarts = walk.slotStarts;
    index.slotValues = walk.slotValues;
    index.slotSizes = walk.slotSizes;
    index.segmentStart = walk.segmentStart;

    // Only the stored copy is locked; the walk above runs unlocked on its own image copy.
    const std::lock_guard<std::mutex> lg (indexLock);
    lastIndex = index;
    return index;
}

ObjFXChainClass::SegmentIndex ObjFXChainClass::getLastIndex() const
{
    const std::lock_guard<std::mutex> lg (indexLock);
    return lastIndex;
}

int ObjFXChainClass::getSegmentSize (int id, int start) const
{
    return (int) ControlEntryBlock::sizeAt (readableImage (store, id), start);
}

juce::MemoryBlock ObjFXChainClass::getSegmentBytes (int id)
{
    const auto image = readableImage (store, id);
    ChainSegmentIndex walk;
    const auto bytes = walk.getSegmentBytes (image);
    // Re-indexes the same chain so getLastIndex matches the segment just returned; the image is
    // read a second time there.
    indexSegment (id);
    return { bytes.data(), bytes.size() };
}

juce::String ObjFXChainClass::getFxTypeCode (int type) const
{
    return ObjectCategories::getFxTypeCode (type);
}

juce::Array<int> ObjFXChainClass::getPresetsOfCategory (const juce::String& name)
{
    // The chains are indexed as the channel refresh indexes them.
    struct Chains : FxPresetCategoryTable::ChainSource
    {
        explicit Chains (ObjFXChainClass& b) : bank (b) {}
        bool hasObject (int id) const override  { return bank.store.hasObject (id); }
        Slots indexSlots (int id) override
        {
            auto index = bank.indexSegment (id);
            // Only the slot count and values are passed on; the starts and sizes stay in the
            // bank's last index.
            return { index.slotCount, std::move (index.slotValues) };
        }
        ObjFXChainClass& bank;
    } chains (*this);

    return presetCategories.getPresetsOfCategory (name, chains);
}
