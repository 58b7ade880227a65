#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class ObjectBankStore;

// Puts what one instance's bank received or was refused into its bank file as the file is now, for
// a caller that holds the file's update lock: first the objects instances that went kept beside it
// (UnsavedObjects), then these, so that every instance's objects stay. The file is read afresh each
// time: one that cannot be read now fails this merge alone and stays as it is. One that holds no
// bank of the type, or no place for one of the objects (a tag gone in its middle), is the user's:
// it is kept aside as damaged and the whole bank written instead; a file missing (or empty) takes
// the whole bank too. A kept file goes only once the bank file holds what it kept.
class BankFileMerge
{
public:
    // The ids ascending, as the bank holds them (an id it holds nothing of: taken away).
    static juce::Result intoFile (const ObjectBankStore& bank, const std::vector<int>& ids, const juce::File& file);
};
