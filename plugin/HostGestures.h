#pragma once

#include <juce_events/juce_events.h>

#include "link/ParameterLink.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The host's change gestures of the processor's parameters, one open at a time per parameter, and
// which parameters they hold for the editor.
//
// A gesture from the editor ends when the user lets go of the pointer (a wheel turn, which has no
// letting go, when it settles); any other report (the keyboard's changes, selections, arrangements)
// ends its gesture once the parameter has been quiet for quietMs. Gestures still open at the close
// end then. The host is told with no lock held: a gesture begun again while its end is being told
// is begun again right after.
//
// While the editor's gesture on a parameter is open, and until the host has heard its end, the
// host's writes of that parameter are its own lane's older values (a host that plays automation
// until it hears a gesture begin): the parameter is held. The hold lasts no longer than the end
// takes to reach the host: it ends when the host has heard it, as the way to the host counts
// (ends told, ends passed on).
//
// Gestures begin on host threads and the message thread alike; they end on the message thread
// (tick, the pointer's release) or at the close. isHeld is wait-free, from any thread.
class HostGestures : private juce::Timer
{
public:
    static constexpr uint32_t quietMs = 500;
    using Source = ParameterLink::GestureSource;

    // What the gestures ask of the host's side.
    struct Host
    {
        virtual ~Host() = default;
        virtual void beginGesture (int index) = 0;
        virtual void endGesture (int index) = 0;
        // The gesture ends of a parameter told on the way to the host, and those of them it has heard
        // (counted as HostCallGate counts them: told before endGesture returns).
        virtual uint32_t gestureEndsTold (int index) const noexcept = 0;
        virtual uint32_t gestureEndsHeard (int index) const noexcept = 0;
    };

    // Milliseconds, and whether a pointer button is down anywhere; tests hand in their own.
    using Clock = uint32_t (*)() noexcept;
    using ButtonCheck = bool (*)() noexcept;
    static uint32_t systemMilliseconds() noexcept;
    static bool anyButtonDown() noexcept;

    HostGestures (Host& host, int numParameters, Clock clock = &systemMilliseconds, ButtonCheck buttonDown = &anyButtonDown);
    ~HostGestures() override;

    // A report of the parameter begins its gesture, or joins the one open.
    void begin (int index, Source source);
    // The editor's pointer went down or up; letting go ends the editor's gestures (message thread).
    void pointerDown() noexcept;
    void pointerUp();
    // Ends the gestures that have been quiet long enough (message thread; a timer calls it while
    // gestures are open).
    void tick();
    // Whether the host's writes of the parameter are held for the editor.
    bool isHeld (int index) const noexcept;
    // Ends every gesture still open, in the order they were opened (at the close).
    void endAll();

private:
    void timerCallback() override   { tick(); }
    enum class Check { quietMoment, pointerReleased };
    void endDue (Check check);

    enum : uint8_t { closed, open, ending };
    struct Gesture
    {
        uint8_t state = closed;
        bool reopen = false, fromEditor = false;
        uint32_t touchedMs = 0;
    };
    // What holds a parameter for the editor: its gesture open (set before the gesture's begin is
    // told), and once its end is told, the count of ends the host must have heard.
    struct EditorHold
    {
        std::atomic<bool> open { false };
        std::atomic<uint32_t> releasedAt { 0 };
    };

    Host& host;
    const int numParameters;
    const Clock clock;
    const ButtonCheck buttonDown;
    std::unique_ptr<EditorHold[]> holds;
    juce::SpinLock lock;
    std::vector<Gesture> gestures;
    std::vector<int> opened;   // in the order opened
    std::atomic<bool> pointerIsDown { false };

    JUCE_DECLARE_NON_COPYABLE (HostGestures)
};
