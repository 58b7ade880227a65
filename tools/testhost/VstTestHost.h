#pragma once

// A small VST 2 host of our own for tests and headless runs: it loads a plug-in library through its
// VSTPluginMain entry point (or another it exports) and drives it through the dispatcher, as a DAW would. Plain C++ on the
// fst declarations, with no JUCE inside, so the only JUCE in the process is the plug-in's.

#include <pluginterfaces/fst/aeffectx.h>
#include <pluginterfaces/standard/VstNumbers.h>

#include "X11Session.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VstTestHost
{
public:
    struct MidiEvent
    {
        int sampleOffset = 0;
        std::vector<uint8_t> bytes;
    };

    struct Transport
    {
        double tempo = 120.0;
        double ppqPos = 0.0;
        double samplePos = 0.0;
        double barStartPos = 0.0;
        double cycleStart = 0.0, cycleEnd = 0.0;
        int timeSigNumerator = 4, timeSigDenominator = 4;
        bool playing = false, recording = false, looping = false;
        bool provide = true;   // false: the host answers GetTime with no time info
    };

    struct AutomationRecord
    {
        int opcode = 0;   // audioMasterAutomate, audioMasterBeginEdit or audioMasterEndEdit
        int index = 0;
        float value = 0.0f;
        std::thread::id thread;        // the thread it came on
        bool whileProcessing = false;  // inside processReplacing, on the thread that called it
        int64_t msSinceBlock = 0;      // outside one: how long since the last block (any thread's) ended
    };

    // A callback from a thread this host never called in on (outside a callback on that thread).
    struct ForeignCallback
    {
        int opcode = 0;
    };

    VstTestHost() = default;
    ~VstTestHost();

    // Loads the library and calls its entry point; false with error() set when that fails.
    bool load (const std::string& libraryPath);
    const std::string& error() const noexcept   { return lastError; }

    AEffect* effect() const noexcept            { return fx; }
    // For a thread that calls the plug-in through effect() itself: it is one of the host's, whose
    // callbacks are not foreign. Touches nothing but the thread's own flag (allocates nothing).
    static void callsInOnThisThread() noexcept;

    intptr_t dispatch (int opcode, int index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

    void open (double sampleRate = 48000.0, int blockSize = 512);
    void resume();
    void suspend();
    void close();     // effClose: the plug-in destroys itself
    // effClose with the editor still open, as some hosts close: the parent window goes after it.
    void closeWithEditorOpen();
    void unload();    // close if needed, then release the library

    // Processes one block of numSamples stereo frames; the output is returned in outL/outR. With
    // doublePrecision set the block goes through processDoubleReplacing.
    bool doublePrecision = false;
    // How the host hands the block its outputs: each its own buffer, a null pointer for a disabled
    // second one, or the first one's buffer for both (hosts do either for a disabled output). The
    // output returned is then silent, or the first one's.
    enum class Outputs { own, secondNull, shared };
    Outputs outputs = Outputs::own;
    void process (const std::vector<float>& inL, const std::vector<float>& inR,
                  std::vector<float>& outL, std::vector<float>& outR,
                  const std::vector<MidiEvent>& midiIn = {});

    std::vector<MidiEvent> takeMidiOut();

    std::string effectName();
    std::string vendorString();
    std::string productString();
    int vendorVersion();
    int category();

    std::vector<uint8_t> getChunk (int index);      // 0 bank, 1 program
    intptr_t setChunk (int index, const std::vector<uint8_t>& data);

    int getProgram();
    void setProgram (int index);
    std::string programName (int index);
    void setProgramName (const std::string& name);

    float getParameter (int index);
    void setParameter (int index, float value);
    std::string parameterName (int index);
    std::string parameterDisplay (int index);

    bool editorRect (int& width, int& height);
    void editorIdle();

    // Opens the editor in a new parent window of the session, as a DAW does; false when the plug-in
    // refuses or no window could be made. closeEditor closes it and destroys the parent.
    bool openEditor (X11Session& session);
    void closeEditor();
    unsigned long editorParent() const noexcept { return parentWindow; }

    // Idles the editor for about ms milliseconds (the plug-in's message loop runs in these calls).
    // While the plug-in is resumed each turn processes a silent block first, as a DAW's does.
    void idleFor (int ms);

    // Idles the editor until cond holds or timeoutMs passes; returns cond's last value. Resumed,
    // each turn processes a block as idleFor's.
    bool idleUntil (const std::function<bool()>& cond, int timeoutMs = 10000);

    // False for a host that idles a resumed plug-in without processing it.
    bool processesWhileIdling = true;

    // What audioMasterGetCurrentProcessLevel answers: kVstProcessLevelOffline for a host that bounces.
    std::atomic<int> processLevel { kVstProcessLevelRealtime };

    // Takes the editor's parent window off the screen and puts it back, as a DAW does that keeps the
    // editor open while its window is closed (the editor gets no effEditClose).
    void hideEditorWindow();
    void showEditorWindow();

    // A silent block of blockSize frames.
    void processSilence();

    // A host that, while it processes the plug-in (from its first block, with or without
    // effMainsChanged 1, to effMainsChanged 0 or effClose, while its blocks come), has automation state
    // only on the thread inside processReplacing: a report, gesture begin or end on any other thread,
    // or on that one between blocks, less than `blockQuietMs` after a block, ends the process at once
    // (as such a host crashes), saying what came where.
    bool reportsOnlyWhileProcessing = true;
    static constexpr int blockQuietMs = 50;

    // Always, as hosts that idle the editor from a thread of their own: a report, gesture begin or
    // end on a thread that has only ever idled the editor (effEditIdle and nothing else, outside the
    // plug-in's callbacks), or from inside one of the host's questions to the plug-in (names, texts,
    // a chunk asked for, canDo, the editor's size), ends the process at once, saying what came where.
    // A thread is known by what was called on it, never by its id, which an ended thread hands on.

    // A host that runs the plug-in's editor on a window thread of its own, as Ardour does (it opens,
    // sizes, idles and closes the editor there, and loads programs and chunks there for the editor to
    // show), and has no automation state on it: a report, gesture begin or end on a thread that has
    // made only such calls ends the process at once.
    bool editorThreadHasNoState = false;

    // Automation lanes played back before each block as Ardour does: a lane that plays sets its
    // parameter (setParameter, on the thread that processes) to the lane's value wherever getParameter
    // reads otherwise. A touch or latch lane stops playing when it hears the parameter's gesture begin
    // and records the reports from then on; at the end a touch lane plays its older value again, a
    // latch lane keeps what it recorded (until the transport stops, which this host never does).
    enum class LaneMode { play, touch, latch };
    void addLane (int index, float value, LaneMode mode);
    float laneValue (int index);
    // Every value the lanes played into the plug-in, in order: (parameter, value).
    std::vector<std::pair<int, float>> takeLaneWrites();

    // Sizes the plug-in asked for with audioMasterSizeWindow, oldest first.
    std::vector<std::pair<int, int>> sizeRequests;

    std::vector<AutomationRecord> takeAutomation();

    // A host that calls back into the plug-in from its own callbacks: while set, each automation
    // callback (begin, change, end) that comes on the thread that loaded the plug-in idles the editor
    // (effEditIdle) before it returns, as hosts do that keep their windows alive from anywhere.
    std::atomic<bool> idlesFromAutomation { false };
    // The same on whatever thread the callback comes (not again from inside such an idle there).
    std::atomic<bool> idlesFromAnyCallback { false };

    // A host that serialises its calls into the plug-in with one lock (recursive, as calls come back
    // from inside its callbacks) and takes that lock in its automation callbacks too. Set before load.
    // holdCalls keeps the lock for a sequence of calls, as the host's own thread may.
    bool serialisesCalls = false;
    std::unique_lock<std::recursive_mutex> holdCalls()  { return std::unique_lock<std::recursive_mutex> (lock()); }
    // A host of several instances that serialises them with one lock they share: it holds it around
    // each of its calls into any of them but the making, which a loader thread of its does without it,
    // and takes it in every callback (the version query too). Set before load.
    std::recursive_mutex* sharedLock = nullptr;
    // A host whose loader thread holds that shared lock around its making of an instance (its list of
    // plug-ins), while its other threads call without it (still taking it in every callback).
    bool makesUnderSharedLock = false;
    // Called at the start of every callback, before the host takes any lock (tests stage what other
    // threads of the host do at that moment).
    std::function<void()> onCallback;
    // The entry point load calls, by its exported name. Set before load.
    std::string entryPoint = "VSTPluginMain";

    // A host that hands each instance a callback of its own, which knows no other instance (as a host
    // that keeps one object per instance behind each callback, or a scan in the host's process, does).
    // Set before load; a few such hosts at a time.
    bool ownCallback = false;
    // Calls that came through this host's own callback carrying an instance it did not make.
    int strayCalls() const noexcept                     { return strays.load(); }
    // The plug-in's time queries (audioMasterGetTime) this host answered.
    int timeQueries() const noexcept                    { return timeQueryCount.load(); }
    // The plug-in's display updates (audioMasterUpdateDisplay) this host heard.
    int displayUpdates() const noexcept                 { return displayUpdateCount.load(); }
    std::vector<ForeignCallback> takeForeignCallbacks();

    Transport transport;
    double sampleRate = 48000.0;
    int blockSize = 512;

private:
    static intptr_t hostCallback (AEffect* effect, int opcode, int index, intptr_t value, void* ptr, float opt);
    template <int slot>
    static intptr_t ownHostCallback (AEffect* effect, int opcode, int index, intptr_t value, void* ptr, float opt);
    static intptr_t callbackOf (VstTestHost* host, AEffect* effect, int opcode, int index, intptr_t value, void* ptr, float opt);
    audioMasterCallback takeOwnCallback();
    void releaseOwnCallback();
    intptr_t handleCallback (int opcode, int index, intptr_t value, void* ptr, float opt);

    // Around every call into the plug-in: notes the thread as one the host called in on (unless the
    // call comes from inside a callback) and, for a host that serialises its calls, holds the lock.
    class CallIn
    {
    public:
        // opcode: the dispatcher's, or -1 for the host's other calls (make, process, parameters);
        // making: the host's making of an instance, which a lock host does outside its shared lock.
        explicit CallIn (VstTestHost& host, int opcode = -1, bool making = false);
        ~CallIn();
    private:
        std::unique_lock<std::recursive_mutex> held;
        bool question = false;
    };
    void noteCallingThread (int opcode);
    void failReport (const char* why, int opcode, int index);

    void* library = nullptr;
    AEffect* fx = nullptr;
    bool opened = false;
    X11Session* editorSession = nullptr;
    unsigned long parentWindow = 0;
    std::string lastError;
    std::thread::id hostThread;
    bool idlingFromCallback = false;   // the host thread's alone

    VstTimeInfo timeInfo {};

    std::recursive_mutex callLock;
    bool resumed = false;
    std::atomic<bool> processesPlugin { false };
    std::atomic<std::thread::id> processingThread {};   // inside processReplacing
    std::atomic<int64_t> lastBlockEndMs { 0 };
    const uint64_t serial = nextSerial();
    static uint64_t nextSerial() noexcept;
    std::atomic<int> strays { 0 };
    std::atomic<int> timeQueryCount { 0 };
    std::atomic<int> displayUpdateCount { 0 };
    std::recursive_mutex& lock() noexcept               { return sharedLock != nullptr ? *sharedLock : callLock; }
    int ownCallbackSlot = -1;

    struct Lane
    {
        int index = 0;
        float value = 0.0f, before = 0.0f;
        LaneMode mode = LaneMode::play;
        bool touched = false;
    };
    std::mutex laneLock;
    std::vector<Lane> lanes;
    std::vector<std::pair<int, float>> laneWrites;
    void playLanes();
    void laneHears (int opcode, int index, float value);

    std::mutex outLock;
    std::vector<MidiEvent> midiOut;
    std::vector<AutomationRecord> automation;
    std::vector<ForeignCallback> foreignCallbacks;
};
