#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Tells a part of the editor that holds something only the pointer or the keys can end (a note of the
// on-screen keyboard, a test note) when it leaves the screen: the editor hidden, or its window closed.
// A host may take the editor's window away and keep the editor (no effEditClose), with the pointer's
// button still down or a key still held: the release then never reaches the editor. Message thread.
class OffScreenWatch : private juce::Timer
{
public:
    OffScreenWatch (juce::Component& watched, std::function<void()> leftTheScreen);
    ~OffScreenWatch() override;

    // Looks every checkMs while the owner holds something; forget stops looking.
    void watch();
    void forget();
    bool isWatching() const noexcept   { return isTimerRunning(); }

    // Whether the component is on the screen: shown, in a window, and that window viewable (on X11 a
    // window whose parent, the host's, was taken off the screen is still mapped but no longer viewable).
    static bool isOnScreen (const juce::Component& component);

    static constexpr int checkMs = 50;

private:
    void timerCallback() override;

    juce::Component& component;
    std::function<void()> onLeft;
};
