// Compiled apart from the rest of its layer: the window system's own declarations, which this file
// needs, name things that other files name too.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frame/OffScreenWatch.h"

OffScreenWatch::OffScreenWatch (juce::Component& watched, std::function<void()> leftTheScreen)
    : component (watched), onLeft (std::move (leftTheScreen))
{
}

OffScreenWatch::~OffScreenWatch()
{
    stopTimer();
}

void OffScreenWatch::watch()
{
    if (! isTimerRunning())
        startTimer (checkMs);
}

void OffScreenWatch::forget()
{
    stopTimer();
}

void OffScreenWatch::timerCallback()
{
    if (isOnScreen (component))
        return;
    stopTimer();
    // A button still down will never be let go over this window, and the next press there would be
    // taken for the same drag, which presses nothing: it counts as let go now.
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    auto* peer = component.getPeer();
    auto* dragged = mouse.isDragging() ? mouse.getComponentUnderMouse() : nullptr;
    if (peer != nullptr && dragged != nullptr && dragged->getPeer() == peer)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (mouse.getScreenPosition()),
                                juce::ModifierKeys::currentModifiers, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }
    if (onLeft)
        onLeft();
}

bool OffScreenWatch::isOnScreen (const juce::Component& c)
{
    if (! c.isShowing())
        return false;
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return false;
   #if JUCE_LINUX || JUCE_BSD
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windows != nullptr ? windows->getDisplay() : nullptr;
    if (display == nullptr)
        return true;
    XWindowAttributes attributes {};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) peer->getNativeHandle(), &attributes) == 0)
        return false;
    return attributes.map_state == IsViewable;
   #else
    return true;
   #endif
}
