#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// The parsed entries of one control-entry block: identifiers, controller numbers (-1 for none)
// and description texts, with the block's count and header word.
struct ControlEntryList
{
    static constexpr int initialRows = 39;

    std::vector<int> identifiers = std::vector<int> (initialRows, 0);
    std::vector<int> controllers = std::vector<int> (initialRows, 0);
    std::vector<juce::String> descriptions = std::vector<juce::String> (initialRows);
    int count = 0;
    int headerWord = 0;
};
