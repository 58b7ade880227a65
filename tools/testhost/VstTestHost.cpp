/*
 * Drives a VST 2 plug-in the way a host does: it loads the library, calls its entry point with a
 * host callback, and wraps each dispatcher, parameter and process call in a CallIn guard. That
 * guard records which thread called in, takes the host's lock when configured to, and tracks
 * whether a host question is under way. The plug-in's calls back arrive through hostCallback or
 * one of four per-instance callbacks and pass through callbackOf to handleCallback. handleCallback
 * checks automation reports against thread rules and records them, along with MIDI output, size
 * requests and time queries, for tests to take. Calls run load, open, resume, process, suspend,
 * close, unload, and the destructor unloads.
 */
#include "VstTestHost.h"
#include "plugin/HostOpcodes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace
{
    // The host whose entry call is under way on this thread. The plug-in may call back before
    // fx->user is set, and hostCallback then falls back on this.
    thread_local VstTestHost* loadingHost = nullptr;
    // Per thread: whether the host has called into a plug-in on it, and how deep it is in callbacks.
    thread_local bool calledInHere = false;
    // Raised while a callback is handled, so host calls made from inside it do not mark the thread
    // as calling in.
    thread_local int callbackDepth = 0;
    // Stops an editor idle started from a callback on this thread from starting another idle
    // through its own callbacks.
    thread_local bool idlingFromCallbackHere = false;
    // How deep this thread is in the host's questions to a plug-in.
    thread_local int questionDepth = 0;
    // The opcode of the outermost question, named in the failure message.
    thread_local int questionOpcode = 0;

    // What each host has called its plug-in in for on this thread: kept by the thread, so that a
    // thread started later under an ended one's id starts afresh, as it does for a host.
    struct CallsHere
    {
        // The serial of the host these flags belong to.
        uint64_t host = 0;
        // Both flags start true and only ever turn false, so they tell whether every call so far
        // on this thread was an idle, or was an editor-thread call.
        bool onlyIdles = true, onlyEditorThreadsCalls = true;
    };
    thread_local std::vector<CallsHere> callsHere;
    std::atomic<uint64_t> nextHostSerial { 1 };

    // Returns null when this host has not yet called in on this thread.
    CallsHere* callsHereOf (uint64_t host)
    {
        for (auto& c : callsHere)
            if (c.host == host)
                return &c;
        return nullptr;
    }

    int64_t nowMs()
    {
        // Steady-clock milliseconds, meaningful only as differences, such as the gap since the
        // last block ended.
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    using EntryPoint = AEffect* (*) (audioMasterCallback);

    // The hosts that hold each of the callbacks a host of its own per instance hands out.
    constexpr int ownCallbackSlots = 4;
    // Slot i holds the host that owns ownHostCallback<i>, and null marks a free slot. The slots
    // are atomic so takeOwnCallback can claim one with a compare-exchange.
    std::atomic<VstTestHost*> ownCallbackHosts[ownCallbackSlots] {};

   #if ! defined(_WIN32)
    // Under AddressSanitizer the plug-in stays mapped after it is closed: what its globals still hold
    // at exit is then not taken for a leak, and its stack frames keep their names.
   #if defined(__has_feature)
    #if __has_feature(address_sanitizer)
     constexpr int keepMappedUnderSanitizer = RTLD_NODELETE;
    #else
     constexpr int keepMappedUnderSanitizer = 0;
    #endif
   #else
    constexpr int keepMappedUnderSanitizer = 0;
   #endif
   #endif

    // Returns null and sets error on failure. RTLD_NOW resolves every symbol at load, so missing
    // ones fail here rather than at the first call, and RTLD_LOCAL keeps the library's symbols
    // from serving later loads.
    void* openLibrary (const std::string& path, std::string& error)
    {
       #if defined(_WIN32)
        auto h = LoadLibraryA (path.c_str());
        if (h == nullptr)
            error = "LoadLibrary failed: " + std::to_string (GetLastError());
        return (void*) h;
       #else
        auto h = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL | keepMappedUnderSanitizer);
        if (h == nullptr)
            error = dlerror();
        return h;
       #endif
    }

    void* findSymbol (void* lib, const char* name)
    {
       #if defined(_WIN32)
        return (void*) GetProcAddress ((HMODULE) lib, name);
       #else
        return dlsym (lib, name);
       #endif
    }

    void closeLibrary (void* lib)
    {
       #if defined(_WIN32)
        FreeLibrary ((HMODULE) lib);
       #else
        dlclose (lib);
       #endif
    }

    // Reads at most 255 characters, so a plug-in that fills the 256-byte buffer without a
    // terminator still gives a bounded string.
    std::string textFrom (const char* buffer)
    {
        return std::string (buffer, strnlen (buffer, 255));
    }
}

VstTestHost::~VstTestHost()
{
    // A host going out of scope closes its editor and instance and releases its library and
    // callback slot.
    unload();
}

uint64_t VstTestHost::nextSerial() noexcept
{
    // Hands out 1, 2, 3 and so on across all threads, so each host's key in the per-thread records
    // is distinct.
    return nextHostSerial.fetch_add (1);
}

VstTestHost::CallIn::CallIn (VstTestHost& host, int opcode, bool making)
{
    // Only calls made outside any callback on this thread update its record. A call made while
    // handling the plug-in's callback, such as the idle from an automation report, leaves it as it
    // was.
    if (callbackDepth == 0)
    {
        calledInHere = true;
        host.noteCallingThread (opcode);
    }
    // Without a shared lock, serialisesCalls decides. With one, only calls whose making flag
    // equals makesUnderSharedLock take it. For example, load passes making = true, so with
    // makesUnderSharedLock set only instance creation is locked.
    if ((host.serialisesCalls && host.sharedLock == nullptr) || (host.sharedLock != nullptr && making == host.makesUnderSharedLock))
        held = std::unique_lock<std::recursive_mutex> (host.lock());
    // Questions nest: only the outermost sets questionOpcode, and the destructor lowers the depth
    // again.
    if ((question = HostOpcodes::isQuestion (opcode)))
    {
        if (questionDepth++ == 0)
            questionOpcode = opcode;
    }
}

VstTestHost::CallIn::~CallIn()
{
    if (question)
        --questionDepth;
}

void VstTestHost::callsInOnThisThread() noexcept
{
    // Lets a thread the host starts itself count as calling in, so its callbacks are not recorded
    // as foreign.
    calledInHere = true;
}

void VstTestHost::noteCallingThread (int opcode)
{
    auto* calls = callsHereOf (serial);
    if (calls == nullptr)
        calls = &callsHere.emplace_back (CallsHere { serial });
    // Once any other opcode is seen, a flag stays false. Negative opcodes, such as load's -1,
    // never count as editor-thread calls.
    calls->onlyIdles = calls->onlyIdles && opcode == effEditIdle;
    calls->onlyEditorThreadsCalls = calls->onlyEditorThreadsCalls && opcode >= 0 && HostOpcodes::isEditorThreadsCall (opcode);
}

// Prints which kind of report broke a rule and why, then aborts, so a run ends at the first
// violation.
void VstTestHost::failReport (const char* why, int opcode, int index)
{
    std::fprintf (stderr, "the host got %s of parameter %d %s\n",
                  opcode == audioMasterAutomate ? "a report" : opcode == audioMasterBeginEdit ? "a gesture begin" : "a gesture end",
                  index, why);
    std::fflush (stderr);
    std::abort();
}

std::vector<VstTestHost::ForeignCallback> VstTestHost::takeForeignCallbacks()
{
    std::lock_guard<std::mutex> g (outLock);
    // Hands over the foreign callbacks collected so far and leaves the list empty, under the lock
    // the callback path uses.
    return std::exchange (foreignCallbacks, {});
}

bool VstTestHost::load (const std::string& libraryPath)
{
    // The loading thread becomes the host thread that the idlesFromAutomation branch compares
    // against.
    hostThread = std::this_thread::get_id();
    library = openLibrary (libraryPath, lastError);
    if (library == nullptr)
        return false;

    auto entry = (EntryPoint) findSymbol (library, entryPoint.c_str());
    if (entry == nullptr)
    {
        lastError = "no " + entryPoint;
        return false;
    }

    auto callback = (audioMasterCallback) &VstTestHost::hostCallback;
    // With ownCallback set, the instance gets one of four slot callbacks. When all four are held
    // by other hosts, the load fails here.
    if (ownCallback && (callback = takeOwnCallback()) == nullptr)
    {
        lastError = "too many hosts with callbacks of their own";
        return false;
    }
    // Set around the entry call because the plug-in may call back before fx->user points at this
    // host.
    loadingHost = this;
    {
        // Opcode -1 is no dispatcher opcode. making = true marks instance creation for the
        // shared-lock rule.
        const CallIn call (*this, -1, true);
        fx = entry (callback);
    }
    loadingHost = nullptr;

    if (fx == nullptr)
    {
        lastError = entryPoint + " returned no effect";
        return false;
    }
    // From here on, hostCallback finds this host through effect->user.
    fx->user = this;
    return true;
}

intptr_t VstTestHost::dispatch (int opcode, int index, intptr_t value, void* ptr, float opt)
{
    // Without an instance every dispatch answers 0, so wrappers called after close or after a
    // failed load return 0.
    if (fx == nullptr)
        return 0;
    const CallIn call (*this, opcode);
    return (intptr_t) fx->dispatcher (fx, opcode, index, (VstIntPtr) value, ptr, opt);
}

void VstTestHost::open (double rate, int block)
{
    sampleRate = rate;
    blockSize = block;
    dispatch (effOpen);
    // The rate travels in opt as a float, and the block size in value.
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) rate);
    dispatch (effSetBlockSize, 0, block);
    opened = true;
}

void VstTestHost::resume()
{
    dispatch (effMainsChanged, 0, 1);
    // Counts as resumed only when an instance received the call.
    resumed = fx != nullptr;
}

void VstTestHost::suspend()
{
    // The flags are cleared before effMainsChanged, so a report made during the suspend is not
    // held to the while-processing rule.
    processesPlugin = false;
    resumed = false;
    dispatch (effMainsChanged, 0, 0);
}

void VstTestHost::close()
{
    // The editor closes before effClose. fx is then set to null, so later dispatches return 0 and
    // close can run twice.
    closeEditor();
    processesPlugin = false;
    resumed = false;
    if (fx != nullptr)
    {
        dispatch (effClose);
        fx = nullptr;
    }
    opened = false;
}

// Unlike close, sends no effEditClose: the instance is closed while its editor is still open, and
// only afterwards is the parent window destroyed.
void VstTestHost::closeWithEditorOpen()
{
    if (fx != nullptr)
    {
        dispatch (effClose);
        fx = nullptr;
    }
    opened = false;
    if (editorSession != nullptr && parentWindow != 0)
        editorSession->destroyWindow (parentWindow);
    parentWindow = 0;
    editorSession = nullptr;
}

void VstTestHost::unload()
{
    close();
    // The slot is freed after the instance is closed and before the library goes.
    releaseOwnCallback();
    if (library != nullptr)
    {
        closeLibrary (library);
        library = nullptr;
    }
}

template <int slot>
intptr_t VstTestHost::ownHostCallback (AEffect* effect, int opcode, int index, intptr_t value, void* ptr, float opt)
{
    // The host comes from the slot, not effect->user, so calls reach it even before load sets
    // user.
    auto* host = ownCallbackHosts[slot].load();
    // A host with a callback per instance takes every call through it for that instance.
    if (host != nullptr && effect != nullptr && host->fx != nullptr && effect != host->fx)
    {
        // A call naming another effect while this host has one is counted in strays and answered
        // 0.
        ++host->strays;
        return 0;
    }
    return callbackOf (host, effect, opcode, index, value, ptr, opt);
}

audioMasterCallback VstTestHost::takeOwnCallback()
{
    static const audioMasterCallback callbacks[ownCallbackSlots] {
        (audioMasterCallback) &ownHostCallback<0>, (audioMasterCallback) &ownHostCallback<1>,
        (audioMasterCallback) &ownHostCallback<2>, (audioMasterCallback) &ownHostCallback<3> };
    // Releasing first means a host that loads again reuses one slot rather than holding two.
    releaseOwnCallback();
    for (int slot = 0; slot < ownCallbackSlots; ++slot)
    {
        VstTestHost* none = nullptr;
        // The compare-exchange claims only a free slot, so hosts loading on different threads
        // cannot take the same one.
        if (ownCallbackHosts[slot].compare_exchange_strong (none, this))
        {
            ownCallbackSlot = slot;
            return callbacks[slot];
        }
    }
    return nullptr;
}

void VstTestHost::releaseOwnCallback()
{
    // A negative slot means this host holds none.
    if (ownCallbackSlot >= 0)
        ownCallbackHosts[ownCallbackSlot].store (nullptr);
    ownCallbackSlot = -1;
}

void VstTestHost::process (const std::vector<float>& inL, const std::vector<float>& inR,
                           std::vector<float>& outL, std::vector<float>& outR,
                           const std::vector<MidiEvent>& midiIn)
{
    // The block length comes from inL, so inR must hold at least as many samples.
    const int n = (int) inL.size();

    // These arrays are indexed like midiIn: each event uses either its MIDI entry or its sysex
    // entry, and all of them stay alive until the block has been processed.
    std::vector<VstMidiEvent> midiEvents (midiIn.size());
    std::vector<VstMidiSysexEvent> sysexEvents (midiIn.size());
    std::vector<std::vector<char>> sysexData (midiIn.size());
    // The events header plus one pointer per event, with one spare.
    std::vector<uint8_t> eventsBlock (sizeof (VstEvents) + sizeof (VstEvent*) * (midiIn.size() + 1));
    auto* events = reinterpret_cast<VstEvents*> (eventsBlock.data());
    events->numEvents = (int) midiIn.size();

    for (size_t i = 0; i < midiIn.size(); ++i)
    {
        const auto& m = midiIn[i];
        // An event starting with 0xF0 goes as sysex with its bytes copied. Any other event is a
        // short MIDI event that keeps at most four bytes; for example, {0x90, 60, 100} fills
        // midiData[0..2] and leaves midiData[3] zero.
        if (! m.bytes.empty() && m.bytes[0] == 0xF0)
        {
            auto& s = sysexEvents[i];
            sysexData[i].assign (m.bytes.begin(), m.bytes.end());
            s.type = kVstSysExType;
            s.byteSize = (int) sizeof (VstMidiSysexEvent);
            s.deltaFrames = m.sampleOffset;
            s.dumpBytes = (VstIntPtr) sysexData[i].size();
            s.sysexDump = sysexData[i].data();
            events->events[i] = reinterpret_cast<VstEvent*> (&s);
        }
        else
        {
            auto& e = midiEvents[i];
            e.type = kVstMidiType;
            e.byteSize = (int) sizeof (VstMidiEvent);
            e.deltaFrames = m.sampleOffset;
            for (size_t b = 0; b < 4 && b < m.bytes.size(); ++b)
                e.midiData[b] = m.bytes[b];
            events->events[i] = reinterpret_cast<VstEvent*> (&e);
        }
    }

    // Events are sent only when there are any, followed by the lane values, all before the block
    // they apply to.
    if (! midiIn.empty())
        dispatch (effProcessEvents, 0, 0, events);
    playLanes();

    // The inputs are copied: the caller's vectors are const, and the plug-in receives writable
    // pointers.
    std::vector<float> in0 (inL), in1 (inR);
    outL.assign ((size_t) n, 0.0f);
    outR.assign ((size_t) n, 0.0f);
    float* ins[2] = { in0.data(), in1.data() };
    float* outs[2] = { outL.data(), outR.data() };
    std::vector<double> wide[4];
    double* wideIns[2] {};
    double* wideOuts[2] {};
    // In double precision, the inputs are widened here, and the outputs are narrowed back into the
    // float vectors after the call.
    if (doublePrecision)
    {
        for (int c = 0; c < 2; ++c)
        {
            wide[c].assign (ins[c], ins[c] + n);
            wide[2 + c].assign ((size_t) n, 0.0);
            wideIns[c] = wide[c].data();
            wideOuts[c] = wide[2 + c].data();
        }
    }
    // Outputs::shared gives both channels one buffer; any other mode besides own passes null for
    // the right output.
    if (outputs != Outputs::own)
    {
        outs[1] = outputs == Outputs::shared ? outs[0] : nullptr;
        wideOuts[1] = outputs == Outputs::shared ? wideOuts[0] : nullptr;
    }
    {
        const CallIn call (*this);
        // A block counts as a resume for a host that never sent one.
        processesPlugin = true;
        // Marks which thread is inside the block, so handleCallback can tell that a report was
        // made during processing.
        processingThread = std::this_thread::get_id();
        if (doublePrecision)
            fx->processDoubleReplacing (fx, wideIns, wideOuts, n);
        else
            fx->processReplacing (fx, ins, outs, n);
        processingThread = std::thread::id();
        // The end time of the block, which blockQuietMs is measured from.
        lastBlockEndMs = nowMs();
    }
    // A null output (the right channel in the null mode) is skipped.
    if (doublePrecision)
        for (int c = 0; c < 2; ++c)
            if (outs[c] != nullptr)
                for (int i = 0; i < n; ++i)
                    outs[c][i] = (float) wideOuts[c][i];
    // With one shared buffer, the right channel returned is a copy of the left.
    if (outputs == Outputs::shared)
        outR = outL;

    // The transport advances after each block. For example, 512 samples at 48 kHz and 120 bpm add
    // 512 / 48000 * 120 / 60 ≈ 0.0213 quarter notes.
    transport.samplePos += n;
    if (transport.playing)
        transport.ppqPos += (double) n / sampleRate * transport.tempo / 60.0;
}

void VstTestHost::addLane (int index, float value, LaneMode mode)
{
    std::lock_guard<std::mutex> g (laneLock);
    // A lane starts untouched, with its value also saved as the value to return to.
    lanes.push_back ({ index, value, value, mode, false });
}

float VstTestHost::laneValue (int index)
{
    std::lock_guard<std::mutex> g (laneLock);
    for (const auto& lane : lanes)
        if (lane.index == index)
            return lane.value;
    // Returns 0 when no lane has this index.
    return 0.0f;
}

std::vector<std::pair<int, float>> VstTestHost::takeLaneWrites()
{
    std::lock_guard<std::mutex> g (laneLock);
    return std::exchange (laneWrites, {});
}

// Play lanes always write; other lanes write only while no gesture holds them. A write happens
// only when the plug-in's current value differs, and it is logged for takeLaneWrites.
void VstTestHost::playLanes()
{
    std::vector<std::pair<int, float>> writes;
    {
        std::lock_guard<std::mutex> g (laneLock);
        for (const auto& lane : lanes)
            if (lane.mode == LaneMode::play || ! lane.touched)
                writes.emplace_back (lane.index, lane.value);
    }
    // Outside the lock: the plug-in may report from inside its setter.
    for (const auto& [index, value] : writes)
        if (getParameter (index) != value)
        {
            setParameter (index, value);
            std::lock_guard<std::mutex> g (laneLock);
            laneWrites.emplace_back (index, value);
        }
}

// Play lanes ignore the plug-in. A begin saves the value to return to (only at the first of nested
// begins) and marks the lane touched. An automate while touched takes the new value. An end
// releases only touch lanes and restores the saved value; for example, a touch lane at 0.2 moved
// to 0.7 goes back to 0.2, while other modes keep 0.7 and stay touched.
void VstTestHost::laneHears (int opcode, int index, float value)
{
    std::lock_guard<std::mutex> g (laneLock);
    for (auto& lane : lanes)
    {
        if (lane.index != index || lane.mode == LaneMode::play)
            continue;
        if (opcode == audioMasterBeginEdit)
        {
            if (! lane.touched)
                lane.before = lane.value;
            lane.touched = true;
        }
        else if (opcode == audioMasterAutomate && lane.touched)
            lane.value = value;
        else if (opcode == audioMasterEndEdit && lane.mode == LaneMode::touch && lane.touched)
        {
            lane.touched = false;
            lane.value = lane.before;
        }
    }
}

std::vector<VstTestHost::MidiEvent> VstTestHost::takeMidiOut()
{
    std::lock_guard<std::mutex> g (outLock);
    return std::exchange (midiOut, {});
}

std::vector<VstTestHost::AutomationRecord> VstTestHost::takeAutomation()
{
    std::lock_guard<std::mutex> g (outLock);
    return std::exchange (automation, {});
}

std::string VstTestHost::effectName()
{
    char buf[256] = {};
    dispatch (effGetEffectName, 0, 0, buf);
    // The buffer is zeroed, so a plug-in that writes nothing gives an empty name.
    return textFrom (buf);
}

std::string VstTestHost::vendorString()
{
    char buf[256] = {};
    dispatch (effGetVendorString, 0, 0, buf);
    return textFrom (buf);
}

std::string VstTestHost::productString()
{
    char buf[256] = {};
    dispatch (effGetProductString, 0, 0, buf);
    return textFrom (buf);
}

int VstTestHost::vendorVersion()  { return (int) dispatch (effGetVendorVersion); }
int VstTestHost::category()       { return (int) dispatch (effGetPlugCategory); }

std::vector<uint8_t> VstTestHost::getChunk (int index)
{
    void* data = nullptr;
    // The chunk's bytes are copied out at once, before another call can replace them. A size of
    // zero or less, or no pointer, gives an empty vector.
    const auto size = dispatch (effGetChunk, index, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    auto* bytes = static_cast<const uint8_t*> (data);
    return std::vector<uint8_t> (bytes, bytes + size);
}

intptr_t VstTestHost::setChunk (int index, const std::vector<uint8_t>& data)
{
    // The plug-in gets its own copy for the call, so it cannot change the caller's bytes.
    std::vector<uint8_t> copy (data);
    return dispatch (effSetChunk, index, (intptr_t) copy.size(), copy.data());
}

int VstTestHost::getProgram()              { return (int) dispatch (effGetProgram); }
void VstTestHost::setProgram (int index)   { dispatch (effSetProgram, 0, index); }

std::string VstTestHost::programName (int index)
{
    char buf[256] = {};
    dispatch (effGetProgramNameIndexed, index, 0, buf);
    return textFrom (buf);
}

void VstTestHost::setProgramName (const std::string& name)
{
    // A terminated, writable copy of the name.
    std::vector<char> buf (name.begin(), name.end());
    buf.push_back (0);
    dispatch (effSetProgramName, 0, 0, buf.data());
}

float VstTestHost::getParameter (int index)
{
    // These are direct function-pointer calls, not dispatcher calls, but they are still wrapped in
    // CallIn for locking and thread records. There is no null check, so they need a loaded
    // instance.
    const CallIn call (*this);
    return fx->getParameter (fx, index);
}

void VstTestHost::setParameter (int index, float value)
{
    const CallIn call (*this);
    fx->setParameter (fx, index, value);
}

std::string VstTestHost::parameterName (int index)
{
    char buf[256] = {};
    dispatch (effGetParamName, index, 0, buf);
    return textFrom (buf);
}

std::string VstTestHost::parameterDisplay (int index)
{
    char buf[256] = {};
    dispatch (effGetParamDisplay, index, 0, buf);
    return textFrom (buf);
}

bool VstTestHost::editorRect (int& width, int& height)
{
    ERect* rect = nullptr;
    // A zero answer or no rectangle means no editor size. For example, top 0, left 0, bottom 300,
    // right 400 gives 400 x 300.
    if (dispatch (effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

void VstTestHost::editorIdle()
{
    dispatch (effEditIdle);
   #if defined(_WIN32)
    // On Windows a plug-in's timers and asynchronous updates arrive as window messages, which the
    // host's message loop delivers.
    MSG msg;
    while (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage (&msg);
        DispatchMessageA (&msg);
    }
   #endif
}

bool VstTestHost::openEditor (X11Session& session)
{
    // Only one editor at a time. Its size is asked for first, so the parent window is created at
    // that size.
    if (parentWindow != 0 || ! session.open())
        return false;
    int w = 0, h = 0;
    if (! editorRect (w, h))
        return false;
    parentWindow = session.createWindow (w, h);
    if (parentWindow == 0)
        return false;
    // Set before effEditOpen, so a size request made during the open resizes the new window.
    editorSession = &session;
    if (dispatch (effEditOpen, 0, 0, (void*) (uintptr_t) parentWindow) == 0)
    {
        // A refused open is undone through closeEditor, which also sends effEditClose.
        closeEditor();
        return false;
    }
    return true;
}

void VstTestHost::closeEditor()
{
    if (parentWindow == 0)
        return;
    // The editor is closed before its parent window is destroyed.
    dispatch (effEditClose);
    if (editorSession != nullptr)
        editorSession->destroyWindow (parentWindow);
    parentWindow = 0;
    editorSession = nullptr;
}

void VstTestHost::hideEditorWindow()
{
    if (editorSession != nullptr && parentWindow != 0)
        editorSession->showWindow (parentWindow, false);
}

void VstTestHost::showEditorWindow()
{
    if (editorSession != nullptr && parentWindow != 0)
        editorSession->showWindow (parentWindow, true);
}

void VstTestHost::processSilence()
{
    // One block of silence at the configured block size, which also plays the lanes.
    const std::vector<float> in ((size_t) blockSize, 0.0f);
    std::vector<float> outL, outR;
    process (in, in, outL, outR);
}

void VstTestHost::idleFor (int ms)
{
    // Runs at least once, even when ms is 0 or less. Each pass may process a silent block, idles
    // the editor and sleeps 5 ms, so 300 ms gives at most about 60 passes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (ms);
    do
    {
        if (resumed && processesWhileIdling)
            processSilence();
        editorIdle();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    while (std::chrono::steady_clock::now() < end);
}

bool VstTestHost::idleUntil (const std::function<bool()>& cond, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    // At the deadline cond is checked once more, so a condition met during the last sleep still
    // counts.
    while (! cond())
    {
        if (std::chrono::steady_clock::now() > end)
            return cond();
        if (resumed && processesWhileIdling)
            processSilence();
        editorIdle();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

//======================================================================================================
intptr_t VstTestHost::hostCallback (AEffect* effect, int opcode, int index, intptr_t value, void* ptr, float opt)
{
    // Calls made before load sets effect->user, including those during the entry call, go to
    // loadingHost, which belongs to this thread only.
    VstTestHost* host = effect != nullptr && effect->user != nullptr ? static_cast<VstTestHost*> (effect->user)
                                                                      : loadingHost;
    return callbackOf (host, effect, opcode, index, value, ptr, opt);
}

intptr_t VstTestHost::callbackOf (VstTestHost* host, AEffect*, int opcode, int index, intptr_t value, void* ptr, float opt)
{
    // A host knows the standard numbers only: one of the declarations' stand-ins means nothing to it.
    if (opcode >= VstNumbers::firstPlaceholder)
    {
        std::fprintf (stderr, "the plug-in called the host with opcode %d, a number no host speaks\n", opcode);
        std::fflush (stderr);
        std::abort();
    }
    // onCallback runs for every opcode, before any lock is taken and even for version queries.
    if (host != nullptr && host->onCallback)
        host->onCallback();
    std::unique_lock<std::recursive_mutex> serialised;
    // The shared lock is held for the rest of the callback.
    if (host != nullptr && host->sharedLock != nullptr)
        serialised = std::unique_lock<std::recursive_mutex> (*host->sharedLock);
    // The version answer needs no host, so it also works when no host can be found.
    if (opcode == audioMasterVersion)
        return 2400;
    if (host == nullptr)
        return 0;
    // The depth stays raised while the callback is handled, so host calls made from here leave the
    // thread's record unchanged.
    ++callbackDepth;
    // A callback on a thread the host never called in on is recorded with its opcode as foreign.
    if (! calledInHere)
    {
        std::lock_guard<std::mutex> g (host->outLock);
        host->foreignCallbacks.push_back ({ opcode });
    }
    const auto result = host->handleCallback (opcode, index, value, ptr, opt);
    --callbackDepth;
    return result;
}

intptr_t VstTestHost::handleCallback (int opcode, int index, intptr_t value, void* ptr, float opt)
{
    switch (opcode)
    {
        case audioMasterAutomate:
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
        {
            const auto thread = std::this_thread::get_id();
            // A report counts as during processing when it comes from the thread inside process;
            // otherwise msSinceBlock is the gap since the last block ended. For example, a block
            // ending at 1000 ms and a report at 1003 ms give 3, which fails under
            // reportsOnlyWhileProcessing when blockQuietMs is larger and the host is processing.
            const bool whileProcessing = processingThread.load() == thread;
            const int64_t msSinceBlock = whileProcessing ? 0 : nowMs() - lastBlockEndMs.load();
            if (reportsOnlyWhileProcessing && processesPlugin && ! whileProcessing && msSinceBlock < blockQuietMs)
                failReport ("on a thread outside processReplacing while the host processes the plug-in: it has no automation state there",
                            opcode, index);
            // A report nested in any call that HostOpcodes::isQuestion counts as a question always
            // fails.
            if (questionDepth > 0)
            {
                const auto why = "from inside the host's question " + std::to_string (questionOpcode) + ", where it cannot take it";
                failReport (why.c_str(), opcode, index);
            }
            // Using this thread's record for the host: a thread that only sent idles may not
            // report, nor, when editorThreadHasNoState is set, one that only made editor-thread
            // calls.
            if (const auto* calls = callsHereOf (serial))
            {
                if (calls->onlyIdles)
                    failReport ("on a thread that only idles the editor: it has no automation state there", opcode, index);
                if (editorThreadHasNoState && calls->onlyEditorThreadsCalls)
                    failReport ("on a thread that only runs the editor: it has no automation state there", opcode, index);
            }
            std::unique_lock<std::recursive_mutex> serialised;
            if (serialisesCalls)
                serialised = std::unique_lock<std::recursive_mutex> (lock());
            {
                std::lock_guard<std::mutex> g (outLock);
                // Recorded before the lanes react, with the thread, whether it was during
                // processing, and the gap.
                automation.push_back ({ opcode, index, opt, thread, whileProcessing, msSinceBlock });
            }
            laneHears (opcode, index, opt);
            // Idles only from the host thread, one level deep: the member flag stops reports made
            // during that idle from idling again.
            if (idlesFromAutomation && ! idlingFromCallback && std::this_thread::get_id() == hostThread)
            {
                idlingFromCallback = true;
                editorIdle();
                idlingFromCallback = false;
            }
            // The same from any thread, guarded per thread.
            if (idlesFromAnyCallback && ! idlingFromCallbackHere)
            {
                idlingFromCallbackHere = true;
                editorIdle();
                idlingFromCallbackHere = false;
            }
            return 1;
        }

        case audioMasterGetTime:
        {
            ++timeQueryCount;
            if (! transport.provide)
                return 0;
            // timeInfo is a member that is refilled on each query, so the returned pointer's
            // contents change with the next one. Without transport.provide the answer is 0.
            timeInfo = {};
            timeInfo.samplePos = transport.samplePos;
            timeInfo.sampleRate = sampleRate;
            timeInfo.ppqPos = transport.ppqPos;
            timeInfo.tempo = transport.tempo;
            timeInfo.barStartPos = transport.barStartPos;
            timeInfo.cycleStartPos = transport.cycleStart;
            timeInfo.cycleEndPos = transport.cycleEnd;
            timeInfo.timeSigNumerator = transport.timeSigNumerator;
            timeInfo.timeSigDenominator = transport.timeSigDenominator;
            timeInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid
                           | kVstCyclePosValid
                           | (transport.playing ? kVstTransportPlaying : 0)
                           | (transport.recording ? kVstTransportRecording : 0)
                           | (transport.looping ? kVstTransportCycleActive : 0);
            return (intptr_t) &timeInfo;
        }

        case audioMasterProcessEvents:
        {
            auto* events = static_cast<VstEvents*> (ptr);
            if (events == nullptr)
                return 0;
            std::lock_guard<std::mutex> g (outLock);
            for (int i = 0; i < events->numEvents; ++i)
            {
                auto* e = events->events[i];
                if (e == nullptr)
                    continue;
                MidiEvent out;
                out.sampleOffset = e->deltaFrames;
                if (e->type == kVstMidiType)
                {
                    auto* m = reinterpret_cast<VstMidiEvent*> (e);
                    const uint8_t status = (uint8_t) m->midiData[0];
                    // The length comes from the status byte: 1 for 0xF0 and above, 2 for 0xC0 to
                    // 0xDF, otherwise 3. For example, 0xC5 keeps 2 bytes and 0x91 keeps 3.
                    const int len = (status >= 0xF0) ? 1 : ((status & 0xE0) == 0xC0 ? 2 : 3);
                    out.bytes.assign ((const uint8_t*) m->midiData, (const uint8_t*) m->midiData + len);
                }
                else if (e->type == kVstSysExType)
                {
                    auto* s = reinterpret_cast<VstMidiSysexEvent*> (e);
                    // Sysex bytes are copied as given, dumpBytes long.
                    out.bytes.assign ((const uint8_t*) s->sysexDump, (const uint8_t*) s->sysexDump + s->dumpBytes);
                }
                midiOut.push_back (std::move (out));
            }
            return 1;
        }

        case VstNumbers::audioMasterUpdateDisplay:
            ++displayUpdateCount;
            return 1;

        // The rate is truncated to an integer.
        case audioMasterGetSampleRate:          return (intptr_t) sampleRate;
        case audioMasterGetBlockSize:           return blockSize;
        case audioMasterGetCurrentProcessLevel: return processLevel.load();
        case audioMasterWantMidi:               return 1;
        case audioMasterSizeWindow:
            // As a DAW does: the parent window follows the editor's new size.
            sizeRequests.push_back ({ index, (int) value });
            if (editorSession != nullptr && parentWindow != 0)
                editorSession->resizeWindow (parentWindow, index, (int) value);
            return 1;

        case audioMasterCanDo:
        {
            const char* what = static_cast<const char*> (ptr);
            if (what == nullptr)
                return 0;
            // Answers yes only to these six capabilities, matched exactly.
            for (const char* yes : { "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo",
                                     "receiveVstEvents", "receiveVstMidiEvent", "sizeWindow" })
                if (std::strcmp (what, yes) == 0)
                    return 1;
            return 0;
        }

        case audioMasterGetVendorString:
            // The name is written only when the plug-in gives a buffer, and the call answers 1
            // either way.
            if (ptr != nullptr) std::strcpy (static_cast<char*> (ptr), "Ombrel test host");
            return 1;
        case audioMasterGetProductString:
            if (ptr != nullptr) std::strcpy (static_cast<char*> (ptr), "VstTestHost");
            return 1;
        case audioMasterGetVendorVersion:
            return 1;

        default:
            // Any other opcode answers 0.
            return 0;
    }
}
