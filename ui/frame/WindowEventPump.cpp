// Compiled apart from the rest of its layer: the window system's own declarations, which this file
// needs, name things that other files name too.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#if JUCE_LINUX || JUCE_BSD
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#include "ui/frame/WindowEventPump.h"

WindowEventPump::WindowEventPump()
{
    startTimerHz (checksPerSecond);
}

WindowEventPump::~WindowEventPump()
{
    stopTimer();
}

void WindowEventPump::timerCallback()
{
    dispatchQueued();
}

bool WindowEventPump::dispatchQueued()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windows != nullptr ? windows->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // Only what was read already: this reads nothing from the connection.
        if (juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) <= 0)
            return false;
        connection = juce::X11Symbols::getInstance()->xConnectionNumber (display);
    }
    // The framework's own handler of the connection, as if it had bytes to read: it hands out every
    // event queued, then what the server has sent since.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
   #else
    return false;
   #endif
}
