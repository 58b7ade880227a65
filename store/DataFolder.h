#pragma once

#include <juce_core/juce_core.h>

#include "model/KeptBytes.h"

#include <functional>
#include <optional>
#include <string>

// The plug-in's data folder and the whole-file operations every file of it goes through. The
// product's folder is "Ombrel TZ5" under the user's application-data directory; a folder is a value,
// so whoever builds the controller chooses it (tests pass a folder of their own). A file that cannot
// be written stays as it was (and the failure is logged); a read tells a missing file from one that is
// there but cannot be read (see DataFileGuard).
class DataFolder
{
public:
    explicit DataFolder (juce::File folderRoot) : root (std::move (folderRoot)) {}

    // "Ombrel TZ5" under the current user's application-data directory.
    static DataFolder forCurrentUser();

    const juce::File& folder() const noexcept     { return root; }
    juce::File file (const juce::String& name) const { return root.getChildFile (name); }

    juce::File settingsFile() const      { return file ("zentiptz5.dat"); }
    juce::File portFile() const          { return file ("tz5ports.dat"); }
    juce::File programDataFile() const   { return file ("Z_ProgramData.dat"); }
    juce::File setupDataFile() const     { return file ("Z_SetupData.dat"); }
    juce::File fxChainDataFile() const   { return file ("Z_FX_Chain_Data.dat"); }
    juce::File presetFile() const        { return file ("preset.tz5arr"); }
    juce::File presetBankFile() const    { return file ("preset bank.tz5arrbank"); }
    juce::File libraryFile() const       { return file ("Lib.tz5arrlib"); }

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

    // The file a write to this name reaches: every symbolic link on the way, among its folders and at
    // its end, is followed as the system follows it (a relative one from the folder the link really
    // is in), so the file is replaced where it is and the link stays a link. What is not there yet
    // is taken as named. None when the links lead round in a loop.
    static juce::File followLinks (const juce::File& named);

    // A lock on a file among all who take it this way, in this process and in others, held while the
    // object lives: for a change that reads the file, merges and writes it back, so that no one
    // else's change lands in between and is lost. It is kept in a hidden file beside the file the
    // name leads to (".<name>.lock", which stays there; never followed when it is a link); the
    // system lets go of it when its holder ends, however it ends, so a killed process never keeps
    // it. Where the system keeps no such locks (some network folders), a holder file beside it
    // (".<name>.lock-holder", created exclusively, naming its process and host) holds it instead,
    // and one whose process is gone from this host is taken over. Another holder is waited for
    // maxWaitMs at most: past that, or when no lock file can be made there, it is not held and
    // result() says why, naming the file. On Windows, a folder that keeps no locks is written
    // unlocked (result() ok).
    class UpdateLock
    {
    public:
        UpdateLock (const juce::File& file, int maxWaitMs);
        ~UpdateLock();
        UpdateLock (const UpdateLock&) = delete;
        UpdateLock& operator= (const UpdateLock&) = delete;

        const juce::Result& result() const noexcept   { return status; }

    private:
        intptr_t handle = -1;
        juce::File holderFile;              // held through this holder file (see above)
        std::string holderMark;
        juce::Result status = juce::Result::ok();
    };

    // Moves a file that holds something this program could not take (a damaged bank, an unreadable
    // library) out of the way to a free name beside it, "<name> (<why>)<extension>", so that a write
    // in its place loses nothing. A name that is a symbolic link keeps it: what the link leads to
    // moves, beside itself. Logs both names. The new name, or none when it could not be moved.
    static juce::File keepAside (const juce::File& named, const juce::String& why);

    // The whole content of an existing regular file, else an empty block.
    static juce::MemoryBlock readFileToBlock (const juce::File& source);

    // The most a file of the folder can legitimately hold. A larger file is damaged: it is not read,
    // and counts as unreadable. The bank files hold up to 8192 tagged object images each.
    static constexpr int64_t maxSmallFileBytes = 64 * 1024;           // settings, port and state files
    static constexpr int64_t maxBankFileBytes = 64 * 1024 * 1024;     // the three bank files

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
    static FileRead readFile (const juce::File& source, int64_t maxBytes);

    // The same read, with the same statuses, bound and stamp, into memory the system fills and keeps
    // without the bytes passing through this process: on Linux a memory file of the reader's own,
    // sealed against any change and mapped read-only. A reader that uses the bytes in place then
    // touches only what it reads. Elsewhere, or where the system offers no such file, readFile's block.
    struct KeptRead
    {
        ReadStatus status = ReadStatus::absent;
        KeptBytes bytes;                     // empty unless read
        std::optional<FileStamp> stamp;
    };
    static KeptRead readFileKept (const juce::File& source, int64_t maxBytes);

    // Maps kept bytes into the process now, on the calling thread, so that whoever reads them first
    // takes no page fault for them. Only a hint; nothing where the system has no such call.
    static void mapInNow (const KeptBytes& bytes) noexcept;

    // Whether the file holds exactly these bytes now (read as readFile does).
    enum class Comparison { same, differs, absent, unreadable };
    static Comparison compareWithFile (const juce::File& file, const void* bytes, size_t size);

    // Removes from the folder the temporary files of writes that never finished (their writer
    // crashed or was killed). A write in progress, of this process or another, holds its temporary
    // file (locked, or open without sharing) and is left alone. The number removed.
    int removeAbandonedTemporaryFiles() const;

    // Tests only: every write of file bytes after this call may take `bytes` in all, then fails as a
    // full disk does (negative: no limit).
    static void limitWritesForTesting (int64_t bytes);

    // Tests only: the system refuses every later kept read's copy (see readFileKept), or no longer.
    static void refuseKeptCopiesForTesting (bool refuse);

    // Tests only: the system refuses every later update lock's file lock, as a folder that keeps no
    // locks does (see UpdateLock), or no longer.
    static void refuseFileLocksForTesting (bool refuse);

    // Tests only: runs for every later write with its temporary file, whole and on the disk, just
    // before it takes the file's name (an empty function: none).
    static void beforeRenameForTesting (std::function<void (const juce::File& temporary)> hook);

private:
    juce::File root;
};
