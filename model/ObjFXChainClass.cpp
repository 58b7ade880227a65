#include "model/ObjFXChainClass.h"
#include "model/ObjectCategories.h"

int ObjFXChainClass::findSegmentStart (int id) const
{
    for (int i = 20; i < 60; ++i)
        if (store.readByte (id, i - 2) == 0 && store.readByte (id, i - 1) == 0 && store.readByte (id, i) == 20)
            return i;
    return -1;
}

ObjFXChainClass::SegmentIndex ObjFXChainClass::indexSegment (int id)
{
    SegmentIndex index;
    index.slotStarts.reserve (32);
    const int marker = findSegmentStart (id);
    if (marker >= 0)
    {
        index.slotCount = (int8_t) store.readByte (id, marker + 349);
        int p = marker + 350;
        for (int s = 0; s < index.slotCount; ++s)
        {
            const int value = (store.readByte (id, p) << 8) | store.readByte (id, p + 1);
            const int size = 8 + 2 * ((store.readByte (id, p + 6) << 8) | store.readByte (id, p + 7));
            index.slotStarts.push_back (p);
            index.slotValues.push_back (value);
            index.slotSizes.push_back (size);
            p += size;
        }
        index.segmentStart = p;
    }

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
    const int count = store.readByte (id, start + 3);
    int size = 4;
    for (int e = 0, pos = start + 4; e < count; ++e)
    {
        const int entry = 8 + store.readByte (id, pos + 7);
        size += entry;
        pos += entry;
    }
    return size;
}

juce::MemoryBlock ObjFXChainClass::getSegmentBytes (int id)
{
    const auto index = indexSegment (id);
    if (index.segmentStart == 0)
        return {};
    return store.getObjectBytes (id, index.segmentStart, getSegmentSize (id, index.segmentStart));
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
            return { index.slotCount, std::move (index.slotValues) };
        }
        ObjFXChainClass& bank;
    } chains (*this);

    return presetCategories.getPresetsOfCategory (name, chains);
}
