#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// One layer of a program edit, as the keyboard sent it.
class SubObjLayerClass : public juce::Component,
                         public juce::ChangeBroadcaster
{
public:
    SubObjLayerClass() = default;
    ~SubObjLayerClass() override = default;

    std::vector<uint8_t> data;
};
