#pragma once

#include <juce_core/juce_core.h>

// Fixed name tables for the category numbers that object images carry.
namespace ObjectCategories
{
    // The program category byte (read signed) as shown in lists and strips; any value without a name
    // gives its decimal text.
    juce::String getProgramCategoryName (int code);
}
