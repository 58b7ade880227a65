/*
 * Declares a one-zone window tool. Press and release both store closeZone, the release calls
 * winToolClicked (closeZone) on every added listener, and hover only triggers a repaint.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frame/StsListenerList.h"
#include "ui/frame/winToolListener.h"

// A small window-tool strip; the library window uses a one-zone strip as its close control.
class WinMovCan : public juce::Component
{
public:
    explicit WinMovCan (int form);
    ~WinMovCan() override;

    // The list ignores null and duplicate listeners; this class has no way to remove one.
    void addListener (winToolListener* listener)  { listeners.add (listener); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void moved() override {}

    // The only zone this control records or reports.
    static constexpr int closeZone = 122;

    const int form;
    int pressZone = 0, releaseZone = 0;
    bool hover = false;

private:
    StsListenerList<winToolListener> listeners;
    juce::Image strip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WinMovCan)
};
