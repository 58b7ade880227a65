#pragma once

#include <juce_core/juce_core.h>

#include "store/HolderFile.h"

#include <cstdint>
#include <memory>

// A lock on a file among all who take it this way, in this process and in others, held while the
// object lives: for a change that reads the file, merges and writes it back, so that no one else's
// change lands in between and is lost. It is kept in a hidden file beside the file the name leads
// to (".<name>.lock", which stays there; never followed when it is a link); the system lets go of
// it when its holder ends, however it ends, so a killed process never keeps it. Where the system
// keeps no such locks (some network folders), a holder file beside it (".<name>.lock-holder", see
// HolderFile) holds it instead. Another holder is waited for maxWaitMs at most: past that, or when
// no lock file can be made there, it is not held and result() says why, naming the file. On
// Windows, a folder that keeps no locks is written unlocked (result() ok).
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
    std::unique_ptr<HolderFile> holder;     // held through this holder file (see above)
    juce::Result status = juce::Result::ok();
};
