#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <vector>

// For each MIDI channel, the controllers that the channel's program assigns to its four sub-systems
// (list 0 Synth, 1 Prg Insert, 2 Aux 1, 3 Aux 2), so the editor can show one control per assigned
// controller. Rebuilt on the thread that selects a program and read on the message thread: each
// refresh is done under a short lock, so a reader never sees half of one.
class ChannelListTables
{
public:
    static constexpr int numLists = 4, numChannels = 16, maxEntries = 128;

    // One assignment record of a program: record byte 0 (sub-system), byte 2 (value), byte 3
    // (controller) and the program's own text for it.
    struct Assignment
    {
        int subsystem = 0;
        int value = 0;
        int controller = 0;
        juce::String text;
    };

    // What a refresh listed: the controller entries to name and set in the parameter table.
    struct Listed
    {
        int list, controller, value;
        juce::String text;
    };

    // Rebuilds the four lists of one channel; controllers 0 and 32 are never listed, and each other
    // controller at most once, in the list of the first record that names it.
    std::vector<Listed> refresh (int channel, const std::vector<Assignment>& records);

    int getCount (int list, int channel) const;
    int getEntry (int list, int channel, int i) const;

    static int listForSubsystem (int subsystem) noexcept;
    static const char* listName (int list) noexcept;

private:
    void append (int list, int channel, int controller);

    mutable juce::SpinLock lock;
    std::array<std::array<uint8_t, numChannels>, numLists> counts {};
    std::array<std::array<uint8_t, numChannels * maxEntries>, numLists> tables {};
};
