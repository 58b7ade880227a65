#pragma once

#include <pluginterfaces/fst/aeffectx.h>

#include <cstdint>
#include <memory>
#include <thread>

// Which thread tells the host what, for the VST 2 entry. A host may serialise its calls into the
// plug-in with one lock and take that lock in its callbacks, or call in again from inside a callback:
// a callback from a thread the host never called in on may then wait for the host while the host
// waits for that thread. Without an open editor the framework's message thread runs between the
// host's calls, and the framework stops it and waits for it whenever the host idles the plug-in or
// opens, sizes or closes its editor. So that thread never calls the host itself.
//
// A call that needs no answer (a parameter's report, a gesture's begin or end, a display update)
// reaches the host at once from a thread the host called in on, unless earlier ones still wait.
// From any other thread it waits here, in order: while the editor is open, and always once the host
// has idled the plug-in without an editor, until the host's next idle on a thread of its own; else
// until the gate's own courier thread passes it on (which the framework never waits for), as for a
// host that never idles the plug-in. A call whose answer is needed goes to the host at once from
// whatever thread makes it.
class HostCallGate
{
public:
    // The vendor-specific call through which the entry asks the processor for its gate.
    static constexpr int32_t tag = 0x5A745A47;   // 'ZtZG'

    // A call that may wait: it carries no pointer and its answer is not used.
    static bool needsNoAnswer (int32_t opcode, const void* ptr) noexcept;

    // The host called into the plug-in on this thread, on a call after which the framework may tell it
    // things there. Calls the host makes from inside a call the courier passes on do not count: that
    // thread is ours.
    static void noteHostCall() noexcept;
    static bool isHostThread() noexcept;
    // Whether this thread is a courier, passing calls on for threads the host never called in on.
    static bool isRelaying() noexcept;

    // A call whose answer is needed, from any thread (the framework asks only on the host's threads).
    static VstIntPtr callNow (audioMasterCallback host, AEffect* effect, int32_t opcode, int32_t index,
                              VstIntPtr value, void* ptr, float opt);

    HostCallGate();
    ~HostCallGate();

    // A call that needs no answer: at once, or queued behind earlier ones (then it answers 0).
    VstIntPtr tell (audioMasterCallback host, AEffect* effect, int32_t opcode, int32_t index, VstIntPtr value, float opt);

    // The editor was opened or closed. While it is open the framework's loop runs in the host's
    // idles, so those idles do not say how the host treats the plug-in without one.
    void setEditorOpen (bool open);

    // The host idles the plug-in on a thread of its own: before the framework's idle (from then on,
    // when no editor is open, what other threads tell waits for its idles), then passWaiting after it.
    void idleBegins();

    // Passes on what waits, on this host thread, unless another thread is passing it on already.
    void passWaiting();

    // The instance goes (on the host's thread, before its last calls to the host): what waits is
    // passed on here and the courier stops. Nothing waits after this; later calls go at once.
    void close();

    // How long close waits for the courier's call in the host to return before it goes on without it
    // (a host that holds its own lock over the close while the courier waits for that lock).
    static constexpr int closeWaitMs = 250;

private:
    struct Call;
    struct State;
    static void runCourier (std::shared_ptr<State> state);

    std::shared_ptr<State> state;
    std::thread courier;
};
