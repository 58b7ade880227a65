#pragma once

// What the fuzz targets that drive a whole processor share: a data folder of their own, and one
// processor for the whole run.
#include "plugin/OmbrelAudioProcessor.h"

#include <cstdlib>

namespace fuzzprocessor
{
    // For LLVMFuzzerInitialize: the plug-in reads and writes its data folder under HOME.
    inline void usePrivateHome()
    {
        auto home = juce::File::createTempFile ("ombrel-fuzz-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        juce::MessageManager::getInstance();
    }

    // Prepared at 48 kHz on the first call; never destroyed, since a shutdown writes the data folder.
    inline OmbrelAudioProcessor& processor (int blockSize)
    {
        static auto* p = [blockSize]
        {
            auto* made = new OmbrelAudioProcessor();
            made->prepareToPlay (48000.0, blockSize);
            return made;
        }();
        return *p;
    }
}
