#pragma once

#include <juce_events/juce_events.h>

// Hands the plug-in's windows the window system's events that were read off its connection but
// never handed out, as long as it lives (on the message thread, however a host drives that).
//
// On X11 the framework hands out events only when its connection has bytes to read. A request that
// waits for the server's answer reads every event that came before the answer into the connection's
// own queue, and there they stay until some later event arrives. The framework makes such a request
// whenever it destroys one of its windows, right after the server has sent the windows below their
// exposures: so what a closed window of ours covered (the library window over the editor, a file
// dialog over the library window, a menu) kept its picture until the pointer moved there. A window
// of another program going away never waits for an answer, and its exposures arrive as bytes.
class WindowEventPump : private juce::Timer
{
public:
    WindowEventPump();
    ~WindowEventPump() override;

    // Hands out the events queued now; false when there were none (or no window system).
    static bool dispatchQueued();

    static constexpr int checksPerSecond = 60;

private:
    void timerCallback() override;
};
