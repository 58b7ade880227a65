#include "plugin/HostCallGate.h"
#include "link/LockFreeRing.h"
#include "plugin/HostOpcodes.h"
#include "plugin/ThreadValue.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#if defined (_WIN32)
extern "C" __declspec (dllimport) unsigned long __stdcall GetCurrentThreadId();
#else
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

namespace
{
    // Whether the host has shown this thread to be one of its own, that keeps its state: it made an
    // instance here, or called one in for anything but what a window thread of a host calls for the
    // editor (HostOpcodes: opening, sizing, idling, closing it, and loading programs and chunks there
    // for it to show), which says nothing of whether the host keeps its state on that thread. Kept by
    // the thread itself, so it ends with it, whatever id the system hands the next thread. Read and
    // written in calls that may come on the audio thread (ThreadValue).
    using HostsOwnThread = ThreadValue<bool, struct HostsOwnThreadTag>;

    // The system's number for this thread. The library's id of an ended thread goes to the next one
    // at once (with its stack); the system's comes round again only when its numbers wrap.
    uint64_t systemThreadNumber() noexcept
    {
       #if defined (_WIN32)
        return (uint64_t) GetCurrentThreadId();
       #else
        return (uint64_t) syscall (SYS_gettid);
       #endif
    }
}

//======================================================================================================
// Calls that found the ring full, kept by the entry they are about (a parameter, the display, IO),
// each entry's few calls in order, the entries in the order they first came. Touched only by whoever
// holds `busy`: the threads telling and the host's calls take it, the block only tries.
struct HostCallGate::Overflow
{
    struct Token
    {
        int32_t opcode;
        float opt;
        VstIntPtr value;
    };

    // A well-formed run of one entry's calls never needs more than seven (a value and the end of a
    // gesture begun before, a value outside gestures, then one gesture's begin, value and end, and a
    // value after it); one more is slack for a malformed run, whose extra calls are dropped.
    static constexpr int maxTokens = 8;
    struct Entry
    {
        uint8_t count = 0;
        bool listed = false;
        Token tokens[maxTokens];
    };

    static constexpr int32_t displayKey = 0, ioKey = 1, firstParameterKey = 2;
    static constexpr size_t maxKeys = 65536 + firstParameterKey;

    std::atomic<bool> busy { false };
    std::atomic<size_t> waiting { 0 };   // calls held
    std::vector<Entry> entries;          // by key
    std::vector<uint32_t> order;         // keys held, oldest first, from orderHead
    size_t orderHead = 0, orderCount = 0;
    audioMasterCallback host = nullptr;
    AEffect* effect = nullptr;

    void acquire() noexcept
    {
        while (busy.exchange (true, std::memory_order_acquire))
            std::this_thread::yield();
    }
    bool tryAcquire() noexcept   { return ! busy.exchange (true, std::memory_order_acquire); }
    void release() noexcept      { busy.store (false, std::memory_order_release); }

    static int64_t keyOf (const Call& call) noexcept
    {
        // The entry hands calls over in the numbers hosts speak.
        if (call.opcode == HostOpcodes::audioMasterUpdateDisplay)
            return displayKey;
        if (call.opcode == HostOpcodes::audioMasterIOChanged)
            return ioKey;
        const auto key = (int64_t) call.index + firstParameterKey;
        return call.index >= 0 && key < (int64_t) maxKeys ? key : -1;
    }

    // Holding busy; may allocate (never on the audio thread: it only moves calls out). Returns how
    // many gesture ends of the call's entry went (joined into a later gesture, or dropped).
    int add (const Call& call)
    {
        const auto key = keyOf (call);
        if (key < 0)
            return call.opcode == audioMasterEndEdit ? 1 : 0;
        if ((size_t) key >= entries.size())
            grow ((size_t) key + 1);
        host = call.host;
        effect = call.effect;
        auto& e = entries[(size_t) key];
        const auto before = e.count;
        const auto endsGone = put (e, key, { call.opcode, call.opt, call.value });
        waiting.store (waiting.load (std::memory_order_relaxed) + e.count - before, std::memory_order_release);
        if (e.count > 0 && ! e.listed)
        {
            order[(orderHead + orderCount) % order.size()] = (uint32_t) key;
            ++orderCount;
            e.listed = true;
        }
        return endsGone;
    }

    static int put (Entry& e, int64_t key, const Token& t) noexcept
    {
        auto* const tokens = e.tokens;
        if (key < firstParameterKey)
        {
            // The display and IO: one update says all that several do.
            if (e.count == 0)
                tokens[e.count++] = t;
            return 0;
        }
        if (t.opcode == audioMasterAutomate && e.count > 0 && tokens[e.count - 1].opcode == audioMasterAutomate)
        {
            tokens[e.count - 1] = t;   // the latest value in the same place
            return 0;
        }
        if (t.opcode == audioMasterBeginEdit)
        {
            // A gesture begun while the last one here waits joins it: its begin stays, with the latest
            // value since, and the end still to come is the joined gesture's.
            int begin = -1, latest = -1;
            for (int i = 0; i < e.count; ++i)
            {
                if (tokens[i].opcode == audioMasterBeginEdit)
                    begin = i, latest = -1;
                else if (tokens[i].opcode == audioMasterAutomate && begin >= 0)
                    latest = i;
            }
            if (begin >= 0)
            {
                int joinedEnds = 0;
                for (int i = begin + 1; i < e.count; ++i)
                    joinedEnds += tokens[i].opcode == audioMasterEndEdit ? 1 : 0;
                const auto value = latest >= 0 ? tokens[latest] : Token {};
                e.count = (uint8_t) (begin + 1);
                if (latest >= 0)
                    tokens[e.count++] = value;
                return joinedEnds;
            }
        }
        if (e.count < maxTokens)
        {
            tokens[e.count++] = t;
            return 0;
        }
        return t.opcode == audioMasterEndEdit ? 1 : 0;
    }

    void grow (size_t keys)
    {
        keys = std::min (maxKeys, std::max ({ keys, entries.size() * 2, (size_t) 256 }));
        std::vector<uint32_t> newOrder (keys);
        for (size_t i = 0; i < orderCount; ++i)
            newOrder[i] = order[(orderHead + i) % order.size()];
        order.swap (newOrder);
        orderHead = 0;
        entries.resize (keys);
    }

    // Holding busy: moves what fits into the ring, in order. Allocates and frees nothing.
    template <typename Ring>
    void moveInto (Ring& ring) noexcept
    {
        size_t moved = 0;
        while (orderCount > 0)
        {
            const auto key = order[orderHead];
            auto& e = entries[key];
            int sent = 0;
            for (; sent < e.count; ++sent)
            {
                const auto& t = e.tokens[sent];
                const int32_t index = (int32_t) key >= firstParameterKey ? (int32_t) key - firstParameterKey : 0;
                if (! ring.tryPush (Call { host, effect, t.opcode, index, t.value, t.opt }))
                    break;
            }
            moved += (size_t) sent;
            if (sent < e.count)
            {
                std::copy (e.tokens + sent, e.tokens + e.count, e.tokens);
                e.count = (uint8_t) (e.count - sent);
                break;
            }
            e.count = 0;
            e.listed = false;
            orderHead = (orderHead + 1) % order.size();
            --orderCount;
        }
        if (moved != 0)
            waiting.store (waiting.load (std::memory_order_relaxed) - moved, std::memory_order_release);
    }
};

//======================================================================================================
struct HostCallGate::State
{
    explicit State (Clock c) : clock (c) {}

    static_assert (std::atomic<std::thread::id>::is_always_lock_free);

    const Clock clock;
    LockFreeRing<Call, capacity> ring;
    Overflow overflow;

    std::atomic<bool> passing { false };
    std::atomic<std::thread::id> passer {};
    std::atomic<std::thread::id> processingThread {};   // inside the host's processing call
    std::atomic<int> puttingIn { 0 };
    std::atomic<bool> closeBegun { false }, closed { false };
    std::atomic<std::thread::id> closingThread {};

    // Whether the host processes: resumed (or processing without having said so), and when it last
    // resumed or began a block, and how far apart its last two blocks were.
    std::atomic<bool> resumed { false };
    std::atomic<int64_t> lastBlockMs { 0 }, blockGapMs { 0 };
    // The thread that processed last, by the library's id and the system's number: an ended
    // thread's id alone may already be another's.
    std::atomic<std::thread::id> lastProcessor {};
    std::atomic<uint64_t> lastProcessorNumber { 0 };

    // Gesture ends by parameter: told, and passed on (or joined, or gone nowhere).
    struct EndCount
    {
        std::atomic<uint32_t> told { 0 }, passed { 0 };
    };
    std::unique_ptr<EndCount[]> ends;
    int numEnds = 0;

    EndCount* endCountOf (const Call& call) const noexcept
    {
        return call.opcode == audioMasterEndEdit && call.index >= 0 && call.index < numEnds ? &ends[(size_t) call.index] : nullptr;
    }
    void noteTold (const Call& call) noexcept
    {
        if (auto* count = endCountOf (call))
            count->told.fetch_add (1);
    }
    void noteGone (const Call& call) noexcept
    {
        if (auto* count = endCountOf (call))
            count->passed.fetch_add (1);
    }
    // Ends of the call's entry that went while it was put in (joined, or dropped).
    void noteEndsGone (const Call& call, int endsGone) noexcept
    {
        if (call.index >= 0 && call.index < numEnds)
            ends[(size_t) call.index].passed.fetch_add ((uint32_t) endsGone);
    }
    // Every call that reaches the host goes through here.
    VstIntPtr pass (const Call& call) noexcept
    {
        const auto answer = call.pass();
        noteGone (call);
        return answer;
    }

    // Whether this thread may take what waits while the host does not process: one of the host's
    // own, or the one that processed last. Asked per call, of the thread itself: no list to fill.
    bool mayTakeHere() const noexcept
    {
        return HostsOwnThread::get()
            || (lastProcessor.load (std::memory_order_acquire) == std::this_thread::get_id()
                && lastProcessorNumber.load (std::memory_order_relaxed) == systemThreadNumber());
    }

    // Wait-free: the first block of a new processing thread notes it (the system's number asked
    // only then, not in every block).
    void noteProcessor (std::thread::id self) noexcept
    {
        if (lastProcessor.load (std::memory_order_relaxed) != self)
        {
            lastProcessor.store ({}, std::memory_order_relaxed);
            lastProcessorNumber.store (systemThreadNumber(), std::memory_order_relaxed);
            lastProcessor.store (self, std::memory_order_release);
        }
    }

    bool listensInBlocks() const noexcept
    {
        if (! resumed.load (std::memory_order_acquire))
            return false;
        const auto quiet = clock() - lastBlockMs.load (std::memory_order_acquire);
        const auto allowed = std::max<int64_t> (stallMs, std::min<int64_t> (2 * blockGapMs.load (std::memory_order_relaxed), stallMs * 5 / 2));
        return quiet <= allowed;
    }

    void putIn (const Call& call)
    {
        if (overflow.waiting.load (std::memory_order_acquire) == 0 && ring.tryPush (call))
            return;
        overflow.acquire();
        overflow.moveInto (ring);
        int endsGone = 0;
        if (overflow.waiting.load (std::memory_order_relaxed) != 0 || ! ring.tryPush (call))
            endsGone = overflow.add (call);
        overflow.release();
        if (endsGone != 0)
            noteEndsGone (call, endsGone);
    }

    // Never waits: another thread moving calls up now leaves them for the next one.
    void tryMoveOverflow() noexcept
    {
        if (overflow.waiting.load (std::memory_order_acquire) != 0 && overflow.tryAcquire())
        {
            overflow.moveInto (ring);
            overflow.release();
        }
    }

    // Passes on, holding `passing`, up to count calls the ring holds, fewer once closed by one of them.
    void passFromRing (size_t count, bool untilClosed) noexcept
    {
        Call call;
        for (size_t i = 0; i < count; ++i)
        {
            if (untilClosed && closed.load (std::memory_order_acquire))
                return;
            if (! ring.tryPop (call))
                return;
            pass (call);
        }
    }

    bool tryBeginPassing() noexcept
    {
        if (passing.exchange (true, std::memory_order_acquire))
            return false;
        passer.store (std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }

    void endPassing() noexcept
    {
        passer.store ({}, std::memory_order_relaxed);
        passing.store (false, std::memory_order_release);
    }

    // Waits up to the bound for cond; the closing thread's alone.
    template <typename Cond>
    static bool waitBriefly (Cond cond)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (closeWaitMs);
        while (! cond())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
};

//======================================================================================================
bool HostCallGate::needsNoAnswer (int32_t opcode, const void* ptr) noexcept
{
    // The framework's reports, gestures and display updates; it never reads what the host answers.
    // The declarations mark the last two as of uncertain use; the framework sends them all the same.
   #pragma GCC diagnostic push
   #pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    switch (opcode)
    {
        case audioMasterAutomate:
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
        case audioMasterUpdateDisplay:
        case audioMasterIOChanged:
            return ptr == nullptr;
        default:
            return false;
    }
   #pragma GCC diagnostic pop
}

VstIntPtr HostCallGate::callNow (audioMasterCallback host, AEffect* effect, int32_t opcode, int32_t index,
                                 VstIntPtr value, void* ptr, float opt)
{
    // Read no thread's notes: the audio thread asks the host for its time and hands it events here.
    return host != nullptr ? host (effect, opcode, index, value, ptr, opt) : 0;
}

int64_t HostCallGate::steadyMilliseconds() noexcept
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

//======================================================================================================
HostCallGate::HostCallGate (Clock clock) : state (std::make_shared<State> (clock))
{
    HostsOwnThread::set (true);
}

HostCallGate::~HostCallGate()
{
    close();
}

VstIntPtr HostCallGate::tell (audioMasterCallback host, AEffect* effect, int32_t opcode, int32_t index,
                              VstIntPtr value, float opt)
{
    if (host == nullptr)
        return 0;
    const Call call { host, effect, opcode, index, value, opt };
    auto& s = *state;
    const auto self = std::this_thread::get_id();
    s.noteTold (call);
    // The thread that processes, while it processes: what waited has gone before the block.
    if (s.processingThread.load (std::memory_order_acquire) == self)
        return s.pass (call);

    ++s.puttingIn;
    if (s.closed.load())
    {
        --s.puttingIn;
        // The processor's last gesture ends, on the closing thread; the host has let go otherwise.
        if (s.closingThread.load() == self)
            return s.pass (call);
        s.noteGone (call);
        return 0;
    }
    s.putIn (call);
    --s.puttingIn;
    return 0;
}

void HostCallGate::countGestureEnds (int numParameters)
{
    auto& s = *state;
    s.ends = std::make_unique<State::EndCount[]> ((size_t) std::max (0, numParameters));
    s.numEnds = std::max (0, numParameters);
}

uint32_t HostCallGate::gestureEndsTold (int index) const noexcept
{
    const auto& s = *state;
    return index >= 0 && index < s.numEnds ? s.ends[(size_t) index].told.load() : 0;
}

uint32_t HostCallGate::gestureEndsPassed (int index) const noexcept
{
    const auto& s = *state;
    return index >= 0 && index < s.numEnds ? s.ends[(size_t) index].passed.load() : 0;
}

bool HostCallGate::isBusyOnThisThread() const noexcept
{
    const auto self = std::this_thread::get_id();
    return state->processingThread.load (std::memory_order_acquire) == self || state->passer.load() == self;
}

void HostCallGate::passOn (const std::shared_ptr<State>& shared)
{
    auto& s = *shared;
    if (! s.tryBeginPassing())
        return;
    // What waited when the call came, then what the overflow held behind it.
    s.passFromRing (s.ring.size(), true);
    if (! s.closed.load())
    {
        s.tryMoveOverflow();
        s.passFromRing (s.ring.size(), true);
    }
    s.endPassing();
}

bool HostCallGate::processBegins() noexcept
{
    // Kept for the passes: a host may close the instance from inside one (only then is this the last
    // hold, and the state goes here).
    const auto keep = state;
    auto& s = *keep;
    const auto now = s.clock();
    const auto last = s.lastBlockMs.exchange (now, std::memory_order_acq_rel);
    s.blockGapMs.store (now - last, std::memory_order_relaxed);
    // A host that processes without having resumed the plug-in has resumed it.
    if (! s.resumed.load (std::memory_order_relaxed))
        s.resumed.store (true, std::memory_order_release);
    const auto self = std::this_thread::get_id();
    s.noteProcessor (self);
    // What waited when the block began: what others tell meanwhile waits for the next one.
    if (s.tryBeginPassing())
    {
        s.passFromRing (s.ring.size(), true);
        if (! s.closed.load (std::memory_order_acquire))
            s.tryMoveOverflow();
        s.endPassing();
    }
    if (s.closed.load())
        return false;
    s.processingThread.store (self, std::memory_order_release);
    return true;
}

void HostCallGate::processEnds() noexcept
{
    state->processingThread.store ({}, std::memory_order_release);
}

HostCallGate::CallBegun HostCallGate::hostCallBegins() const noexcept
{
    return { state->listensInBlocks() };
}

void HostCallGate::hostCallAnswered (CallBegun begun, int32_t opcode, VstIntPtr value)
{
    // From inside the block or a report passed on, only a resume or suspend is noted: the block or
    // the pass in hand goes on with what waits (and nothing here may lock or free on the audio thread).
    const bool inside = isBusyOnThisThread();
    const auto keep = state;   // a host may close the instance from inside a call passed on here
    auto& s = *keep;
    if (s.closed.load())
        return;
    if (! HostOpcodes::isEditorThreadsCall (opcode))
        HostsOwnThread::set (true);
    if (opcode == HostOpcodes::effMainsChanged && value == 0)
        s.resumed.store (false, std::memory_order_release);
    // Resuming passes on what waited while suspended, here, before the first block.
    if (! inside)
    {
        if (! begun.listening && ! s.listensInBlocks() && HostOpcodes::changesStateOrDrivesEditor (opcode) && s.mayTakeHere())
            passOn (keep);
        else
            s.tryMoveOverflow();
    }
    if (opcode == HostOpcodes::effMainsChanged && value != 0)
    {
        s.lastBlockMs.store (s.clock(), std::memory_order_release);
        s.blockGapMs.store (0, std::memory_order_relaxed);
        s.resumed.store (true, std::memory_order_release);
    }
}

void HostCallGate::close()
{
    const auto keep = state;
    auto& s = *keep;
    if (s.closeBegun.exchange (true))
        return;
    const auto self = std::this_thread::get_id();
    s.closingThread.store (self);
    s.closed.store (true);
    // Calls being put in take their places first; whoever passes calls on stops after the one in
    // hand, unless that is this thread further up (a host closing the plug-in inside a report).
    State::waitBriefly ([&s] { return s.puttingIn.load() == 0; });
    const bool nested = s.passer.load() == self;
    if (! nested && ! State::waitBriefly ([&s] { return s.tryBeginPassing(); }))
        return;
    // Nothing comes in any more: the ring, then what the overflow held, until both are empty.
    for (;;)
    {
        s.passFromRing (capacity, false);
        if (s.overflow.waiting.load() == 0)
            break;
        s.overflow.acquire();
        s.overflow.moveInto (s.ring);
        s.overflow.release();
    }
    if (! nested)
        s.endPassing();
}
