#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "link/MidiCntrState.h"

namespace snapshot
{
    // Writes a picture as a test artefact (build/snapshots/<name>.png).
    inline void writeImage (const juce::Image& img, const juce::String& name)
    {
        auto dir = juce::File (OMBREL_SNAPSHOT_DIR);
        dir.createDirectory();
        auto file = dir.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (img, out);
    }

    // Writes a component's picture as a test artefact and returns it.
    inline juce::Image write (juce::Component& c, const juce::String& name)
    {
        auto img = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        writeImage (img, name);
        return img;
    }

    inline juce::uint32 argb (const juce::Image& img, int x, int y)
    {
        return img.getPixelAt (x, y).getARGB();
    }

}
