#pragma once

#include <juce_core/juce_core.h>

// Symbolic links on the way to a file of the folder, followed as the system follows them, so that a
// file is replaced where it is and a link stays a link.
class FileLinks
{
public:
    // The file a write to this name reaches: every symbolic link on the way, among its folders and at
    // its end, is followed as the system follows it (a relative one from the folder the link really
    // is in). What is not there yet is taken as named. None when the links lead round in a loop.
    static juce::File follow (const juce::File& named);

    // The same file, for a write; none, and why, when its links lead round in a loop or into a folder
    // that is not there. Such a folder is never made: it is a drive or share not connected, and what
    // were written there would be hidden once it is.
    static juce::File writeTarget (const juce::File& named, juce::String& why);
};
