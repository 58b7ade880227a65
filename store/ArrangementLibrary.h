#pragma once

#include "store/CopiedWhole.h"
#include "store/LibraryFormat.h"

#include <vector>

// The arrangement library: an ordered list of named arrangements (each entry a name field and a
// program chunk), its modified flag, and its file image (".tz5arrlib"). The list view shows it; this
// class holds and checks the bytes, so it runs without a display.
class ArrangementLibrary
{
public:
    // Bounds on what a file may ask of the reader: a library of a few thousand entries is far beyond
    // anything a user keeps, an entry is 627 bytes when this program writes it. The list never grows
    // past what the reader takes, and nothing larger is written, so every file written reads back.
    static constexpr int maxEntries = 4096;
    static constexpr int maxEntrySize = 65536;
    static constexpr juce::int64 maxFileSize = 16 * 1024 * 1024;

    ArrangementLibrary() = default;
    ArrangementLibrary (const ArrangementLibrary&) = default;
    ArrangementLibrary (ArrangementLibrary&&) noexcept = default;
    ArrangementLibrary& operator= (ArrangementLibrary&&) noexcept = default;
    // An entry may be empty.
    ArrangementLibrary& operator= (const ArrangementLibrary& other)  { return assignCopiedWhole (*this, other); }

    enum class ReadResult
    {
        replaced,   // the list now holds the image's entries
        ignored,    // under 12 bytes or a count below 1: the list stays as it was
        rejected    // a number out of range or a file too big: list and modified flag unchanged
    };

    enum class LoadResult
    {
        loaded,     // read (replaced or ignored); the modified flag is clear
        noFile,     // the path names nothing, or a folder: nothing changed
        rejected    // damaged, oversized or not a regular file that can be read: nothing changed
    };

    int size() const noexcept                          { return (int) items.size(); }
    bool isEmpty() const noexcept                      { return items.empty(); }
    bool isFull() const noexcept                       { return size() >= maxEntries; }
    bool isModified() const noexcept                   { return modified; }
    void setModified() noexcept                        { modified = true; }

    bool isValidIndex (int index) const noexcept       { return index >= 0 && index < size(); }
    const juce::MemoryBlock& getItem (int index) const;   // an empty block outside the list
    juce::String getName (int index) const;
    juce::MemoryBlock getData (int index) const;

    // The file image: the count, then each entry as its length and its bytes. An empty entry is
    // written as a zero length so that it keeps its place; an empty list gives a count of 0.
    juce::MemoryBlock serialise() const;

    // Replaces the list by the entries of a file image, as many as it holds: a count that promises
    // more entries than are there gives only those, an entry cut short keeps the bytes present.
    // When the image does not add up (its count, a cut entry, bytes after the last entry),
    // `problem` (when given) says how, for the user; it is cleared when it does. `wholeEntries` (when
    // given) is how many of the entries taken came whole: all but a last one cut short.
    ReadResult parse (const void* data, size_t numBytes, juce::String* problem = nullptr, int* wholeEntries = nullptr);

    // Reads a whole file (at most maxFileSize bytes); the modified flag is cleared unless nothing
    // could be taken from it. `problem` and `wholeEntries` as for parse.
    LoadResult loadFile (const juce::File& file, juce::String* problem = nullptr, int* wholeEntries = nullptr);

    // Replaces the file in one step; the modified flag is cleared only when the file was written.
    // A list the reader would refuse (see whyUnwritable) is not written.
    bool saveFile (const juce::File& file);

    // Why this list's image could not be read back (more than maxEntries entries, an entry or the
    // whole image beyond its bound); empty when it can.
    juce::String whyUnwritable() const;

    // The built-in library: "EDM", "Hip Hop" and "Rock" from the built-in arrangements; not modified.
    void loadDefault();
    static juce::MemoryBlock defaultImage();

    // Appends an entry; false, and nothing added, when the list is full or the entry would be
    // larger than the reader takes.
    bool addItem (const juce::String& name, const juce::MemoryBlock& data);
    bool removeItem (int index);
    void clear();
    // Only entries of at least 300 bytes have a name field to rewrite.
    bool rename (int index, const juce::String& name);

    // Takes over what another writer changed in the file since `base` was read from it (`theirs` is
    // the file now): the entries it removed go from this list, the ones it added are appended; this
    // list's own changes stay. Entries are compared by their bytes. Of a file that could not be read
    // whole (`theirsWhole` false) nothing counts as removed: an entry missing there may only have
    // been lost with the rest of it. The number of entries changed.
    int mergeChanges (const ArrangementLibrary& base, const ArrangementLibrary& theirs, bool theirsWhole = true);

    // Appends every entry of `other` that this list does not hold yet (compared by their bytes), up
    // to maxEntries. The number appended; `left` (when given) is how many did not fit.
    int addMissing (const ArrangementLibrary& other, int* left = nullptr);

private:
    friend class LibraryFileSession;
    std::vector<juce::MemoryBlock> items;
    bool modified = false;
};

// The library file the library tab opens and closes with, which other instances on the same data
// folder use too. It remembers what the file held when it was read, so that a save writes only
// when this list changed since, takes over what another instance saved there meanwhile, and
// keeps a file that could not be read, or did not add up, under another name before writing in its
// place.
class LibraryFileSession
{
public:
    // How long a save waits for another instance's save of the same file to end.
    static constexpr int defaultLockWaitMs = 5000;

    explicit LibraryFileSession (juce::File libraryFile, int lockWaitMs = defaultLockWaitMs)
        : file (std::move (libraryFile)), lockWait (lockWaitMs) {}
    LibraryFileSession (const LibraryFileSession&) = default;
    LibraryFileSession (LibraryFileSession&&) noexcept = default;
    LibraryFileSession& operator= (LibraryFileSession&&) noexcept = default;
    // The bytes of a file that is not there are an empty block.
    LibraryFileSession& operator= (const LibraryFileSession& other)  { return assignCopiedWhole (*this, other); }

    // Fills the list from the file (the built-in library when there is none). `problem` tells the
    // user about a file that could not be read or did not add up; empty when it was fine.
    ArrangementLibrary::LoadResult open (ArrangementLibrary& library, juce::String& problem);

    // Whether the list differs from what was read (or last saved).
    bool hasChanges (const ArrangementLibrary& library) const;

    // Writes the list when it changed here, first taking over what another instance saved to the
    // file since (see mergeChanges; the list then shows that too). The file is locked against the
    // other instances' saves, in any process, from the read to the write, so none lands in between
    // unseen; one that holds it longer than the wait fails this save. A list the reader would
    // refuse is not written. On failure nothing was written and the reason is given back; the list
    // is as it was, except when the file there had to be kept aside first: it stays aside, and the
    // list then holds what was taken from it too, for the next save.
    juce::Result save (ArrangementLibrary& library);

    const juce::File& getFile() const noexcept   { return file; }

private:
    juce::File file;
    int lockWait;
    ArrangementLibrary base;            // the list as read or last saved
    bool fileThere = false;             // the file existed when read or last saved
    juce::MemoryBlock fileBytes;        // and held these bytes
    juce::String keepAs;                // why the file as read must be kept before it is replaced
};
