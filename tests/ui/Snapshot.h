#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "link/MidiCntrState.h"

namespace snapshot
{
    // Writes a component's picture as a test artefact (build/snapshots/<name>.png) and returns it.
    inline juce::Image write (juce::Component& c, const juce::String& name)
    {
        auto img = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        auto dir = juce::File (OMBREL_SNAPSHOT_DIR);
        dir.createDirectory();
        auto file = dir.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (img, out);
        return img;
    }

    inline juce::uint32 argb (const juce::Image& img, int x, int y)
    {
        return img.getPixelAt (x, y).getARGB();
    }

    // The parameter table's shape as the editor reads it: per-channel, controller and global groups,
    // with the global start values.
    inline void fillParameterTable (MidiCntrState& c)
    {
        if (c.getParameterCount() >= 2314)
            return;
        c.paramGroup.assign (2314, 19);
        c.paramValue.assign (2314, 0);
        for (int i = 0; i < 256; ++i) c.paramGroup[(size_t) i] = 15;
        for (int i = 256; i < 2304; ++i) c.paramGroup[(size_t) i] = 17;
        for (int i : { 2304, 2305, 2306, 2309, 2312, 2313 }) c.paramValue[(size_t) i] = 1;
    }
}
