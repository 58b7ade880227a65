/*
 * Sorts the chain bank's ids into one list per effect category on the first request, then answers
 * lookups by category name from those lists.
 */
#include "model/FxPresetCategoryTable.h"
#include "model/ObjectCategories.h"

void FxPresetCategoryTable::build (ChainSource& source)
{
    // The flag is set before the walk, so every later call returns at once, even after the bank
    // changes.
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

        const auto slots = source.indexSlots (id);
        // Chains with no slots, a negative count, or 16 or more slots are skipped.
        if (slots.count <= 0 || slots.count >= maxSlots)
            continue;

        for (int type : slots.types)
        {
            int categories[2] {};
            const int n = ObjectCategories::getFxCategoriesOfType (type, categories);
            for (int i = 0; i < n; ++i)
                lists[(size_t) categories[i] - 1].add (id);
        }
    }
}

juce::Array<int> FxPresetCategoryTable::getPresetsOfCategory (const juce::String& name, ChainSource& source)
{
    build (source);
    // Names must match exactly; an unknown name returns an empty list.
    for (int c = 1; c <= ObjectCategories::numFxCategories; ++c)
        if (ObjectCategories::getFxCategoryName (c) == name)
            return lists[(size_t) c - 1];
    return {};
}
