#pragma once

#include <pluginterfaces/fst/aeffectx.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

// Which thread tells the host what, for the VST 2 entry. Some hosts set up their own state (a tempo
// map, say) only on the threads that process the plug-in, and crash when a report, a gesture's begin
// or its end reaches an automation lane from any other thread: the framework's message thread, the
// keyboard's input thread, or even the host's own window thread while the editor is dragged. Others
// serialise their calls with one lock, or call in again from inside a callback. So no thread of ours
// ever calls the host, and nothing that needs no answer calls it from the thread it was made on.
//
// A call that needs no answer (a parameter's report, a gesture's begin or end, a display update)
// waits here, in order, from whatever thread it is made, and the host's processing call passes on
// everything waiting before the block (so it reaches the host at most one block late, on the
// thread that processes). A call made on that thread while it processes goes at once. While the
// host does not process the plug-in (before it resumes it, or after it suspends it) what waits goes
// out at the end of the host's own calls into the plug-in instead: its idles and every other call of
// its dispatcher. A host that neither processes nor calls in hears them at its next call into the
// plug-in, or at the close, which passes on what waits on the closing thread; nothing goes after
// the close. A call whose answer is needed goes to the host at once from whatever thread makes it.
//
// The waiting calls sit in a ring made with the gate, which the processing call empties without
// allocating, locking, waiting or waking anyone. A burst larger than the ring waits, whole and in
// order, in an overflow behind it that only other threads touch: it moves into the ring as the ring
// empties, at the next call made or the host's next call into the plug-in other than the block's.
class HostCallGate
{
public:
    // The vendor-specific call through which the entry asks the processor for its gate.
    static constexpr int32_t tag = 0x5A745A47;   // 'ZtZG'

    // Calls the ring holds; a full reload of every parameter's gesture and value fits a few times over.
    static constexpr size_t capacity = 8192;

    // A call that may wait: it carries no pointer and its answer is not used.
    static bool needsNoAnswer (int32_t opcode, const void* ptr) noexcept;

    // A call whose answer is needed, from any thread (the framework asks only on the host's threads).
    static VstIntPtr callNow (audioMasterCallback host, AEffect* effect, int32_t opcode, int32_t index,
                              VstIntPtr value, void* ptr, float opt);

    HostCallGate();
    ~HostCallGate();

    // A call that needs no answer, from any thread: it waits (and answers 0), or goes at once on the
    // thread that processes while it processes, or on the closing thread once closed.
    VstIntPtr tell (audioMasterCallback host, AEffect* effect, int32_t opcode, int32_t index, VstIntPtr value, float opt);

    // The host resumed (true) or suspended (false) the plug-in; host threads.
    void setProcessing (bool processing) noexcept;
    bool isProcessing() const noexcept;

    // Whether this thread is inside the host's processing call or passing waiting calls on: a call
    // the host makes into the plug-in from there comes from inside the block or from inside a report.
    bool isBusyOnThisThread() const noexcept;

    // The host's processing call, before the framework's: passes on what waits in the ring, on this
    // thread, unless another thread is passing it on (it never waits for that). Allocates nothing,
    // takes no lock, wakes no thread. False when the host closed the instance from inside a call
    // passed on here: then nothing of the instance may be touched, processEnds included.
    bool processBegins() noexcept;
    void processEnds() noexcept;

    // A host's call into the plug-in on a thread that does not process it: while the host does not
    // process the plug-in, passes on what waits, unless another thread is passing it on already (or
    // this one, further up); while it does, moves what overflowed into the ring as far as it fits.
    void passWaiting();

    // Gesture ends by parameter, for the processor, which lets the host's writes of a parameter the
    // editor holds through again only once the host has heard the end of the editor's gesture: how
    // many ends were told to the gate (counted before tell returns), and how many of those have been
    // passed on to the host (counted once the host's call returned) or gone nowhere after the close.
    // Set the number of parameters before the host has the instance; the reads are wait-free and read
    // 0 outside it.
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
    static void passOn (const std::shared_ptr<State>& state, bool fromProcessing);

    std::shared_ptr<State> state;
};
