#pragma once

#include <juce_core/juce_core.h>

#include "model/KeptBytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// Whole-file reads: a file as it was at one moment, never mixed from two versions, into a block or
// into memory the system keeps sealed; the stamp that tells the same file later; a comparison.
class WholeFile
{
public:
    // How reading a file went: `absent` when no file (or a folder) is there; `unreadable` when
    // something is there but could not be read whole: no permission, a read error, larger than the
    // bound, changing all the time it was read, or not a regular file (a pipe, a device, a socket).
    // Only regular files are ever opened, and without blocking, so a pipe put in a file's place
    // cannot stall the reader.
    enum class ReadStatus { read, absent, unreadable };

    // Which file a name leads to and how it stands: the same stamp later means the same file, neither
    // replaced nor written since. Told where the system tells files apart (not on Windows).
    struct FileStamp
    {
        uint64_t device = 0, inode = 0;
        int64_t size = -1, modifiedNs = 0, changedNs = 0;
        bool operator== (const FileStamp&) const = default;
    };
    static std::optional<FileStamp> stampOf (const juce::File& file);

    struct FileRead
    {
        ReadStatus status = ReadStatus::absent;
        juce::MemoryBlock bytes;             // empty unless read
        std::optional<FileStamp> stamp;      // the file's as it was read, where told
    };

    // The whole file at once, as it was at one moment: a file that changes while it is read is read
    // again, so the bytes never mix two versions and never depend on the file afterwards.
    static FileRead read (const juce::File& source, int64_t maxBytes);

    // The whole content of an existing regular file, else an empty block.
    static juce::MemoryBlock readToBlock (const juce::File& source);

    // The same read, with the same statuses, bound and stamp, into memory the system fills and keeps
    // without the bytes passing through this process: on Linux a memory file of the reader's own,
    // sealed against any change and mapped read-only. A reader that uses the bytes in place then
    // touches only what it reads. Elsewhere, or where the system offers no such file, read's block.
    struct KeptRead
    {
        ReadStatus status = ReadStatus::absent;
        KeptBytes bytes;                     // empty unless read
        std::optional<FileStamp> stamp;
    };
    static KeptRead readKept (const juce::File& source, int64_t maxBytes);

    // Maps kept bytes into the process now, on the calling thread, so that whoever reads them first
    // takes no page fault for them. Only a hint; nothing where the system has no such call.
    static void mapInNow (const KeptBytes& bytes) noexcept;

    // Whether the file holds exactly these bytes now (read as read does).
    enum class Comparison { same, differs, absent, unreadable };
    static Comparison compare (const juce::File& file, const void* bytes, size_t size);
};
