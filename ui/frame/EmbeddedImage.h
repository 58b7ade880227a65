#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An embedded picture by its resource name, through the image cache keyed by the data's address, so
// every widget that asks for the same picture shares one decoded image. A name the build does not
// carry gives an empty image, which draws nothing.
namespace EmbeddedImage
{
    juce::Image get (const char* resourceName);
}
