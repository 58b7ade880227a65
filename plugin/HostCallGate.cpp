#include "plugin/HostCallGate.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#if defined (__linux__)
 #include <dlfcn.h>
#endif

namespace
{
    // Per thread, for every instance: whether the host has called in on it, and whether it is a
    // courier (which passes calls on for threads the host never called in on).
    thread_local bool calledInByHost = false;
    thread_local bool isCourier = false;

    // A courier left in the host returns into this library's code whenever the host lets its call
    // go, which may be after the host has let go of the library: from then on it stays loaded.
    void keepLibraryLoaded() noexcept
    {
       #if defined (__linux__)
        Dl_info info {};
        if (dladdr (reinterpret_cast<void*> (&keepLibraryLoaded), &info) != 0 && info.dli_fname != nullptr)
            dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
       #endif
    }
}

struct HostCallGate::Call
{
    audioMasterCallback host = nullptr;
    AEffect* effect = nullptr;
    int32_t opcode = 0, index = 0;
    VstIntPtr value = 0;
    float opt = 0.0f;

    VstIntPtr pass() const   { return host (effect, opcode, index, value, nullptr, opt); }
};

struct HostCallGate::State
{
    enum class Teller : uint8_t { none, courier, hostThread };

    std::mutex lock;
    std::condition_variable changed;
    std::deque<Call> waiting;
    // The calls waiting and the one being passed on: none, and a host thread calls at once.
    std::atomic<int> outstanding { 0 };
    Teller teller = Teller::none;     // who is passing waiting calls on (one at a time, in order)
    bool editorOpen = false;
    bool hostIdles = false;           // the host has idled the plug-in without an editor
    bool closed = false;
    bool courierStarted = false;
    std::thread::id courierThread;

    // Passes the first waiting call on with the lock let go (l holds it before and after).
    void passFirst (std::unique_lock<std::mutex>& l)
    {
        const auto call = waiting.front();
        waiting.pop_front();
        l.unlock();
        call.pass();
        l.lock();
        --outstanding;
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

void HostCallGate::noteHostCall() noexcept
{
    if (! isCourier)
        calledInByHost = true;
}

bool HostCallGate::isHostThread() noexcept   { return calledInByHost; }
bool HostCallGate::isRelaying() noexcept     { return isCourier; }

VstIntPtr HostCallGate::callNow (audioMasterCallback host, AEffect* effect, int32_t opcode, int32_t index,
                                 VstIntPtr value, void* ptr, float opt)
{
    // Read no thread's notes: the audio thread asks the host for its time and hands it events here.
    return host != nullptr ? host (effect, opcode, index, value, ptr, opt) : 0;
}

//======================================================================================================
HostCallGate::HostCallGate() : state (std::make_shared<State>())
{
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
    const bool hostThread = isHostThread();
    if (hostThread && s.outstanding.load() == 0)
        return call.pass();

    bool closed = false;
    {
        const std::lock_guard<std::mutex> l (s.lock);
        closed = s.closed;
        if (! closed)
        {
            s.waiting.push_back (call);
            ++s.outstanding;
        }
        if (! closed && ! hostThread)
        {
            if (! s.hostIdles && ! s.editorOpen)
            {
                if (! s.courierStarted)
                {
                    s.courierStarted = true;
                    courier = std::thread (runCourier, state);
                    s.courierThread = courier.get_id();
                }
                s.changed.notify_all();
            }
            return 0;
        }
    }
    // Nothing waits once the instance has closed: the processor's last gesture ends go at once.
    if (closed)
        return callNow (host, effect, opcode, index, value, nullptr, opt);
    passWaiting();
    return 0;
}

void HostCallGate::setEditorOpen (bool open)
{
    const std::lock_guard<std::mutex> l (state->lock);
    state->editorOpen = open;
    state->changed.notify_all();
}

void HostCallGate::idleBegins()
{
    auto& s = *state;
    const std::lock_guard<std::mutex> l (s.lock);
    if (! s.editorOpen)
        s.hostIdles = true;
}

void HostCallGate::passWaiting()
{
    const auto keep = state;   // a host may close the instance from inside a call passed on here
    auto& s = *keep;
    std::unique_lock<std::mutex> l (s.lock);
    // Whoever is passing calls on already (the courier, or this thread further up) keeps their order.
    if (s.teller != State::Teller::none || s.closed)
        return;
    s.teller = State::Teller::hostThread;
    while (! s.waiting.empty())
        s.passFirst (l);
    s.teller = State::Teller::none;
    s.changed.notify_all();
}

void HostCallGate::runCourier (std::shared_ptr<State> shared)
{
    // Everything this thread passes on is for a thread the host never called in on.
    isCourier = true;
    auto& s = *shared;
    std::unique_lock<std::mutex> l (s.lock);
    for (;;)
    {
        // One call at a time, so that a host that starts idling the plug-in takes over between two.
        // While the editor is open the host idles it, and the framework's loop runs in those idles.
        s.changed.wait (l, [&s]
        {
            return s.closed || (! s.hostIdles && ! s.editorOpen && s.teller == State::Teller::none && ! s.waiting.empty());
        });
        if (s.closed)
            return;
        s.teller = State::Teller::courier;
        s.passFirst (l);
        s.teller = State::Teller::none;
        s.changed.notify_all();
    }
}

void HostCallGate::close()
{
    auto& s = *state;
    std::deque<Call> left;
    bool courierInHost = false, onCourier = false;
    {
        std::unique_lock<std::mutex> l (s.lock);
        if (s.closed)
            return;
        s.closed = true;
        s.changed.notify_all();
        // The courier's call returns first, so that what follows it reaches the host after it (unless
        // the host closes the plug-in from inside that call).
        onCourier = std::this_thread::get_id() == s.courierThread;
        if (! onCourier)
            s.changed.wait_for (l, std::chrono::milliseconds (closeWaitMs), [&s] { return s.teller != State::Teller::courier; });
        courierInHost = s.teller == State::Teller::courier;
        left.swap (s.waiting);
    }
    for (const auto& call : left)
        call.pass();
    s.outstanding = 0;

    if (courier.joinable())
    {
        // A courier still in the host ends on its own when the host lets it go; it keeps the state.
        if (courierInHost || onCourier)
        {
            keepLibraryLoaded();
            courier.detach();
        }
        else
            courier.join();
    }
}
