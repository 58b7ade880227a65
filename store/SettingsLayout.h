#pragma once

#include <array>

// The settings entries this program reads or writes, by name. Each name stands at its place in the
// settings file, which the files on users' machines hold: an entry never moves, and a new one takes
// a place that nothing reads yet (a row below marked "not read").
enum class SettingsEntry : int
{
    version                     = 0,
    editorWidth                 = 6,
    editorHeight                = 7,
    thruHostToPort              = 8,
    delayLayout                 = 10,
    outputDelay44100            = 11,   // the first of the six host rates' delays, 11..16
    bufferRange                 = 17,
    userBufferDelay             = 18,
    midiChannel                 = 42,
    clock                       = 43,
    thruPortToHost              = 46,
    programChangeWithAutomation = 47,
};

namespace SettingsLayout
{
    constexpr int indexOf (SettingsEntry entry) noexcept   { return static_cast<int> (entry); }

    // The settings file's places in order, each a run of entries: where it starts, how many, and the
    // default each of them holds in a new file.
    struct Row { int first; int count; const char* defaultText; };

    inline constexpr Row rows[] {
        //  first                                       count default            meaning
        { indexOf (SettingsEntry::version),             1,    "1.1.0 - 0 3 7" }, // written, never compared
        { 1,                                            3,    "-1" },            // not read
        { 4,                                            1,    "100" },           // not read
        { 5,                                            1,    "0" },             // not read
        { indexOf (SettingsEntry::editorWidth),         1,    "" },              // pixels; the editor writes it at every resize
        { indexOf (SettingsEntry::editorHeight),        1,    "" },              // likewise
        { indexOf (SettingsEntry::thruHostToPort),      1,    "1" },             // 1: the host's MIDI goes on to the keyboard port
        { 9,                                            1,    "0" },             // not read
        { indexOf (SettingsEntry::delayLayout),         1,    "0" },             // delayLayoutMark while the delay entries are of this layout
        { indexOf (SettingsEntry::outputDelay44100),    6,    "0" },             // output delay in ms, rate index 0..5 (44100 .. 192000 Hz)
        { indexOf (SettingsEntry::bufferRange),         1,    "0" },             // 400 USER, 401 SMALL, 402 MEDIUM, 403 LARGE
        { indexOf (SettingsEntry::userBufferDelay),     1,    "0" },             // output delay in ms of the USER buffer range
        { 19,                                           23,   "0" },             // not read
        { indexOf (SettingsEntry::midiChannel),         1,    "0" },             // MIDI's number, 1..16; start-up puts anything else back to 1
        { indexOf (SettingsEntry::clock),               1,    "0" },             // 1: MIDI clock to the keyboard
        { 44,                                           2,    "0" },             // not read
        { indexOf (SettingsEntry::thruPortToHost),      1,    "0" },             // 1: the keyboard's MIDI goes on to the host
        { indexOf (SettingsEntry::programChangeWithAutomation), 1, "1" },        // 1: a program change from the keyboard is reported as automation
        { 48,                                           7,    "0" },             // not read
    };

    // The entries the file holds; a load keeps this many.
    inline constexpr int numFileEntries = [] { int n = 0; for (const auto& r : rows) n += r.count; return n; }();

    // Delay entries of another layout (their marker is not this) are put back: the marker, no delays,
    // the MEDIUM buffer range.
    inline constexpr int delayLayoutMark = 333;
    inline constexpr const char* bufferRangeMedium = "402";

    // The six host rates each keep a delay: rate index 0..5.
    inline constexpr int numRates = 6;
    constexpr SettingsEntry outputDelayOf (int rateIndex) noexcept
    {
        return static_cast<SettingsEntry> (indexOf (SettingsEntry::outputDelay44100) + rateIndex);
    }

    // The output delay table's entries in its order: the six rates', then the USER buffer range's.
    inline constexpr std::array<SettingsEntry, numRates + 1> delayTableEntries {
        outputDelayOf (0), outputDelayOf (1), outputDelayOf (2), outputDelayOf (3), outputDelayOf (4), outputDelayOf (5),
        SettingsEntry::userBufferDelay
    };

    // Every place from 0 on, once and in order.
    constexpr bool rowsFollowOn()
    {
        int next = 0;
        for (const auto& r : rows)
        {
            if (r.first != next || r.count < 1)
                return false;
            next += r.count;
        }
        return true;
    }
    static_assert (rowsFollowOn(), "the settings rows cover every place of the file, in order");
}
