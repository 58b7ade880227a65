#pragma once

#include <juce_core/juce_core.h>

// Where the object-name texts read an object's name: the object model implements it over its banks.
// Host threads ask for these texts while bulk receive may be rewriting a bank, so an implementation
// must read each name under the bank's guard.
class ObjectNameSource
{
public:
    virtual ~ObjectNameSource() = default;

    // The name of object id in the bank of typeCode; empty when there is no such object.
    virtual juce::String getObjectName (int typeCode, int id) const = 0;
};
