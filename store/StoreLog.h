#pragma once

#include <juce_core/juce_core.h>

// What the file jobs of the store tell the log: every line of theirs begins alike.
inline void storeLog (const juce::String& message)
{
    juce::Logger::writeToLog ("TZ5 Ombrel: " + message);
}
