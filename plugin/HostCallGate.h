#pragma once

#include <pluginterfaces/fst/aeffectx.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

// Which thread tells the host what, for the VST 2 entry: the one place this rule is written down.
//
// Hosts keep the state a report lands in (automation lanes, a tempo map) only on some of their
// threads. Some have it only on the thread that processes the plug-in while it processes; others on
// that thread and the thread they make and switch the plug-in on; none of them promise it on a thread
// that only idles the editor, and some crash there. Some serialise their calls with one lock, or call
// in again from inside a callback. So:
//
// - A call whose answer is needed (the time, events) goes to the host at once, from whatever thread
//   makes it (the framework asks them only on the host's threads).
// - A call that needs no answer (a parameter's report, a gesture's begin or end, a display update,
//   IO changed) made on the thread that processes, inside its block, goes at once. From any other
//   thread it waits here, in order, and no thread of ours ever calls the host.
// - While the host processes (from effMainsChanged 1, or from the first block of a host that never
//   sends it, until effMainsChanged 0, with a block in the last `stallMs` or so when the host's call
//   began), each block first passes on what waited when it began, on its thread: at most one block
//   late.
// - While it does not (suspended, before it resumes, or resumed with no block for a short while),
//   what waits goes out at the end of a host's call that may take it, on that call's thread: the
//   thread must be one of the host's own, that has made an instance of the plug-in or called one in
//   for anything but the editor's calls (set up, switched on or off, asked a question), or the thread
//   that processed this instance last; never a thread that has only run the editor (opened, sized,
//   idled, closed it, and loaded programs and chunks into it): some hosts run editors on a thread of
//   their own that has none of their state, and crash on a report there. Each thread knows this of
//   itself, so however many threads a host has, and whatever ids the system hands out again, a thread
//   is judged by what it did. The call must be one that changes the plug-in's state or drives its
//   editor (opens, closes, idles, programs, chunks, resumes), never a question (names, texts, chunks
//   asked for, canDo). A host that calls everything on one thread hears it at its idles, as does one
//   that makes the plug-in on a scanner, switches and processes it on its audio thread and calls
//   everything else from its own; a host that only idles from a thread of its own hears it at its
//   next call that may take it, or at the close.
// - The close passes on what waits, on the closing thread; after it the closing thread's own calls
//   go at once and any other thread's go nowhere.
// - A host's call from inside the block or from inside a call passed on here changes nothing here.
//
// The waiting calls sit in a ring made with the gate (the project's LockFreeRing); the block empties
// it without allocating, locking, waiting or waking anyone. Calls that find it full wait in an
// overflow behind it, in which a further report of an entry already waiting there replaces that
// entry's waiting value, and a gesture begun on an entry whose last gesture there has ended joins it
// (one begin, the latest value, one end): so it holds a few calls per entry at most however long the
// host does not listen. Entries in the overflow go in the order they first came. Whoever comes
// next moves the overflow into the ring as it empties: the threads telling, the host's calls, and the
// block, which only tries (it never waits for another thread there, nor frees memory).
class HostCallGate
{
public:
    // Calls the ring holds; a full reload of every parameter's gesture and value fits a few times over.
    static constexpr size_t capacity = 8192;

    // How long a resumed host may go without a block before what waits goes out at its other calls.
    static constexpr int stallMs = 100;

    // A call that may wait: it carries no pointer and its answer is not used.
    static bool needsNoAnswer (int32_t opcode, const void* ptr) noexcept;

    // A call whose answer is needed, from any thread (the framework asks only on the host's threads).
    static VstIntPtr callNow (audioMasterCallback host, AEffect* effect, int32_t opcode, int32_t index,
                              VstIntPtr value, void* ptr, float opt);

    // Milliseconds from any fixed start; tests hand in a clock of their own.
    using Clock = int64_t (*)() noexcept;
    static int64_t steadyMilliseconds() noexcept;

    // Made on the thread that makes the instance.
    explicit HostCallGate (Clock clock = &steadyMilliseconds);
    ~HostCallGate();

    // A call that needs no answer, from any thread: it waits (and answers 0), or goes at once on the
    // thread that processes while it processes, or on the closing thread once closed.
    VstIntPtr tell (audioMasterCallback host, AEffect* effect, int32_t opcode, int32_t index, VstIntPtr value, float opt);

    // What the gate saw as a host's dispatcher call began: whether the host listened in blocks then (a
    // call that lasts, as an idle that paints, holds up a host that processes on the same thread).
    struct CallBegun
    {
        bool listening = false;
    };
    CallBegun hostCallBegins() const noexcept;

    // The host's dispatcher call `opcode` (with its value) was answered, on this thread: every call but
    // effClose and the events. Notes a resume or suspend, and passes on what waits here or moves the
    // overflow up, as the rule above says.
    void hostCallAnswered (CallBegun begun, int32_t opcode, VstIntPtr value);

    // Whether this thread is inside the host's processing call or passing waiting calls on: a call
    // the host makes into the plug-in from there comes from inside the block or from inside a report.
    bool isBusyOnThisThread() const noexcept;

    // The host's processing call, before the framework's: passes on what waited when it began, on
    // this thread, unless another thread is passing calls on (it never waits for that). Allocates
    // nothing, takes no lock, wakes no thread. False when the host closed the instance from inside a
    // call passed on here: then nothing of the instance may be touched, processEnds included.
    bool processBegins() noexcept;
    void processEnds() noexcept;

    // Gesture ends by parameter, for the processor, which lets the host's writes of a parameter the
    // editor holds through again only once the host has heard the end of the editor's gesture: how
    // many ends were told to the gate (counted before tell returns), and how many of those have been
    // passed on to the host (counted once the host's call returned), joined into a later gesture's end
    // while waiting (the processor holds the entry for that gesture itself), or gone nowhere after the
    // close. Set the number of parameters before the host has the instance; the reads are wait-free
    // and read 0 outside it.
    void countGestureEnds (int numParameters);
    uint32_t gestureEndsTold (int index) const noexcept;
    uint32_t gestureEndsPassed (int index) const noexcept;

    // The instance goes (on the host's thread, before its last calls to the host): what waits is
    // passed on here. From then on a call of the closing thread goes at once, and one of any other
    // thread, which the host would hear after the close, goes nowhere.
    void close();

    // How long close waits for another thread that is passing calls on (a host that closes the
    // plug-in while it processes it) before it goes on without passing on what is left.
    static constexpr int closeWaitMs = 250;

private:
    struct Call
    {
        audioMasterCallback host = nullptr;
        AEffect* effect = nullptr;
        int32_t opcode = 0, index = 0;
        VstIntPtr value = 0;
        float opt = 0.0f;

        VstIntPtr pass() const   { return host (effect, opcode, index, value, nullptr, opt); }
    };
    struct State;
    struct Overflow;
    static void passOn (const std::shared_ptr<State>& state);

    std::shared_ptr<State> state;
};
