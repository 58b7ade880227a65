#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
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
        virtual ~ChainSource() = default;
        virtual bool hasObject (int id) const = 0;
        virtual uint8_t readByte (int id, int offset) const = 0;   // 0 where the bank has no byte
    };

    static constexpr int firstUnvisitedId = 8120;
    static constexpr int maxSlots = 16;              // a slot count of 16 or more is not a chain

    // The chain's slot type values in order; empty when it has no slot marker or a slot count
    // outside 1..15.
    static std::vector<int> readSlotTypes (const ChainSource& source, int id);

    // Position of the slot marker (bytes 0, 0, 20 ending at 20..59), or -1.
    static int findMarker (const ChainSource& source, int id);

    // Builds the lists on the first call; afterwards returns them unchanged.
    void build (const ChainSource& source);

    // A copy of the list whose category name equals name exactly; empty for any other name.
    juce::Array<int> getPresetsOfCategory (const juce::String& name, const ChainSource& source);

    bool isBuilt() const noexcept  { return built; }

private:
    bool built = false;
    std::array<juce::Array<int>, 17> lists;
};
