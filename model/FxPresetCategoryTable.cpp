#include "model/FxPresetCategoryTable.h"
#include "model/ObjectCategories.h"

int FxPresetCategoryTable::findMarker (const ChainSource& source, int id)
{
    for (int i = 20; i < 60; ++i)
        if (source.readByte (id, i - 2) == 0 && source.readByte (id, i - 1) == 0 && source.readByte (id, i) == 20)
            return i;
    return -1;
}

std::vector<int> FxPresetCategoryTable::readSlotTypes (const ChainSource& source, int id)
{
    const int marker = findMarker (source, id);
    if (marker < 0)
        return {};

    const int count = (int) (int8_t) source.readByte (id, marker + 349);
    if (count <= 0 || count >= maxSlots)
        return {};

    std::vector<int> types;
    types.reserve ((size_t) count);
    int p = marker + 350;
    for (int s = 0; s < count; ++s)
    {
        types.push_back (source.readByte (id, p) * 256 + source.readByte (id, p + 1));
        const int words = source.readByte (id, p + 6) * 256 + source.readByte (id, p + 7);
        p += 8 + 2 * words;
    }
    return types;
}

void FxPresetCategoryTable::build (const ChainSource& source)
{
    if (built)
        return;
    built = true;

    for (auto& list : lists)
        list.clearQuick();

    // A chain goes into a list once for every slot that matches, as the keyboard's own lists do.
    for (int id = 0; id < firstUnvisitedId; ++id)
    {
        if (! source.hasObject (id))
            continue;

        for (int type : readSlotTypes (source, id))
        {
            int categories[2] {};
            const int n = ObjectCategories::getFxCategoriesOfType (type, categories);
            for (int i = 0; i < n; ++i)
                lists[(size_t) categories[i] - 1].add (id);
        }
    }
}

juce::Array<int> FxPresetCategoryTable::getPresetsOfCategory (const juce::String& name, const ChainSource& source)
{
    build (source);
    for (int c = 1; c <= ObjectCategories::numFxCategories; ++c)
        if (ObjectCategories::getFxCategoryName (c) == name)
            return lists[(size_t) c - 1];
    return {};
}
