#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Safe writes of the folder's files: a file is replaced whole or not at all, through a temporary
// file beside it; one that must not be written over is kept aside first; temporary files that
// crashed writes left are cleared away.
class SafeWrite
{
public:
    // Replaces the file with the whole block, safely: the bytes go to a temporary file beside it,
    // every write is checked, the file is synced and its size checked, and only then is it renamed
    // over the old one. On any failure (a full disk, say) the old file stays as it was, the temporary
    // file is removed, and the failure is logged through juce::Logger and given back. A target that
    // is there but is not a regular file (a folder, a pipe, a device) is never written over. A
    // symbolic link stays: the file it leads to is replaced, the same way, beside that file. A file
    // replaced keeps its permissions; a new one gets the usual ones (what the user's mask allows).
    static juce::Result replaceFile (const void* bytes, size_t size, const juce::File& target);
    static bool writeBlockToFile (const juce::MemoryBlock& block, const juce::File& target);
    static bool writeBytesToFile (const void* bytes, size_t size, const juce::File& target);

    // Moves a file that holds something this program could not take (a damaged bank, an unreadable
    // library) out of the way to a free name beside it, "<name> (<why>)<extension>", so that a write
    // in its place loses nothing. A name that is a symbolic link keeps it: what the link leads to
    // moves, beside itself. Logs both names. The new name, or none when it could not be moved.
    static juce::File keepAside (const juce::File& named, const juce::String& why);

    // Writes the bytes to a new file under a name no file has had until now: `first`, else
    // "<first's name> (2)<extension>" and on. Never over an existing file, so writers keeping theirs
    // beside one file at the same moment each get their own. The file, or none with `whyNot` said.
    static juce::File writeNew (const void* bytes, size_t size, const juce::File& first, juce::String& whyNot);
    // Whether a file is one of the names writeNew gives for `first`.
    static bool isNewNameOf (const juce::File& file, const juce::File& first);

    // Removes from the folder the temporary files of writes that never finished (their writer
    // crashed or was killed). A write in progress, of this process or another, holds its temporary
    // file (locked, or open without sharing) and is left alone. The number removed.
    static int removeAbandonedTemporaryFiles (const juce::File& folder);

    // Makes the folder and any missing parent. Writers side by side may create the same new folder
    // together: one that finds a level made by another meanwhile tries again from there.
    static bool makeFolder (const juce::File& folder);
};
