#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Objects a bank received or was refused that could not be put into its bank file when their
// instance went (the file's lock could not be taken, the file could not be read or written): kept
// in a file of their own beside the bank file, "<name> (unsaved)<extension>", else "<name>
// (unsaved) (2)<extension>" and on, never over an existing file, until an instance on the folder
// puts them into the bank file (at its start or a receive's end) and removes the kept file.
// A kept file holds the ids, then the whole bank as it was, so that taking them back is one merge.
class UnsavedObjects
{
public:
    // Writes the ids and the bank's bytes to a new file beside the bank file. The file, or none with
    // `whyNot` said.
    static juce::File keepBeside (int typeCode, const std::vector<int>& ids, const juce::MemoryBlock& bank,
                                  const juce::File& bankFile, juce::String& whyNot);

    // The files kept beside this bank file, the oldest first (the later of two keeps the same id).
    static juce::Array<juce::File> keptBeside (const juce::File& bankFile);

    struct Kept
    {
        std::vector<int> ids;      // ascending
        juce::MemoryBlock bank;    // a whole bank of the type, holding them
    };
    // What a kept file holds for a bank of this type and number of entries; none when it is not
    // that (damaged, another bank's, or still empty while its writer is at it), `whyNot` said.
    static std::optional<Kept> read (const juce::File& kept, int typeCode, int entries, juce::String& whyNot);
};
