#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

#include "link/MillisecondClock.h"
#include "ui/frame/EditorPages.h"
#include "ui/frame/StsBut.h"
#include "ui/frame/stsbutListener.h"
#include "ui/setup/ProgBar.h"

class Transfers;

// The RECEIVE DATA window: one button per kind that the keyboard's banks can be filled with; a
// click opens the transfer panel over the window. CLOSE asks the opener to close the window (close
// code 1111 and a change message). The panel is closed a moment after it has ended, never from
// inside its own code, and the result of the last transfer stays on the window.
class RecTrn : public EditorPages::TransferWindow,
               private stsbutListener,
               private juce::Timer
{
public:
    static constexpr int closeWindowCode = 1111;
    static constexpr int panelCloseDelayMs = 200;

    explicit RecTrn (Transfers& transfers, MillisecondClock& clock = MillisecondClock::system());
    ~RecTrn() override;

    void setMode (int m) override   { mode = m; }
    int getMode() const noexcept    { return mode; }

    // What a click on CLOSE or a kind's button does.
    void clickButton (int buttonId);

    ProgBar* getPanel() noexcept                      { return panel.get(); }
    juce::String getLastResult() const                { return lastResult.getText(); }
    // The objects of the last transfer that failed, and why (the first few).
    juce::String getLastFailures() const              { return lastFailures.getText(); }
    StsBut& getCloseButton() noexcept                 { return *buttons[0]; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void stsbutClicked (StsBut* button, int id) override;
    void timerCallback() override;
    void openPanel (int typeCode);
    void closePanel();

    Transfers& transfers;
    MillisecondClock& clock;
    int mode = 0;
    std::array<std::unique_ptr<StsBut>, 4> buttons;
    std::unique_ptr<ProgBar> panel;
    juce::Label lastResult, lastFailures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecTrn)
};
