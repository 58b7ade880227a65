#pragma once

#include "store/WholeFile.h"

#include <functional>
#include <optional>
#include <vector>

// Whole-file reads begun before anybody asks for the files, on a thread of their own. When a host
// loads the plug-in, the framework takes milliseconds to start before the new instance reads its bank
// files; read ahead (WholeFile::readKept), the megabytes are in memory by then. A file read ahead
// goes to the first read of it (DataFileGuard::readKept) only while its name still leads to the very file that was read, neither
// replaced nor written since (its stamp); otherwise that read reads the file itself, as it does when
// nothing was read ahead. Where the system cannot tell files apart (Windows), nothing is read ahead.
// Process-wide; safe from any thread.
namespace ReadAhead
{
    // Begins reading the files, unless a reading begun before still has files to give. thenRun, when
    // given, runs on the same thread once the files are read: other start-up work that needs nothing
    // of them and nothing of the instance, and is safe on any thread.
    void begin (std::vector<juce::File> files, int64_t maxBytes, std::function<void()> thenRun = {});

    // The file as it was read ahead and still is, taken away (a second call gets nothing); waits for
    // the reading when the file is among those still being read. Nothing when the file was not read
    // ahead, could not be read whole, is larger than maxBytes, or is not the file that was read any
    // more.
    std::optional<WholeFile::KeptRead> take (const juce::File& file, int64_t maxBytes);

    // Lets go of whatever was read ahead and not taken (once the reading has ended).
    void release();
}
