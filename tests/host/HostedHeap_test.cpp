#include <gtest/gtest.h>

#include "VstTestHost.h"
#include "emulator/EmulatedKeyboard.h"
#include "store/DataFolder.h"
#include "store/PortFile.h"
#include "store/SafeWrite.h"
#include "support/TestSupport.h"

#include <malloc.h>
#include <thread>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define OMBREL_SANITIZER_HEAP 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define OMBREL_SANITIZER_HEAP 1
#endif
#if defined(OMBREL_SANITIZER_HEAP)
 #include <sanitizer/allocator_interface.h>
#endif

// Hosts make and close instances for as long as they run (a project's tracks, a scan, a pool's
// threads): the built plug-in on the emulated keyboard's ports (CTest runs this in host.emulated)
// leaves the process's heap as it found it, once the process's first instances made what stays.
namespace
{
    size_t heapInUse()
    {
       #if defined(OMBREL_SANITIZER_HEAP)
        return __sanitizer_get_current_allocated_bytes();
       #else
        return mallinfo2().uordblks;
       #endif
    }

    // One instance's life as a host gives it: made, switched on, played, a program picked, idled,
    // switched off and closed. Each talks to the keyboard (its identity, the program's select).
    void oneInstance()
    {
        VstTestHost host;
        ASSERT_TRUE (host.load (OMBREL_VST_PATH)) << host.error();
        host.open();
        host.resume();
        for (int i = 0; i < 4; ++i)
            host.processSilence();
        host.setProgram (3);
        host.editorIdle();
        host.suspend();
        host.close();
        host.unload();
    }
}

TEST (HostedHeap, InstancesMadeAndClosedOnTheKeyboardLeaveTheHeapAsTheyFoundIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("OMBREL_EMULATED_KEYBOARD", {}).isEmpty())
        OMBREL_MISSING_PREREQUISITE ("runs only with the emulated keyboard enabled");
    const juce::String port (EmulatedKeyboard::defaultPortName);
    SafeWrite::writeBlockToFile (PortFile::encode ({ port, port, "NONE" }), DataFolder::forCurrentUser().portFile());

    // The library stays loaded between instances, as a host keeps it.
    VstTestHost keeper;
    ASSERT_TRUE (keeper.load (OMBREL_VST_PATH)) << keeper.error();

    constexpr int warmUp = 20, instances = 200;
    // Each instance's exchange with the keyboard took about 6 kB that nobody gave back.
    constexpr size_t boundPerInstance = 256;
    for (int i = 0; i < warmUp; ++i)
        ASSERT_NO_FATAL_FAILURE (oneInstance());
    const auto before = heapInUse();
    for (int i = 0; i < instances; ++i)
        ASSERT_NO_FATAL_FAILURE (oneInstance());
    const auto after = heapInUse();

    const auto grown = after > before ? after - before : 0;
    EXPECT_LT (grown / instances, boundPerInstance) << grown << " bytes more after " << instances << " instances";
}
