/*
 * Builds and reads the per-channel controller lists; one lock guards the counts and the entry
 * tables together, so a refresh is never seen half done.
 */
#include "link/ChannelListTables.h"

// Maps a record's sub-system byte to a list index: 1 Synth, 4 Prg Insert, 2 Aux 1, 3 Aux 2; any
// other value, 0 included, gives -1 and the record is skipped.
int ChannelListTables::listForSubsystem (int subsystem) noexcept
{
    switch (subsystem)
    {
        case 1: return 0;
        case 4: return 1;
        case 2: return 2;
        case 3: return 3;
        default: return -1;
    }
}

const char* ChannelListTables::listName (int list) noexcept
{
    static const char* const names[] = { "Synth", "Prg Insert", "Aux 1", "Aux 2" };
    // An out-of-range list gives an empty name instead of reading past the array.
    return list >= 0 && list < numLists ? names[list] : "";
}

std::vector<ChannelListTables::Listed> ChannelListTables::refresh (int channel, const std::vector<Assignment>& records)
{
    std::vector<Listed> listed;
    if (channel < 0 || channel >= numChannels)
        return listed;

    // Marks controllers already taken in this refresh; starting with 0 and 32 marked keeps bank
    // select out of every list. Example: records naming 7, 32, 7 list 7 once, in the first
    // record's list.
    std::array<bool, 128> seen {};
    seen[0] = seen[32] = true;

    const juce::SpinLock::ScopedLockType sl (lock);
    // All four lists of the channel are emptied before refilling, so a controller the new program
    // no longer assigns disappears.
    for (int l = 0; l < numLists; ++l)
        counts[(size_t) l][(size_t) channel] = 0;

    for (const auto& r : records)
    {
        if (r.controller < 0 || r.controller > 127)
            continue;
        const int list = listForSubsystem (r.subsystem);
        if (list < 0 || seen[(size_t) r.controller])
            continue;
        append (list, channel, r.controller);
        seen[(size_t) r.controller] = true;
        listed.push_back ({ list, r.controller, r.value, r.text });
    }
    return listed;
}

void ChannelListTables::append (int list, int channel, int controller)
{
    auto& count = counts[(size_t) list][(size_t) channel];
    if (count >= maxEntries)
        return;
    // Channel c's entries sit at slots c*128 up to c*128+127 of the list's flat table; channel 2's
    // third entry is slot 258.
    tables[(size_t) list][(size_t) (channel * maxEntries + count)] = (uint8_t) controller;
    ++count;
}

int ChannelListTables::getCount (int list, int channel) const
{
    if (list < 0 || list >= numLists || channel < 0 || channel >= numChannels)
        return 0;
    const juce::SpinLock::ScopedLockType sl (lock);
    return counts[(size_t) list][(size_t) channel];
}

int ChannelListTables::getEntry (int list, int channel, int i) const
{
    // Any argument out of range gives 0 instead of failing.
    if (list < 0 || list >= numLists || channel < 0 || channel >= numChannels || i < 0 || i >= maxEntries)
        return 0;
    const juce::SpinLock::ScopedLockType sl (lock);
    return tables[(size_t) list][(size_t) (channel * maxEntries + i)];
}
