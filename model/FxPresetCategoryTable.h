#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// The effect chains of the effect-chain bank sorted by the kinds of effect their slots hold, one id
// list per effect category. Built once, from the bank as it is at the first request, and kept.
class FxPresetCategoryTable
{
public:
    // What the table reads of the effect-chain bank.
    class ChainSource
    {
    public:
        struct Slots
        {
            int count = 0;              // the slot count byte read signed; 0 without a slot marker
            std::vector<int> types;     // each slot's 16-bit type value, in order
        };

        virtual ~ChainSource() = default;
        virtual bool hasObject (int id) const = 0;
        virtual Slots indexSlots (int id) = 0;
    };

    static constexpr int firstUnvisitedId = 8120;
    static constexpr int maxSlots = 16;              // a slot count of 16 or more is not a chain

    // Builds the lists on the first call; afterwards leaves them as they are.
    void build (ChainSource& source);

    // A copy of the list whose category name equals name exactly; empty for any other name.
    juce::Array<int> getPresetsOfCategory (const juce::String& name, ChainSource& source);

    bool isBuilt() const noexcept  { return built; }

private:
    bool built = false;
    std::array<juce::Array<int>, 17> lists;
};
