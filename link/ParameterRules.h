#pragma once

#include <cstdint>

class ParameterTable;

// What a change of a parameter does, by the kind of entry and by where the change comes from: the
// host (automation played back, a value it sets), the editor's pages, or the link (the keyboard's
// own changes, an arrangement, a reply). A kind of entry is a send kind, or a channel row's entry
// that sends otherwise than its send kind alone says. Every difference between kinds is a column of
// the one table in ParameterRules.cpp; ParameterLink reads the columns and never asks for a kind or
// an entry itself.
namespace ParameterRules
{
    // The message a value becomes on its way to the keyboard.
    enum class Message : uint8_t
    {
        none,              // stored only, never sent
        addressSequence,   // the row entry's address on controllers 110-114, the value on 118/119
        controller,        // one controller message, its number the entry's address
        programSelect,     // the channel's program select (system-exclusive 20)
        currentMulti,      // the current multi (system-exclusive 11)
        playingMode,       // an addressed edit on channel 0; values 1 and 2 only
    };

    // What goes out before the message, on the entry's channel.
    enum class Lead : uint8_t
    {
        none,
        panController,     // controller 10 with the pan value + 63 (clamped to 0..127), so that the
                           // keyboard's mixer follows at once
    };

    // When the message leaves.
    enum class Timing : uint8_t
    {
        outputDelay,   // stamped with the output delay of the host's rate (sent now without one)
        now,           // at once, whatever delay the caller gives
        window,        // through the port's 100 ms per-channel window, whatever delay the caller gives
    };

    // A write from the host. A write equal to the stored value is an echo of a change reported from
    // here and changes nothing, unless the rule says it always applies.
    enum class HostWrite : uint8_t
    {
        ignore,            // a value written alone means nothing: it follows a selection or a program
        store,             // stored only
        storeSendPost,     // stored, sent at the output delay, posted for the pages
        switchMode,        // as storeSendPost, and the keyboard's mode here follows a value of 1 or 2
        programHighHalf,   // stored; with the option on, the channel's program select from both halves
                           // is due (hosts write only the half that changed)
        programLowHalf,    // with the option on, stored, and the channel's program select from both
                           // halves is due, even when unchanged (automation played back selects
                           // again); with it off, nothing
        multiHalf,         // the half stored, and the current multi from both halves is due
        // What is due is sent once for both halves, whichever of them came and in whatever order:
        // the host's writes at the start of its next block, where that block lies on the block timeline
        // (ParameterLink::sendHostSelections), or by the timer once the host is quiet; a write made here
        // at once. It is stored, and made current here on the message thread.
    };

    // A write from the editor's pages. reportFirst and storeFirst differ only in order, and that
    // order is the rule: told to the host first, the host setter finds a changed value and stores,
    // sends and posts it; stored first, the host setter finds it equal and sends nothing.
    enum class EditorWrite : uint8_t
    {
        selectProgram,     // the channel's program here at once; the host hears its two halves, the
                           // keyboard hears of it through the host's low half
        reportFirst,       // told to the host (through its setter), then stored
        storeFirst,        // stored, then told to the host, whose setter sends nothing
        ignore,            // nothing at all (an entry whose kind has no rule)
    };

    // A value applied by the link (the keyboard's program change, a reply, an arrangement). It is
    // stored before it is queued for the host, so the host's write of it comes back equal and is
    // dropped as an echo. From the keyboard, a controller equal to its stored value and a program
    // change naming the program last applied on its channel are echoes themselves and change nothing.
    enum class LinkApply : uint8_t
    {
        selectProgram,     // the channel's program here; the host hears its two halves
        store,             // kept within range and stored, then queued for the host
        ignore,            // nothing at all (an entry whose kind has no rule)
    };

    // Which of its channel's effect chains a value names (their objects are reloaded when it changes).
    enum class Chain : uint8_t { none, insert, aux1, aux2 };

    struct Rule
    {
        Message message;
        Lead lead;
        Timing timing;
        HostWrite host;
        bool hostWriteAlwaysApplies;   // never taken for an echo of a value reported from here
        EditorWrite editor;
        LinkApply link;
        Chain chain;
        // A program or multi half: one still waiting for the host gives way to a newer selection's.
        bool selectionHalf;
        // The host shows the whole program number the halves spell, not the half alone.
        bool showsWholeProgram;
        // Offered to the host to automate. Not a value that a host write alone changes nothing of
        // (a channel's program and the current multi follow their halves): its lane would do nothing.
        bool offeredForAutomation;
    };

    // The rule of a table entry (any thread, without waiting or allocating). Every kind the table's
    // layout uses has a row (checked when this builds); an index outside the table reads as send kind
    // none. A kind with no row is an error: it asserts, and its entry changes nothing and sends nothing.
    const Rule& of (const ParameterTable& table, int index) noexcept;
}
