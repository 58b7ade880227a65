#pragma once

// A small VST 2 host of our own for tests and headless runs: it loads a plug-in library through its
// VSTPluginMain entry point (or another it exports) and drives it through the dispatcher, as a DAW would. Plain C++ on the
// fst declarations, with no JUCE inside, so the only JUCE in the process is the plug-in's.

#include <pluginterfaces/fst/aeffectx.h>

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

    intptr_t dispatch (int opcode, int index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

    void open (double sampleRate = 48000.0, int blockSize = 512);
    void resume();
    void suspend();
    void close();     // effClose: the plug-in destroys itself
    // effClose with the editor still open, as some hosts close: the parent window goes after it.
    void closeWithEditorOpen();
    void unload();    // close if needed, then release the library

    // Processes one block of numSamples stereo frames; the output is returned in outL/outR.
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

    // A host that, while it processes the plug-in (from its first block after effMainsChanged 1 to
    // effMainsChanged 0 or effClose), has automation state only on the thread inside processReplacing:
    // a report, gesture begin or end on any other thread, or on that one between blocks, ends the
    // process at once (as such a host crashes), saying what came where.
    bool reportsOnlyWhileProcessing = true;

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
    std::unique_lock<std::recursive_mutex> holdCalls()  { return std::unique_lock<std::recursive_mutex> (callLock); }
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
        explicit CallIn (VstTestHost& host);
    private:
        std::unique_lock<std::recursive_mutex> held;
    };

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
    std::atomic<int> strays { 0 };
    std::atomic<int> timeQueryCount { 0 };
    int ownCallbackSlot = -1;

    std::mutex outLock;
    std::vector<MidiEvent> midiOut;
    std::vector<AutomationRecord> automation;
    std::vector<ForeignCallback> foreignCallbacks;
};
