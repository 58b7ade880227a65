#include "model/ObjectCategories.h"

namespace ObjectCategories
{
    juce::String getProgramCategoryName (int code)
    {
        static const char* const names[] = {
            "-----------", "PIANO", "E. PIANO", "CLAV", "ORGAN", "STRINGS", "PAD", "SYNTH",
            "BRASS / WIND", "ENSEMBLE", "HYBRID", "GUITAR / BASS", "DRUM / PERC", "MISC", "FM"
        };
        if (code >= 0 && code < (int) std::size (names))
            return names[code];
        return juce::String (code);
    }
}
