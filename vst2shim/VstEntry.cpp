// The plug-in's VST 2 entry point. It is the framework's own, compiled under another name, with one
// step put in front of the dispatcher: the host's events are sorted before the framework's wrapper
// copies them into its MIDI buffer, which cannot carry every event a host may send (see
// HostEventFilter). Everything else reaches the framework's dispatcher as the host sent it.

#include <pluginterfaces/fst/aeffectx.h>

#include <atomic>

#include "plugin/HostEventFilter.h"

extern "C" AEffect* ombrelFrameworkVSTPluginMain (audioMasterCallback audioMaster);

namespace
{
    // The framework's dispatcher: one function for every instance.
    std::atomic<AEffectDispatcherProc> frameworkDispatcher { nullptr };

    VstIntPtr dispatch (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
    {
        const auto framework = frameworkDispatcher.load (std::memory_order_acquire);
        if (opcode != effProcessEvents || ptr == nullptr)
            return framework (effect, opcode, index, value, ptr, opt);

        // On the thread that processes audio: no allocation, no lock.
        VstIntPtr result = 0;
        const int dropped = HostEventFilter::forward (static_cast<const VstEvents*> (ptr), [&] (const VstEvents* events)
        {
            result = framework (effect, opcode, index, value, const_cast<VstEvents*> (events), opt);
        });
        if (dropped > 0)
            framework (effect, effVendorSpecific, HostEventFilter::droppedEventsTag, dropped, nullptr, 0.0f);
        return result;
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
    auto* effect = ombrelFrameworkVSTPluginMain (audioMaster);
    if (effect != nullptr && effect->dispatcher != nullptr && effect->dispatcher != dispatch)
    {
        frameworkDispatcher.store (effect->dispatcher, std::memory_order_release);
        effect->dispatcher = dispatch;
    }
    return effect;
}
