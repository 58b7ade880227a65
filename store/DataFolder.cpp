/*
 * Builds the per-user data folder and forms names for files set beside others and random suffixes
 * that keep this program's passing files apart.
 */
#include "store/DataFolder.h"

DataFolder DataFolder::forCurrentUser()
{
    return DataFolder (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ombrel TZ5"));
}

juce::File DataFolder::besideAs (const juce::File& file, const juce::String& why)
{
    // For example, "Lib.tz5arrlib" with why "damaged" becomes "Lib (damaged).tz5arrlib" in the
    // same folder.
    return file.getSiblingFile (file.getFileNameWithoutExtension() + " (" + why + ")" + file.getFileExtension());
}

juce::String DataFolder::randomSuffix()
{
    thread_local juce::Random random;
    return juce::String::toHexString (random.nextInt64());
}
