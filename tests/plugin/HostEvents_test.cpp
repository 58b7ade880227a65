/*
 * Tests the path from a host's event list to the framework's MIDI buffer.
 * MidiBytes::wholeMessageLength frames raw bytes, and HostEventFilter decides which host events
 * can be carried, by returning a non-negative kept length. HostEventFilter::take passes those
 * events into a HostEventInbox, which stores each one's bytes with a sample position. The inbox
 * reads them back sorted by position and stable in the order taken, once placeWithin has clamped
 * them to the block or to the current piece. It then appends them to a juce::MidiBuffer, and clear
 * readies it for the next block; counts of dropped events persist until then.
 */
#include <gtest/gtest.h>

#include "link/MidiBytes.h"
#include "plugin/HostEventFilter.h"
#include "support/RealTimeProbe.h"

#include <algorithm>
#include <climits>
#include <vector>

TEST (HostThruFraming, WholeMessagesAtTheirOwnLength)
{
    // A length of 0 means the bytes do not start with one whole message. Any bytes after a whole
    // message are ignored, so { 0x90, 60, 100, 0 } gives 3.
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
    // Builds a host-style system-exclusive event that owns its dump. The event's pointer aims into
    // the vector's buffer, so a copy of a Sysex would point at the original's bytes.
    struct Sysex
    {
        // The dump is F0, then 0x11 bytes, then a final F7. f7At places one more F7 earlier, and 0
        // adds none because index 0 holds F0. A size of 1 gives a lone F0.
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
            // An empty dump is handed over as a null pointer, the case the filter must refuse.
            event.sysexDump = dump.empty() ? nullptr : dump.data();
        }
        // The sysex event begins with the same header fields as VstEvent, so the host list can
        // hold it through that type.
        VstEvent* get() { return reinterpret_cast<VstEvent*> (&event); }

        std::vector<char> dump;
        VstMidiSysexEvent event {};
    };
}

TEST (HostEventFilter, OnlyEventsTheFrameworkCanCarryPass)
{
    // Sizes 65525 through 65540 are probed, and only those of at most 65529 bytes are kept.
    for (size_t size = 65525; size <= 65540; ++size)
        EXPECT_EQ (HostEventFilter::keptLength (Sysex (size).get()) >= 0, size <= 65529) << size;

    // The framework keeps a system-exclusive event up to its first F7.
    EXPECT_TRUE (HostEventFilter::keptLength (Sysex (100000, 50).get()) >= 0);
    EXPECT_FALSE (HostEventFilter::keptLength (Sysex (0).get()) >= 0);

    Sysex noDump (10);
    noDump.event.sysexDump = nullptr;
    // A nonzero size with no dump bytes must be refused.
    EXPECT_FALSE (HostEventFilter::keptLength (noDump.get()) >= 0);

    // A meta event is kept by the length the framework reads straight after FF: 83 FF 7F spells 65,535.
    const uint8_t meta[] { 0xFF, 0x83, 0xFF, 0x7F };
    // With 70000 bytes available, the stored length follows the declared meta length plus its
    // header. With only 4 bytes given, the result is capped at those 4.
    EXPECT_EQ (HostEventFilter::storedLength (meta, 70000), 65535 + 2 + 3);
    EXPECT_EQ (HostEventFilter::storedLength (meta, 4), 4);
    const uint8_t unterminated[] { 0xFF, 0x81, 0x81, 0x81, 0x81, 0x81 };
    // Length bytes that never end within the given bytes yield 2.
    EXPECT_EQ (HostEventFilter::storedLength (unterminated, 6), 2);

    VstMidiEvent note {};
    note.type = kVstMidiType;
    // A plain MIDI event is kept.
    EXPECT_TRUE (HostEventFilter::keptLength (reinterpret_cast<VstEvent*> (&note)) >= 0);
}

TEST (HostEventFilter, TakesWhatTheFrameworkCanCarryInOrderAndCountsTheRest)
{
    // Every third too long; positions falling, so that the inbox has to sort.
    std::vector<Sysex> events;
    // Reserving first keeps each Sysex in place, so the event pointers stored in the list below
    // stay valid. A reallocation would move the objects.
    events.reserve (300);
    for (int i = 0; i < 300; ++i)
    {
        // Every index divisible by 3 is 65530 bytes, one past the limit, so 100 of the 300 must be
        // dropped. The others are 10 + i bytes long.
        events.emplace_back (i % 3 == 0 ? 65530 : (size_t) (10 + i));
        // Positions fall as i rises, and indices share them in pairs: i = 0 and 1 both land at
        // 1000, and their order must hold.
        events.back().event.deltaFrames = 1000 - i / 2;
    }
    // The host list ends in an array of event pointers, so room for all 300 pointers is allocated
    // beyond the header.
    std::vector<uint8_t> listBytes (sizeof (VstEvents) + events.size() * sizeof (VstEvent*));
    auto* list = reinterpret_cast<VstEvents*> (listBytes.data());
    list->numEvents = (int) events.size();
    for (size_t i = 0; i < events.size(); ++i)
        list->events[i] = events[i].get();

    HostEventInbox inbox;
    HostEventFilter::take (list, inbox);
    // A null list adds nothing and changes no count.
    HostEventFilter::take (nullptr, inbox);
    EXPECT_EQ (inbox.numDropped(), 100u);

    std::vector<std::pair<int, int>> got, expected;
    for (int i = 0; i < 300; ++i)
        if (i % 3 != 0)
            expected.emplace_back (1000 - i / 2, 10 + i);
    // A stable sort by position keeps list order within equal positions, which is the order the
    // inbox must reproduce.
    std::stable_sort (expected.begin(), expected.end(), [] (auto& a, auto& b) { return a.first < b.first; });
    inbox.forEachInOrder ([&] (int position, const uint8_t* bytes, int size)
    {
        EXPECT_EQ (bytes[0], 0xF0);
        // Each kept dump arrives whole, from F0 to its final F7.
        EXPECT_EQ (bytes[size - 1], 0xF7);
        got.emplace_back (position, size);
    });
    EXPECT_EQ (got, expected);
}

namespace
{
    using Event = std::pair<int, std::vector<uint8_t>>;

    std::vector<Event> read (HostEventInbox& inbox)
    {
        std::vector<Event> events;
        inbox.forEachInOrder ([&] (int position, const uint8_t* bytes, int size)
        {
            events.emplace_back (position, std::vector<uint8_t> (bytes, bytes + size));
        });
        return events;
    }

    void add (HostEventInbox& inbox, const Event& e)
    {
        inbox.add (e.first, e.second.data(), (int) e.second.size());
    }
}

TEST (HostEventInbox, ReadsBySamplePositionEventsAtOneSampleInTheOrderTakenIn)
{
    HostEventInbox inbox;
    // Two lists of one block, each out of order; a note restruck at one sample must stay off, then on.
    const std::vector<Event> first { { 30, { 0x90, 60, 1 } }, { 10, { 0x80, 60, 0 } }, { 10, { 0x90, 60, 2 } },
                                     { -5, { 0xF8 } } };
    const std::vector<Event> second { { 10, { 0xB0, 1, 3 } }, { 0, { 0xF0, 1, 0xF7 } }, { 30, { 0x80, 60, 0 } } };
    for (const auto& e : first)
        add (inbox, e);
    for (const auto& e : second)
        add (inbox, e);
    // Ties at 10 keep the order taken in: the note-off and note-on from the first list, then the
    // controller from the second. At 30, the note-on stays ahead of the later note-off.
    EXPECT_EQ (read (inbox), (std::vector<Event> { { -5, { 0xF8 } }, { 0, { 0xF0, 1, 0xF7 } }, { 10, { 0x80, 60, 0 } },
                                                   { 10, { 0x90, 60, 2 } }, { 10, { 0xB0, 1, 3 } }, { 30, { 0x90, 60, 1 } },
                                                   { 30, { 0x80, 60, 0 } } }));
    // Read again, it is the same; cleared, it is empty and takes a new block.
    EXPECT_EQ (read (inbox).size(), 7u);
    inbox.clear();
    EXPECT_TRUE (inbox.isEmpty());
    add (inbox, { 5, { 0x90, 61, 1 } });
    EXPECT_EQ (read (inbox), (std::vector<Event> { { 5, { 0x90, 61, 1 } } }));
    EXPECT_EQ (inbox.numDropped(), 0u);
}

TEST (HostEventInbox, EventsOutsideTheBlockGoToItsFirstOrLastSampleInTheOrderListed)
{
    const std::vector<uint8_t> on { 0x90, 60, 100 }, off { 0x80, 60, 0 }, cc { 0xB0, 1, 9 };
    struct Case { const char* what; int samples; std::vector<Event> listed, read; };
    // Positions before the block go to sample 0 and those at or past its end go to samples - 1.
    // Ties keep the listed order, so an INT_MAX note-off listed first stays ahead of a note-on at
    // 479. A block of 0 samples puts both at 0.
    const Case cases[] {
        { "ended a sample before the block",  480, { { 0, on }, { -1, off } },                    { { 0, on }, { 0, off } } },
        { "ended long before it",             480, { { 0, on }, { -100000, off } },               { { 0, on }, { 0, off } } },
        { "ended at the least position",      480, { { 0, on }, { INT_MIN, off } },               { { 0, on }, { 0, off } } },
        { "struck and ended far past it",     480, { { INT_MAX, on }, { 10000000, off } },        { { 479, on }, { 479, off } } },
        { "past it, listed first",            480, { { INT_MAX, off }, { 479, on }, { 3, cc } },  { { 3, cc }, { 479, off }, { 479, on } } },
        { "before it, among events in it",    64,  { { 5, on }, { -3, cc }, { 0, off } },         { { 0, cc }, { 0, off }, { 5, on } } },
        { "a block of no samples",            0,   { { 7, on }, { -7, off } },                    { { 0, on }, { 0, off } } },
    };
    HostEventInbox inbox;
    for (const auto& c : cases)
    {
        for (const auto& e : c.listed)
            add (inbox, e);
        // Positions are clamped before reading, and each case is cleared so that it cannot leak
        // into the next.
        inbox.placeWithin (c.samples);
        EXPECT_EQ (read (inbox), c.read) << c.what;
        inbox.clear();
    }
}

// A block handed to the framework in pieces: each piece reads the events that fall in it, from its
// own start, in the order taken in; those before the block go to the first piece, those past it to
// the last; a piece's reader empties only its piece.
TEST (HostEventInbox, EachPieceOfABlockReadsItsOwnEventsFromItsStart)
{
    const std::vector<uint8_t> on { 0x90, 60, 100 }, off { 0x80, 60, 0 }, cc { 0xB0, 1, 9 };
    HostEventInbox inbox;
    // The three pieces cover 1112 samples, so 1023 falls inside the last piece and INT_MAX lies
    // past it.
    for (const Event& e : std::vector<Event> { { 1000, off }, { 511, on }, { -4, cc }, { 512, cc }, { 511, off }, { 1023, on },
                                               { INT_MAX, off }, { 600, on } })
        add (inbox, e);
    struct Piece { int first, length; bool last; std::vector<Event> read; };
    // Positions are counted from each piece's start. In the second piece, 512 becomes 0 and 600
    // becomes 88. In the last, 1000 becomes 188, 1023 becomes 211, and INT_MAX is clamped to 299.
    // The -4 controller goes to the first piece at 0.
    const Piece pieces[] {
        { 0, 512, false, { { 0, cc }, { 511, on }, { 511, off } } },
        { 512, 300, false, { { 0, cc }, { 88, on } } },
        { 812, 300, true, { { 188, off }, { 211, on }, { 299, off } } },
    };
    for (const auto& piece : pieces)
    {
        // Each piece is begun, then clamped to its own length, read, and cleared. endPieces closes
        // the block before the final clear.
        inbox.beginPiece (piece.first, piece.length, piece.last);
        inbox.placeWithin (piece.length);
        EXPECT_EQ (read (inbox), piece.read) << "the piece from " << piece.first;
        inbox.clear();
        // Clearing within a piece empties that piece's events only, while later pieces keep
        // theirs.
        EXPECT_TRUE (read (inbox).empty()) << "the piece from " << piece.first;
    }
    inbox.endPieces();
    inbox.clear();
    EXPECT_TRUE (inbox.isEmpty());
    add (inbox, { 5, on });
    EXPECT_EQ (read (inbox), (std::vector<Event> { { 5, on } }));
}

TEST (HostEventInbox, AFullBlockStillEndsEveryNoteTheHostEnds)
{
    HostEventInbox inbox;
    // Every note of every channel struck at sample 100, then controllers until the block is full.
    for (int key = 0; key < 16 * 128; ++key)
        add (inbox, { 100, { (uint8_t) (0x90 | key / 128), (uint8_t) (key % 128), 64 } });
    int filled = 16 * 128;
    // Controllers are added until add refuses one. That refused event is the single drop, and more
    // than 65536 events fit.
    for (; inbox.add (200, std::vector<uint8_t> { 0xB0, 1, 1 }.data(), 3); ++filled) {}
    EXPECT_EQ (inbox.numDropped(), 1u);
    EXPECT_GT (filled, 1 << 16);

    // Past it: what is not a note-off is dropped; every note is released three times, first before
    // its note-on, then after it, then before again (one release by velocity 0); every channel gets
    // an all-notes-off twice.
    int refused = 0, taken = 0;
    // Any allocation inside this scope is counted. The count is checked only where the probe is
    // available.
    rtprobe::Scope probe;
    for (int pass = 0; pass < 3; ++pass)
        for (int key = 0; key < 16 * 128; ++key)
        {
            const auto ch = (uint8_t) (key / 128), note = (uint8_t) (key % 128);
            const uint8_t on[] { (uint8_t) (0x90 | ch), note, 90 }, off[] { (uint8_t) (0x80 | ch), note, 10 },
                          zero[] { (uint8_t) (0x90 | ch), note, 0 };
            // With the block full, each note-on is refused and counted as dropped.
            refused += inbox.add (300, on, 3) ? 0 : 1;
            const int position[] { 50, 150, 120 };
            // Releases are accepted in all three passes, at 50, 150 and 120. The third is a
            // note-on with velocity 0.
            taken += inbox.add (position[pass], pass == 2 ? zero : off, 3) ? 1 : 0;
        }
    for (int pass = 0; pass < 2; ++pass)
        for (uint8_t ch = 0; ch < 16; ++ch)
        {
            const uint8_t allOff[] { (uint8_t) (0xB0 | ch), 123, 0 };
            // Channel-mode controller 123 is sent at 400, then at 10.
            taken += inbox.add (pass == 0 ? 400 : 10, allOff, 3) ? 1 : 0;
        }
    const auto counts = probe.counts();
    if (rtprobe::available())
    {
        EXPECT_EQ (counts.allocations, 0);
    }
    EXPECT_EQ (refused, 3 * 16 * 128);
    // add reports success for every release and every all-notes-off, although far fewer appear
    // when the events are read.
    EXPECT_EQ (taken, 3 * 16 * 128 + 2 * 16);
    EXPECT_EQ (inbox.numDropped(), 1u + 3u * 16 * 128);

    // Each note ends off, released once, where the host last released it after striking it.
    std::vector<int> released (16 * 128, -1), allOff (16, -1);
    std::vector<bool> sounding (16 * 128, false);
    int count = 0;
    inbox.forEachInOrder ([&] (int position, const uint8_t* bytes, int size)
    {
        ++count;
        ASSERT_EQ (size, 3);
        const int key = (bytes[0] & 0x0F) * 128 + bytes[1];
        if ((bytes[0] & 0xF0) == 0x90)
            sounding[(size_t) key] = true;
        else if ((bytes[0] & 0xF0) == 0x80)
        {
            // Each key must appear released by a 0x80 message once at most.
            EXPECT_EQ (released[(size_t) key], -1) << "released twice: " << key;
            released[(size_t) key] = position;
            sounding[(size_t) key] = false;
        }
        else if (bytes[1] == 123)
            allOff[(size_t) (bytes[0] & 0x0F)] = position;
    });
    // 2048 note-ons plus the controllers make filled, to which come one release per key and one
    // all-notes-off per channel. Every other accepted release is not read out.
    EXPECT_EQ (count, filled + 16 * 128 + 16);
    EXPECT_EQ (std::count (sounding.begin(), sounding.end(), true), 0);
    // Every note's release is read at 150.
    EXPECT_EQ (std::count (released.begin(), released.end(), 150), 16 * 128);
    // Each channel's all-notes-off is read at 400.
    EXPECT_EQ (std::count (allOff.begin(), allOff.end(), 400), 16);

    // The next block has all of its room again.
    inbox.clear();
    add (inbox, { 0, { 0x90, 60, 1 } });
    EXPECT_EQ (read (inbox).size(), 1u);
}

TEST (HostEventInbox, AppendsToTheFrameworksBufferInItsOwnLayoutAsFarAsItsRoomGoes)
{
    HostEventInbox inbox;
    std::vector<uint8_t> dump (300, 0x11);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    const std::vector<Event> events { { 7, { 0x90, 60, 1 } }, { 3, dump }, { 7, { 0xC1, 5 } }, { 9, { 0xF8 } } };
    for (const auto& e : events)
        add (inbox, e);

    // The framework reads back what was appended, in order.
    juce::MidiBuffer empty;
    // Events are appended sorted by position: the dump at 3, then the note and the program change
    // at 7 in the order taken, then the clock at 9.
    inbox.appendTo (empty, 1 << 16);
    std::vector<Event> got;
    for (const auto m : empty)
        got.emplace_back (m.samplePosition, std::vector<uint8_t> (m.data, m.data + m.numBytes));
    EXPECT_EQ (got, (std::vector<Event> { events[1], events[0], events[2], events[3] }));
    EXPECT_EQ (empty.getNumEvents(), 4);

    // Among events the buffer holds; and only as many as fit: the system-exclusive one does not.
    juce::MidiBuffer holding;
    holding.addEvent (juce::MidiMessage::noteOff (1, 60), 8);
    // The room counts the buffer's total bytes, including what it already holds. Each event costs
    // 6 bytes besides its data, so the existing note-off, the note, the program change and the
    // clock exactly fill the 33 bytes given.
    inbox.appendTo (holding, 6 + 3 + 6 + 3 + 6 + 2 + 6 + 1);
    got.clear();
    for (const auto m : holding)
        got.emplace_back (m.samplePosition, std::vector<uint8_t> (m.data, m.data + m.numBytes));
    // The 300-byte dump does not fit and is left out, and the held note-off at 8 sorts between the
    // events at 7 and 9.
    EXPECT_EQ (got, (std::vector<Event> { events[0], events[2], { 8, { 0x80, 60, 0 } }, events[3] }));
    // The dump that did not fit is counted as the one drop.
    EXPECT_EQ (inbox.numDropped(), 1u);
}
