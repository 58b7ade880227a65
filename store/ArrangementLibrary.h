#pragma once

#include "store/LibraryFormat.h"

#include <vector>

// The arrangement library: an ordered list of named arrangements (each entry a name field and a
// program chunk), its modified flag, and its file image (".tz5arrlib"). The list view shows it; this
// class holds and checks the bytes, so it runs without a display.
class ArrangementLibrary
{
public:
    // Bounds on what a file may ask of the reader: a library of a few thousand entries is far beyond
    // anything a user keeps, an entry is 627 bytes when this program writes it.
    static constexpr int maxEntries = 4096;
    static constexpr int maxEntrySize = 65536;
    static constexpr juce::int64 maxFileSize = 16 * 1024 * 1024;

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
    bool isModified() const noexcept                   { return modified; }
    void setModified() noexcept                        { modified = true; }

    bool isValidIndex (int index) const noexcept       { return index >= 0 && index < size(); }
    const juce::MemoryBlock& getItem (int index) const;   // an empty block outside the list
    juce::String getName (int index) const;
    juce::MemoryBlock getData (int index) const;

    // The file image: the count, then each entry as its length and its bytes. An empty entry is
    // written as a zero length so that it keeps its place; an empty list gives a count of 0.
    juce::MemoryBlock serialise() const;

    // Replaces the list by the entries of a file image. A count above the entries present gives
    // empty entries at the end; a cut entry is padded with zeros to its stated length.
    ReadResult parse (const void* data, size_t numBytes);

    // Reads a whole file (at most maxFileSize bytes); the modified flag is cleared unless nothing
    // could be taken from it.
    LoadResult loadFile (const juce::File& file);

    // Replaces the file in one step; the modified flag is cleared only when the file was written.
    bool saveFile (const juce::File& file);

    // The built-in library: "EDM", "Hip Hop" and "Rock" from the built-in arrangements; not modified.
    void loadDefault();
    static juce::MemoryBlock defaultImage();

    void addItem (const juce::String& name, const juce::MemoryBlock& data);
    bool removeItem (int index);
    void clear();
    // Only entries of at least 300 bytes have a name field to rewrite.
    bool rename (int index, const juce::String& name);

private:
    std::vector<juce::MemoryBlock> items;
    bool modified = false;
};
