#include <gtest/gtest.h>

#include "link/MidiBytes.h"
#include "plugin/HostEventFilter.h"

#include <vector>

TEST (HostThruFraming, WholeMessagesAtTheirOwnLength)
{
    struct Case { const char* what; std::vector<uint8_t> bytes; int length; };
    const Case cases[] = {
        { "note on",                 { 0x90, 60, 100 },             3 },
        { "note with spare bytes",   { 0x90, 60, 100, 0 },          3 },
        { "program change",          { 0xC3, 5 },                   2 },
        { "short note",              { 0x90, 60 },                  0 },
        { "data byte above 127",     { 0x90, 0x80, 1 },             0 },
        { "real-time FF",            { 0xFF, 0, 0 },                1 },
        { "clock",                   { 0xF8 },                      1 },
        { "song position",           { 0xF2, 1, 2 },                3 },
        { "song select",             { 0xF3, 4 },                   2 },
        { "tune request",            { 0xF6 },                      1 },
        { "undefined F4",            { 0xF4 },                      0 },
        { "lone F7",                 { 0xF7 },                      0 },
        { "stray F0",                { 0xF0 },                      0 },
        { "sysex without F7",        { 0xF0, 1, 2 },                0 },
        { "sysex",                   { 0xF0, 1, 2, 0xF7 },          4 },
        { "sysex, bytes after F7",   { 0xF0, 1, 0xF7, 0x90 },       3 },
        { "status inside sysex",     { 0xF0, 1, 0x90, 0xF7 },       0 },
        { "data first",              { 0x40, 0x40 },                0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MidiBytes::wholeMessageLength (c.bytes.data(), (int) c.bytes.size()), c.length) << c.what;
}

namespace
{
    struct Sysex
    {
        explicit Sysex (size_t size, size_t f7At = 0)
        {
            dump.assign (size, 0x11);
            if (size > 0)
                dump.front() = (char) 0xF0;
            if (size > 1)
                dump.back() = (char) 0xF7;
            if (f7At > 0)
                dump[f7At] = (char) 0xF7;
            event.type = kVstSysExType;
            event.byteSize = (int) sizeof (event);
            event.dumpBytes = (VstIntPtr) size;
            event.sysexDump = dump.empty() ? nullptr : dump.data();
        }
        VstEvent* get() { return reinterpret_cast<VstEvent*> (&event); }

        std::vector<char> dump;
        VstMidiSysexEvent event {};
    };
}

TEST (HostEventFilter, OnlyEventsTheFrameworkCanCarryPass)
{
    for (size_t size = 65525; size <= 65540; ++size)
        EXPECT_EQ (HostEventFilter::isCarried (Sysex (size).get()), size <= 65529) << size;

    // The framework keeps a system-exclusive event up to its first F7.
    EXPECT_TRUE (HostEventFilter::isCarried (Sysex (100000, 50).get()));
    EXPECT_FALSE (HostEventFilter::isCarried (Sysex (0).get()));

    Sysex noDump (10);
    noDump.event.sysexDump = nullptr;
    EXPECT_FALSE (HostEventFilter::isCarried (noDump.get()));

    // A meta event is kept by the length the framework reads straight after FF: 83 FF 7F spells 65,535.
    const uint8_t meta[] { 0xFF, 0x83, 0xFF, 0x7F };
    EXPECT_EQ (HostEventFilter::storedLength (meta, 70000), 65535 + 2 + 3);
    EXPECT_EQ (HostEventFilter::storedLength (meta, 4), 4);
    const uint8_t unterminated[] { 0xFF, 0x81, 0x81, 0x81, 0x81, 0x81 };
    EXPECT_EQ (HostEventFilter::storedLength (unterminated, 6), 2);

    VstMidiEvent note {};
    note.type = kVstMidiType;
    EXPECT_TRUE (HostEventFilter::isCarried (reinterpret_cast<VstEvent*> (&note)));
}

TEST (HostEventFilter, ForwardsTheRestInOrderAndCountsWhatItLeftOut)
{
    // More events than one part holds, every third too long.
    std::vector<Sysex> events;
    events.reserve (300);
    for (int i = 0; i < 300; ++i)
        events.emplace_back (i % 3 == 0 ? 65530 : (size_t) (10 + i));
    std::vector<uint8_t> listBytes (sizeof (VstEvents) + events.size() * sizeof (VstEvent*));
    auto* list = reinterpret_cast<VstEvents*> (listBytes.data());
    list->numEvents = (int) events.size();
    for (size_t i = 0; i < events.size(); ++i)
        list->events[i] = events[i].get();

    std::vector<VstEvent*> got;
    int calls = 0;
    const int dropped = HostEventFilter::forward (list, [&] (const VstEvents* part)
    {
        ++calls;
        EXPECT_NE (part, list);
        EXPECT_LE (part->numEvents, (int) HostEventFilter::chunkSize);
        got.insert (got.end(), part->events, part->events + part->numEvents);
    });
    EXPECT_EQ (dropped, 100);
    EXPECT_EQ (calls, 2);
    std::vector<VstEvent*> expected;
    for (int i = 0; i < 300; ++i)
        if (i % 3 != 0)
            expected.push_back (events[(size_t) i].get());
    EXPECT_EQ (got, expected);

    // With nothing to leave out the host's own list goes on as it is.
    list->numEvents = 2;
    list->events[0] = events[1].get();
    list->events[1] = events[2].get();
    calls = 0;
    EXPECT_EQ (HostEventFilter::forward (list, [&] (const VstEvents* part) { ++calls; EXPECT_EQ (part, list); }), 0);
    EXPECT_EQ (calls, 1);
}
