#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

#include "link/BulkReceiveEngine.h"
#include "ui/frame/StsBut.h"
#include "ui/frame/stsbutListener.h"


// The transfer panel of the receive window: the range fields, START and CANCEL, a title, a status
// line and a progress bar over the bulk receive engine. It covers its window while it is open.
class ProgBar : public juce::Component,
                private stsbutListener
{
public:
    static constexpr int receiveMode = 2012;
    static constexpr int barWidth = 384;
    static constexpr int originX = 400, originY = 300;

    ProgBar (ReceiveTarget& target, MillisecondClock& clock, int width, int height);
    ~ProgBar() override;

    // Prepares the panel for a kind (138 programs, 155 multis, 156 effect chains) with the default
    // range 4096 to 8191.
    void startTransfer (int typeCode, int mode);
    // START: reads and limits the range and runs the engine.
    void startReceive();
    // CANCEL: the engine stops at once; then the owner is told.
    void cancelReceive();

    // Runs once the panel is done (cancelled, or the range has ended) and should be closed; the
    // owner closes it later, never from inside this call.
    std::function<void()> onEnded;

    // The number at the start of a text, 0 without one; long digit runs saturate instead of
    // overflowing.
    static int leadingNumber (const juce::String& text) noexcept;
    // The range START receives for a kind, from the two fields' numbers.
    static std::pair<int, int> limitRange (int typeCode, int from, int to) noexcept;
    static juce::String titleOf (int typeCode);

    juce::String getStatusText() const    { return status.getText(); }
    // The last object that was not stored, and why; it stays while the range goes on.
    juce::String getProblemText() const   { return problem.getText(); }
    juce::String getTitleText() const     { return title.getText(); }
    int getFrontBarWidth() const noexcept { return frontBar.getWidth(); }
    const BulkReceiveEngine& getEngine() const noexcept { return engine; }
    StsBut& getStartButton() noexcept     { return startButton; }
    StsBut& getCancelButton() noexcept    { return cancelButton; }
    juce::TextEditor& getFromField() noexcept { return fromField; }
    juce::TextEditor& getToField() noexcept   { return toField; }

    void paint (juce::Graphics& g) override;

private:
    void stsbutClicked (StsBut* button, int id) override;
    void updateProgress();
    void showSaving();
    void ended();

    BulkReceiveEngine engine;
    int mode = 0, typeCode = 0, first = 0, last = 0;
    bool endReported = false;

    juce::TextButton focusHolder;
    StsBut cancelButton { "CANCEL", 999, 0, false, 12.0f, 20 };
    StsBut startButton { "START", 999, 0, false, 12.0f, 20 };
    juce::TextButton frontBar, backBar;
    juce::Label status, fromLabel, toLabel, title, problem;
    juce::TextEditor fromField, toField;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgBar)
};
