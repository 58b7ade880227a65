// The plug-in's VST 2 entry point. It is the framework's own, compiled under another name, with one
// step put in front of the dispatcher: the host's events go into the instance's own inbox instead of
// the framework's MIDI buffer, which cannot carry every event a host may send nor take many in one
// block at a constant cost each (see HostEventFilter). The process calls go on as they are and then
// empty the inbox, as the framework empties its buffer there. Everything else reaches the framework's
// dispatcher as the host sent it, under the framework's number for it: the declarations the
// framework is built on number some opcodes as no host does (VstNumbers.h), both ways.
//
// The framework calls the host through this entry too: which thread tells the host what is
// HostCallGate's rule (HostCallGate.h). The entry hands the gate the framework's calls that need no
// answer, each block before the framework's, and each of the host's calls once answered.
// A host's parameter write equal to what the plug-in reads back, which the framework drops, goes to
// the processor's setter all the same: what an equal write does is the setter's to decide.
//
// Each instance talks to the host callback it was made with, as hosts may hand each instance a
// callback of its own. Every entry the library exports is this one.
//
// The framework's making and closing of instances run one at a time in the whole process, whatever
// host threads call them: its count of instances and its one message loop are the process's, and two
// threads in them at once corrupt the count or leave the loop stopped for good.

#include <pluginterfaces/fst/aeffectx.h>
#include <pluginterfaces/standard/VstNumbers.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#if defined (__linux__)
 #include <dlfcn.h>
 #include <link.h>
#endif

#include "link/HostTransport.h"
#include "plugin/EntryLinks.h"
#include "plugin/HostCallGate.h"
#include "plugin/HostEventFilter.h"
#include "plugin/HostOpcodes.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "plugin/ThreadValue.h"

extern "C" AEffect* ombrelFrameworkVSTPluginMain (audioMasterCallback audioMaster);

namespace
{
    // The framework's entry points: the same functions for every instance.
    std::atomic<AEffectDispatcherProc> frameworkDispatcher { nullptr };
    std::atomic<AEffectProcessProc> frameworkProcess { nullptr };
    std::atomic<AEffectProcessDoubleProc> frameworkProcessDouble { nullptr };

    // Each thread's own, for the scope of an entry call; the host's calls from its audio thread read
    // them, so none allocates at a thread's first touch (ThreadValue).
    // The host callback of the instance this thread is making, for the framework's calls before the
    // host has the instance (its first has no instance at all), or of the instance this thread is
    // closing, once the framework answers nothing for it.
    using CallbackInHand = ThreadValue<audioMasterCallback, struct CallbackInHandTag>;
    // The host's version, asked before this thread entered the framework to make an instance: the
    // framework asks it from inside, where a host that takes its own lock in its callbacks would wait
    // for a thread that waits for this one.
    using VersionInHand = ThreadValue<const VstIntPtr*, struct VersionInHandTag>;
    // The instance this thread closes, once it has told the host its last.
    using ClosingHere = ThreadValue<const AEffect*, struct ClosingHereTag>;

    // The framework's making and closing of instances, one at a time in the process. Recursive: a host
    // may close or make an instance from inside a callback of either.
    std::recursive_mutex lifetimes;

    VstIntPtr dispatch (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt);

    // Whether the host has the instance: its dispatcher is ours from then on.
    bool isHandedOver (AEffect* effect) noexcept
    {
        return std::atomic_ref<AEffectDispatcherProc> (effect->dispatcher).load (std::memory_order_acquire) == &dispatch;
    }

    // What the entry reaches of the instance (EntryLinks): one call that only loads, so the audio
    // thread may ask it for every time query and event list it hands the host. None before the
    // framework has made its first instance, nor once the framework closes the instance.
    EntryLinks::Instance* linksOf (AEffect* effect) noexcept
    {
        const auto framework = frameworkDispatcher.load (std::memory_order_acquire);
        if (framework == nullptr || effect == nullptr)
            return nullptr;
        return reinterpret_cast<EntryLinks::Instance*> (framework (effect, effVendorSpecific, EntryLinks::linksTag, 0, nullptr, 0.0f));
    }

    // The callback the instance was made with, once the host has the instance.
    audioMasterCallback hostOf (AEffect* effect) noexcept
    {
        if (effect != nullptr && isHandedOver (effect))
            if (auto* links = linksOf (effect))
                if (const auto stored = links->host.load (std::memory_order_acquire))
                    return stored;
        return CallbackInHand::get();
    }

    HostCallGate* hostCallGate (AEffect* effect) noexcept
    {
        auto* links = linksOf (effect);
        return links != nullptr ? &links->gate : nullptr;
    }

    // Every call of the framework's (and through it the processor's) to the host, under the host's
    // number for it. Before the instance is made and once it is going, there is no gate: the call goes
    // at once.
    VstIntPtr callHost (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        if (opcode == audioMasterVersion && VersionInHand::get() != nullptr)
            return *VersionInHand::get();
        const bool needsNoAnswer = HostCallGate::needsNoAnswer (opcode, ptr);
        // The instance has told the host its last (closingTag): what comes now would reach the host
        // under the entry's locks, as an instance the host has let go.
        if (needsNoAnswer && effect != nullptr && effect == ClosingHere::get())
            return 0;
        const auto host = hostOf (effect);
        const auto hostOpcode = VstNumbers::hostOpcodeFromFramework (opcode);
        if (needsNoAnswer)
            if (auto* gate = hostCallGate (effect))
                return gate->tell (host, effect, hostOpcode, index, value, opt);
        // A block the framework gets in pieces: its time and its events are the piece's, and the
        // host's are the block's.
        if (opcode == audioMasterGetTime || opcode == audioMasterProcessEvents)
            if (auto* links = linksOf (effect); links != nullptr && links->pieces.pieceStart() != 0)
            {
                if (opcode == audioMasterProcessEvents)
                    links->pieces.placeInBlock (static_cast<VstEvents*> (ptr));
                const auto answer = HostCallGate::callNow (host, effect, hostOpcode, index, value, ptr, opt);
                if (opcode == audioMasterProcessEvents)
                    return answer;
                return reinterpret_cast<VstIntPtr> (links->pieces.timeOfPiece (reinterpret_cast<const VstTimeInfo*> (answer)));
            }
        return HostCallGate::callNow (host, effect, hostOpcode, index, value, ptr, opt);
    }

    // A box of the editor still waiting for an answer when the host closes the editor: the framework
    // would keep the editor, and draw it into the window the host destroys next, until some later
    // moment. The question goes unanswered (as cancelled) and the editor goes at once. Only where
    // this thread runs the framework's loop (the editor is open), as the framework's close does.
    void endOpenQuestions()
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;
        for (int n = juce::ModalComponentManager::getInstance()->getNumModalComponents(); n > 0; --n)
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState (0);
    }

    // The editor's calls, one thread at a time in the whole process: the framework runs its one
    // message loop (every instance's windows, on the one display connection) on the calling thread for
    // them, and two host threads in it at once deadlock in the window system's library. Recursive: the
    // host may call in again from inside the framework's calls to it.
    std::recursive_mutex editorCalls;

    bool hasEditor (AEffectDispatcherProc framework, AEffect* effect)
    {
        return framework (effect, effVendorSpecific, EntryLinks::editorTag, 0, nullptr, 0.0f) != 0;
    }

    // The scales a display may ask for: device pixels per pixel of the editor's.
    constexpr float minEditorScale = 0.25f, maxEditorScale = 8.0f;

    // Hosts ask the size to make the editor's window before they open it, or at any time. The framework
    // would build its editor to answer, and keep it until the host opens and closes one: its message
    // loop is stopped for every instance as long as an editor is built, and nothing runs it while no
    // editor is open. With none open the answer is the size the next editor opens at.
    VstIntPtr answerEditorSize (AEffectDispatcherProc framework, AEffect* effect, void* ptr)
    {
        auto* links = linksOf (effect);
        if (links == nullptr || ptr == nullptr)
            return 0;
        const auto size = (uint32_t) framework (effect, effVendorSpecific, EntryLinks::editorSizeTag, 0, nullptr, 0.0f);
        const float scale = links->editorScale.load (std::memory_order_relaxed);
        const auto inHostPixels = [scale] (uint32_t length) { return (short) std::clamp (std::lround ((float) length * scale), 0L, 0x7FFFL); };
        links->editorRect = { 0, 0, inHostPixels (size & 0xFFFF), inHostPixels (size >> 16) };
        *static_cast<ERect**> (ptr) = &links->editorRect;
        return reinterpret_cast<VstIntPtr> (&links->editorRect);
    }

    // The editor's calls: the framework runs its message loop on the calling thread for them.
    VstIntPtr dispatchEditor (AEffectDispatcherProc framework, AEffect* effect, int opcode, int index, VstIntPtr value,
                              void* ptr, float opt)
    {
        if (opcode == effEditIdle)
        {
            // An idle from inside the block, or from inside a report passed on to the host, would run
            // the framework's loop right there (stopping and starting its thread when no editor is
            // open): on the audio thread, and once for every report. The host's next idle does it.
            if (auto* gate = hostCallGate (effect); gate != nullptr && gate->isBusyOnThisThread())
                return 0;
            // Another host thread running the loop in an editor's call now does this idle's work; an
            // idle never waits for it (that thread may be waiting for the host).
            if (std::unique_lock<std::recursive_mutex> editor { editorCalls, std::try_to_lock })
                return framework (effect, opcode, index, value, ptr, opt);
            return 0;
        }
        if (opcode == effEditGetRect && ! hasEditor (framework, effect))
            return answerEditorSize (framework, effect, ptr);
        const std::lock_guard<std::recursive_mutex> editor { editorCalls };
        if (opcode == effEditClose && hasEditor (framework, effect))
        {
            // With an editor the framework's own thread is stopped and its loop runs on whichever host
            // thread idled last. The editor goes on this thread, which runs the loop from now on: the
            // framework leaves an editor it cannot delete on the spot to a loop that may never run again.
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            endOpenQuestions();
        }
        return framework (effect, opcode, index, value, ptr, opt);
    }

    HostEventInbox* inboxOf (AEffect* effect) noexcept
    {
        auto* links = linksOf (effect);
        return links != nullptr ? &links->inbox : nullptr;
    }

    // Grows the framework's buffer to what a block may put in it (the events the plug-in sends the
    // host) while no block runs, so that the audio thread never does: events of the longest carried
    // size, which the framework's resume then empties before the first block.
    void reserveEventBuffer (AEffectDispatcherProc framework, AEffect* effect)
    {
        static const auto* dump = []
        {
            static char bytes[HostEventFilter::largestCarried] {};
            bytes[0] = (char) 0xF0;
            bytes[HostEventFilter::largestCarried - 1] = (char) 0xF7;
            return bytes;
        }();
        constexpr int parts = HostEventFilter::reservedEvents;
        VstMidiSysexEvent sysex[parts] {};
        alignas (VstEvents) unsigned char storage[sizeof (VstEvents) + parts * sizeof (VstEvent*)] {};
        auto* events = reinterpret_cast<VstEvents*> (storage);
        events->numEvents = parts;
        for (int i = 0; i < parts; ++i)
        {
            sysex[i].type = kVstSysExType;
            sysex[i].byteSize = (int) sizeof (VstMidiSysexEvent);
            sysex[i].dumpBytes = HostEventFilter::largestCarried;
            sysex[i].sysexDump = const_cast<char*> (dump);
            events->events[i] = reinterpret_cast<VstEvent*> (&sysex[i]);
        }
        framework (effect, effProcessEvents, 0, 0, events, 0.0f);
    }

    // A block size goes to the framework as long as it is prepared for, and the blocks after it in
    // pieces no longer than it (HostBlockPieces).
    VstIntPtr announceBlockSize (AEffectDispatcherProc framework, AEffect* effect, VstIntPtr value)
    {
        const int frames = HostBlockPieces::usableBlockSize (value);
        if (frames == 0)
            return 0;
        if (auto* links = linksOf (effect))
            links->pieces.announced (frames);
        return framework (effect, effSetBlockSize, 0, frames, nullptr, 0.0f);
    }

    VstIntPtr switchOnOrOff (AEffectDispatcherProc framework, AEffect* effect, VstIntPtr value)
    {
        auto* links = linksOf (effect);
        if (value == 0)
        {
            // Before the framework frees what its blocks write into: a block from here on passes
            // the audio through.
            if (links != nullptr)
                links->pieces.suspended();
            return framework (effect, effMainsChanged, 0, value, nullptr, 0.0f);
        }
        // The framework's resume empties its buffer.
        reserveEventBuffer (framework, effect);
        const auto result = framework (effect, effMainsChanged, 0, value, nullptr, 0.0f);
        if (links != nullptr)
        {
            links->inbox.clear();
            links->pieces.resumed();
        }
        return result;
    }

    VstIntPtr dispatchCall (AEffect* effect, int hostOpcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        const auto framework = frameworkDispatcher.load (std::memory_order_acquire);
        const int opcode = VstNumbers::effectOpcodeForFramework (hostOpcode);
        // A number no host means, and the entry's own ways into the instance, reach nothing.
        if (opcode < 0 || (opcode == effVendorSpecific && EntryLinks::isPrivate (index)))
            return 0;
        if (opcode == effVendorSpecific && index == HostOpcodes::contentScaleIndex && value == HostOpcodes::contentScaleValue)
        {
            // A scale no display has is refused, as the framework would make its editor of it.
            if (! (opt >= minEditorScale && opt <= maxEditorScale))
                return 0;
            if (auto* links = linksOf (effect))
                links->editorScale.store (opt, std::memory_order_relaxed);
        }
        // A rate no host can mean (not finite, not positive, past any session's) is refused: the
        // framework makes integers of it.
        if (opcode == effSetSampleRate && ! HostTransport::isUsableSampleRate (opt))
            return 0;
        if (opcode == effSetBlockSize)
            return announceBlockSize (framework, effect, value);
        if (opcode == effEditIdle || opcode == effEditGetRect || opcode == effEditOpen || opcode == effEditClose)
            return dispatchEditor (framework, effect, opcode, index, value, ptr, opt);
        if (opcode == effClose)
        {
            // Once closing, the framework answers nothing for the instance, while it still tells the host.
            const CallbackInHand::InScope closing { hostOf (effect) };
            // The framework deletes an open editor on its close only on the thread that last ran its
            // loop, and otherwise waits for that loop, which no host runs again: the editor is closed
            // first, here, as the host's own close of it would.
            std::unique_lock<std::recursive_mutex> editor { editorCalls, std::defer_lock };
            if (hasEditor (framework, effect))
            {
                editor.lock();
                dispatchEditor (framework, effect, effEditClose, 0, 0, nullptr, 0.0f);
                editor.unlock();
            }
            // What the instance still tells the host goes now, with no lock of the entry's held: a host
            // that takes a lock of its own in its callbacks may hold it around another call into the
            // entry that waits for one of them (a loader making an instance waits for `lifetimes`).
            framework (effect, effVendorSpecific, EntryLinks::closingTag, 0, nullptr, 0.0f);
            const ClosingHere::InScope told { effect };
            // The framework's close asks which thread runs its loop, and tears the loop's timers down,
            // while another thread's idle may be making itself that thread: no editor call runs
            // meanwhile, with an editor or without (an idle finding it taken returns at once), and no
            // other thread runs the loop until the instance is gone.
            editor.lock();
            const std::lock_guard<std::recursive_mutex> oneAtATime { lifetimes };
            return framework (effect, opcode, index, value, ptr, opt);
        }
        if (opcode == effMainsChanged)
            return switchOnOrOff (framework, effect, value);
        if (opcode != effProcessEvents)
            return framework (effect, opcode, index, value, ptr, opt);
        // No list is no events.
        if (ptr == nullptr)
            return 0;

        // On the thread that processes audio: no allocation, no lock.
        if (auto* inbox = inboxOf (effect))
        {
            HostEventFilter::take (static_cast<const VstEvents*> (ptr), *inbox);
            return 1;
        }
        return 0;
    }

    // Every call of the host's into the dispatcher; once answered, the gate decides what goes to the
    // host from here (the close passes on what waits itself; the events come on the thread that
    // processes, and look at nothing more).
    VstIntPtr dispatch (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        if (opcode == effClose || opcode == effProcessEvents)
            return dispatchCall (effect, opcode, index, value, ptr, opt);
        auto* gate = hostCallGate (effect);
        const auto begun = gate != nullptr ? gate->hostCallBegins() : HostCallGate::CallBegun {};
        const auto result = dispatchCall (effect, opcode, index, value, ptr, opt);
        if (gate != nullptr)
            gate->hostCallAnswered (begun, opcode, value);
        return result;
    }

    // A block's events go with it, whether the processor read them or not (as the framework empties
    // its buffer at the end of each block).
    void endBlock (AEffect* effect) noexcept
    {
        if (auto* inbox = inboxOf (effect))
            inbox->clear();
    }

   #if defined (__linux__)
    // The library itself unloads when the host lets it go, so that nothing of its file is left to
    // run in the host: a new build written over that file is what the host finds at its next load,
    // and the host's exit runs none of the old one. The libraries it brought into the host (sound,
    // fonts, images) stay loaded until the host ends instead, as they would if the host used them
    // itself: unmapping them at each unload and mapping them again at the next load costs the host
    // more than keeping them, and a new build of ours changes none of them. A library held this way
    // keeps the libraries it needs in turn.
    void keepDependenciesLoaded()
    {
        Dl_info info {};
        link_map* self = nullptr;
        if (dladdr1 (reinterpret_cast<void*> (&keepDependenciesLoaded), &info, reinterpret_cast<void**> (&self), RTLD_DL_LINKMAP) == 0
            || self == nullptr || self->l_ld == nullptr)
            return;

        ElfW(Addr) strings = 0;
        for (const auto* d = self->l_ld; d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_STRTAB)
                strings = d->d_un.d_ptr;
        // The loader rebases that address in place where the dynamic section is writable (the usual
        // case); where it is not, it is still relative to the library's base.
        if (strings == 0)
            return;
        if (strings < self->l_addr)
            strings += self->l_addr;

        // Each library the plug-in names is loaded already (the loader brought it in before our
        // code ran): opening it again without loading anything only marks it to stay.
        for (const auto* d = self->l_ld; d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_NEEDED)
                if (void* handle = dlopen (reinterpret_cast<const char*> (strings + d->d_un.d_val), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
                    dlclose (handle);
    }
   #endif

    // The channels of a block: the plug-in's buses are stereo.
    constexpr int maxChannels = 2;

    // A block the switched-off framework may not have: the audio passes through (a disabled output
    // gets nothing).
    template <typename Sample>
    void passThrough (const AEffect* effect, Sample* const* inputs, Sample* const* outputs, int frames) noexcept
    {
        if (outputs == nullptr)
            return;
        for (int c = 0; c < effect->numOutputs; ++c)
        {
            Sample* out = outputs[c];
            const Sample* in = inputs != nullptr && c < effect->numInputs ? inputs[c] : nullptr;
            if (out == nullptr || out == in)
                continue;
            if (in != nullptr)
                std::memmove (out, in, (size_t) frames * sizeof (Sample));
            else
                std::fill (out, out + frames, Sample {});
        }
    }

    // A block longer than the framework is prepared for, in pieces of at most `longest` frames, back
    // to back: each with the channels from its first frame, the host's events that fall in it, and
    // the host's time moved to it.
    template <typename FrameworkProcess, typename Sample>
    void processInPieces (FrameworkProcess framework, AEffect* effect, EntryLinks::Instance& links,
                          Sample** inputs, Sample** outputs, int frames, int longest)
    {
        if (effect->numInputs > maxChannels || effect->numOutputs > maxChannels)
            return passThrough (effect, inputs, outputs, frames);
        Sample* ins[maxChannels] {};
        Sample* outs[maxChannels] {};
        const auto from = [] (Sample* const* channels, int c, int frame) -> Sample*
        {
            return channels != nullptr && channels[c] != nullptr ? channels[c] + frame : nullptr;
        };
        for (int done = 0; done < frames;)
        {
            const int length = std::min (longest, frames - done);
            for (int c = 0; c < effect->numInputs; ++c)
                ins[c] = from (inputs, c, done);
            for (int c = 0; c < effect->numOutputs; ++c)
                outs[c] = from (outputs, c, done);
            links.inbox.beginPiece (done, length, done + length == frames);
            links.pieces.setPieceStart (done);
            framework (effect, ins, outs, length);
            done += length;
        }
        links.pieces.setPieceStart (0);
        links.inbox.endPieces();
    }

    // The gate's step first (HostCallGate.h), then the framework's block. A host that closed the
    // plug-in from inside a call passed on there gets nothing more of it.
    template <typename FrameworkProcess, typename Sample>
    void processBlock (FrameworkProcess framework, AEffect* effect, Sample** inputs, Sample** outputs, int frames)
    {
        auto* links = linksOf (effect);
        auto* gate = links != nullptr ? &links->gate : nullptr;
        if (gate != nullptr && ! gate->processBegins())
            return;
        if (frames <= 0)
        {
            // A block of no frames has nothing to process (hosts hand null channels with it): its
            // events go with the next block.
            if (gate != nullptr)
                gate->processEnds();
            return;
        }
        if (links == nullptr)
            framework (effect, inputs, outputs, frames);
        else if (links->pieces.isSwitchedOff())
            passThrough (effect, inputs, outputs, frames);
        else if (const int longest = links->pieces.beginBlock(); frames <= longest)
            framework (effect, inputs, outputs, frames);
        else
            processInPieces (framework, effect, *links, inputs, outputs, frames, longest);
        if (gate != nullptr)
            gate->processEnds();
        endBlock (effect);
    }

    void process (AEffect* effect, float** inputs, float** outputs, int frames)
    {
        processBlock (frameworkProcess.load (std::memory_order_acquire), effect, inputs, outputs, frames);
    }

    void processDouble (AEffect* effect, double** inputs, double** outputs, int frames)
    {
        processBlock (frameworkProcessDouble.load (std::memory_order_acquire), effect, inputs, outputs, frames);
    }

    void setParameter (AEffect* effect, int index, float value)
    {
        // Every write goes to the processor's setter itself: the framework's wrapper passes a value on
        // only when it differs from what getParameter reads, and it allocates a flag of its own for
        // each thread that writes (the setter's own result, the host not told back, is the same).
        frameworkDispatcher.load (std::memory_order_acquire) (effect, effVendorSpecific, EntryLinks::hostWriteTag,
                                                              index, nullptr, value);
    }
}

#if defined (_WIN32)
 #define OMBREL_VST_EXPORT extern "C" __declspec (dllexport)
#else
 #define OMBREL_VST_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

OMBREL_VST_EXPORT AEffect* VSTPluginMain (audioMasterCallback audioMaster);
OMBREL_VST_EXPORT AEffect* VSTPluginMain (audioMasterCallback audioMaster)
{
   #if defined (__linux__)
    static const bool dependenciesKept = (keepDependenciesLoaded(), true);
    (void) dependenciesKept;
   #endif
    // A host that answers no version gets no instance, as from the framework.
    if (audioMaster == nullptr)
        return nullptr;
    const VstIntPtr version = audioMaster (nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f);
    if (version == 0)
        return nullptr;
    const CallbackInHand::InScope making { audioMaster };
    const auto versionBefore = VersionInHand::get();
    VersionInHand::set (&version);
    // The framework takes a while to start; the instance's own first steps begin meanwhile.
    OmbrelAudioProcessor::beginStartingAhead();
    AEffect* effect = nullptr;
    {
        const std::lock_guard<std::recursive_mutex> oneAtATime { lifetimes };
        effect = ombrelFrameworkVSTPluginMain (&callHost);
    }
    OmbrelAudioProcessor::endStartingAhead();
    VersionInHand::set (versionBefore);
    if (effect == nullptr || effect->dispatcher == nullptr || effect->dispatcher == dispatch)
        return effect;
    frameworkDispatcher.store (effect->dispatcher, std::memory_order_release);
    if (auto* links = linksOf (effect))
        links->host.store (audioMaster, std::memory_order_release);
    if (effect->processReplacing != nullptr && effect->processReplacing != process)
    {
        frameworkProcess.store (effect->processReplacing, std::memory_order_release);
        effect->processReplacing = process;
    }
    if (effect->processDoubleReplacing != nullptr && effect->processDoubleReplacing != processDouble)
    {
        frameworkProcessDouble.store (effect->processDoubleReplacing, std::memory_order_release);
        effect->processDoubleReplacing = processDouble;
    }
    if (effect->setParameter != nullptr)
        effect->setParameter = setParameter;
    // Last: from here on the instance is the host's, and its calls find their callback through it.
    std::atomic_ref<AEffectDispatcherProc> (effect->dispatcher).store (dispatch, std::memory_order_release);
    return effect;
}

#if defined (__linux__)
// The entry older hosts look for. The framework's own under this name yields to it at link time
// (vst2shim/FrameworkEntry.h).
OMBREL_VST_EXPORT AEffect* ombrelMain (audioMasterCallback audioMaster) asm ("main");
OMBREL_VST_EXPORT AEffect* ombrelMain (audioMasterCallback audioMaster)
{
    return VSTPluginMain (audioMaster);
}
#endif
