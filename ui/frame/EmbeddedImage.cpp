/*
 * Finds a named embedded resource and returns it decoded through the image cache, or an empty
 * image.
 */
#include "ui/frame/EmbeddedImage.h"

#include <BinaryData.h>

juce::Image EmbeddedImage::get (const char* resourceName)
{
    int size = 0;
    const char* data = OmbrelData::getNamedResource (resourceName, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory (data, size);
}
