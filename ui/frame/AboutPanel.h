#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frame/EditorPages.h"


// The splash and about panel over the whole editor: the product artwork, the version and three
// credit lines on a darkened view of the editor. It asks to be closed with a change message, on a
// click or when its timer runs out (counted again from its first picture on screen). It takes every
// click in its own editor while it is shown, and no other window of the process is held up by it.
class AboutPanel : public EditorPages::About,
                   public juce::ChangeListener,
                   private juce::Timer
{
public:
    explicit AboutPanel (int closeMs);
    ~AboutPanel() override;

    void stopCloseTimer() override;
    bool isTimerRunning() const noexcept   { return timerRunning; }
    int getCloseMs() const noexcept        { return timerRunning ? getTimerInterval() : 0; }
    const juce::Label& getVersionLabel() const noexcept { return versionLabel; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    static constexpr int artWidth = 500, artHeight = 375, artY = 200;
    static const juce::StringArray creditLines;

private:
    void timerCallback() override;

    juce::Image artwork;
    juce::Label versionLabel;
    bool timerRunning = false;
    bool shownOnScreen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
